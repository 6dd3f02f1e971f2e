#include "storage/sparklines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/keys.h"
#include "document/reads.h"
#include "document/sparkline_doc.h"
#include "storage/sheet_growth.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

using values::ComputeError;

// One "user" transaction around `edit(txn, store)`. The store is made when a
// peer's sheet lacks it and `create` says so; otherwise there is nothing to do.
template <class F>
SparklineEdit edit_store(StorageEngine& engine, base::SheetId sheet, bool create, F&& edit) {
  const std::string hex = base::id_hex(sheet);
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, hex);
  if (!sheet_map) return std::unexpected(ComputeError::sheet_not_found(hex));
  auto store = document::sheet_sparklines_map(engine.storage.sheets, sheet);
  if (!store && !create) return {};
  auto txn = user_transaction(engine);
  if (!store) store = sheet_map->set_map(*txn, document::key::kSparklines);
  if constexpr (std::is_void_v<decltype(edit(*txn, *store))>) {
    edit(*txn, *store);
    return {};
  } else {
    return edit(*txn, *store);
  }
}

// Host cells and data ranges inside the largest sheet.
SparklineEdit check_positions(const std::optional<model::SparklineCellAddress>& cell,
                              const std::optional<model::SparklineDataRange>& data) {
  if (cell)
    if (auto ok = check_sheet_position(cell->row, cell->col); !ok) return ok;
  if (data) {
    if (auto ok = check_sheet_position(data->start_row, data->start_col); !ok) return ok;
    if (auto ok = check_sheet_position(data->end_row, data->end_col); !ok) return ok;
  }
  return {};
}

// A sheet grows to reach a sparkline's host cell, in the edit's transaction.
SparklineEdit reach(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                    const model::SparklineCellAddress& cell) {
  if (!grow_sheet_to(engine, txn, sheet, cell.row, cell.col))
    return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
  return {};
}

// A group's member list may name any key; only sparkline keys are members.
bool member_key(std::string_view id) {
  return document::sparkline_entry_kind(id) == document::SparklineEntryKind::Sparkline;
}

bool names_sheet(std::string_view text, base::SheetId sheet) {
  auto id = base::parse_uuid(text);
  return id && base::SheetId{*id} == sheet;
}

// The target's id in the form the source's was written in.
std::string same_form(std::string_view was, base::SheetId target) {
  return was.find('-') != std::string_view::npos ? base::uuid_hyphenated(target.v) : base::id_hex(target);
}

}  // namespace

SparklineEdit add_sparkline(StorageEngine& engine, base::SheetId sheet, const model::Sparkline& sparkline) {
  if (auto ok = check_positions(sparkline.cell, sparkline.data_range); !ok) return ok;
  return edit_store(engine, sheet, true, [&](crdt::Txn& txn, crdt::MapRef& store) -> SparklineEdit {
    if (auto ok = reach(engine, txn, sheet, sparkline.cell); !ok) return ok;
    document::put_sparkline(txn, store, sparkline);
    return {};
  });
}

SparklineEdit add_sparkline_group(StorageEngine& engine, base::SheetId sheet, const model::SparklineGroup& group) {
  return edit_store(engine, sheet, true, [&](crdt::Txn& txn, crdt::MapRef& store) {
    document::write_sparkline_group(txn, store, document::sparkline_group_key(group.id), group);
    for (const std::string& id : group.sparkline_ids) {
      if (!member_key(id)) continue;
      auto s = document::read_sparkline(store.get(id));
      if (!s || s->group_id == group.id) continue;
      s->group_id = group.id;
      store.set(txn, id, document::sparkline_to_doc_entries(*s));
    }
  });
}

SparklineEdit update_sparkline(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                               const model::SparklineUpdate& update) {
  if (auto ok = check_positions(update.cell, update.data_range); !ok) return ok;
  return edit_store(engine, sheet, false, [&](crdt::Txn& txn, crdt::MapRef& store) -> SparklineEdit {
    if (update.cell && document::read_sparkline(store.get(id)))
      if (auto ok = reach(engine, txn, sheet, *update.cell); !ok) return ok;
    document::update_sparkline(txn, store, id, update);
    return {};
  });
}

SparklineEdit delete_sparkline(StorageEngine& engine, base::SheetId sheet, std::string_view id) {
  return edit_store(engine, sheet, false, [&](crdt::Txn& txn, crdt::MapRef& store) {
    document::delete_sparkline(txn, store, id);
  });
}

SparklineEdit delete_sparkline_group(StorageEngine& engine, base::SheetId sheet, std::string_view group_id,
                                     bool delete_sparklines) {
  return edit_store(engine, sheet, false, [&](crdt::Txn& txn, crdt::MapRef& store) {
    const std::string group_key = document::sparkline_group_key(group_id);
    auto group = document::read_sparkline_group(store.get(group_key));
    if (!group) return;
    for (const std::string& id : group->sparkline_ids) {
      if (!member_key(id)) continue;
      auto s = document::read_sparkline(store.get(id));
      if (delete_sparklines) {
        if (s) document::remove_sparkline_index(txn, store, *s);
        if (store.contains(id)) store.remove(txn, id);
      } else if (s && s->group_id) {
        s->group_id.reset();
        store.set(txn, id, document::sparkline_to_doc_entries(*s));
      }
    }
    store.remove(txn, group_key);
  });
}

SparklineEdit clear_sparklines_in_range(StorageEngine& engine, base::SheetId sheet, std::uint32_t start_row,
                                        std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  const std::uint32_t r0 = std::min(start_row, end_row), r1 = std::max(start_row, end_row);
  const std::uint32_t c0 = std::min(start_col, end_col), c1 = std::max(start_col, end_col);
  return edit_store(engine, sheet, false, [&](crdt::Txn& txn, crdt::MapRef& store) {
    for (const std::string& id : document::sparkline_ids_indexed_in(store, r0, c0, r1, c1))
      document::delete_sparkline(txn, store, id);
  });
}

SparklineEdit clear_sparklines_for_sheet(StorageEngine& engine, base::SheetId sheet) {
  return edit_store(engine, sheet, false, [&](crdt::Txn& txn, crdt::MapRef& store) {
    for (const std::string& k : store.keys()) store.remove(txn, k);
  });
}

void copy_sheet_sparklines(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                           const CopiedCellIds& /*copied_cells*/) {
  auto store = document::sheet_sparklines_map(engine.storage.sheets, target);
  if (!store) return;
  std::vector<std::string> keys = store->keys();
  std::sort(keys.begin(), keys.end());
  const auto retarget = [&](std::string& text) {
    if (!names_sheet(text, source)) return false;
    text = same_form(text, target);
    return true;
  };
  for (const std::string& k : keys) {
    switch (document::sparkline_entry_kind(k)) {
      case document::SparklineEntryKind::Sparkline:
        if (auto s = document::read_sparkline(store->get(k))) {
          const bool sheet_changed = retarget(s->sheet_id);
          if (retarget(s->cell.sheet_id) || sheet_changed) store->set(txn, k, document::sparkline_to_doc_entries(*s));
        }
        break;
      case document::SparklineEntryKind::Group:
        if (auto g = document::read_sparkline_group(store->get(k)); g && retarget(g->sheet_id))
          document::write_sparkline_group(txn, *store, k, *g);
        break;
      case document::SparklineEntryKind::CellIndex: break;
    }
  }
}

void adjust_sheet_sparklines(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& c) {
  auto store = document::sheet_sparklines_map(engine.storage.sheets, sheet);
  if (!store) return;
  for (const model::Sparkline& s : document::list_sparklines(*store)) {
    if (!names_sheet(s.cell.sheet_id, sheet)) continue;
    auto moved = move_position(c.rows ? s.cell.row : s.cell.col, c);
    if (!moved) {
      document::delete_sparkline(txn, *store, s.id);
      continue;
    }
    model::SparklineUpdate update;
    model::SparklineCellAddress cell = s.cell;
    (c.rows ? cell.row : cell.col) = *moved;
    if (cell != s.cell) update.cell = cell;
    const Rect was{s.data_range.start_row, s.data_range.start_col, s.data_range.end_row, s.data_range.end_col};
    // A data range the deletion takes whole stays as stored.
    if (auto now = adjust_rect(was, c); now && *now != was)
      update.data_range = model::SparklineDataRange{now->start_row, now->start_col, now->end_row, now->end_col};
    if (update.cell || update.data_range) document::update_sparkline(txn, *store, s.id, update);
  }
}

}  // namespace storage
