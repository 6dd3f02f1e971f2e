#include "document/observers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/fault.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/workbook_document.h"

namespace document {

namespace {

using Path = std::vector<crdt::PathStep>;

const std::string* key_at(const Path& p, std::size_t i) {
  return i < p.size() ? std::get_if<std::string>(&p[i]) : nullptr;
}

template <class Id>
std::optional<Id> id_of(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto id = base::parse_id_hex(text);
  if (!id) return std::nullopt;
  return Id(*id);
}

bool is_removed(const crdt::KeyChange& c) { return c.change == crdt::Change::Removed; }

// The value a cell had before a change, when it had one.
std::optional<values::CellValue> previous_value(const crdt::KeyChange& c) {
  if (c.change == crdt::Change::Inserted) return std::nullopt;
  const crdt::Out& old = c.old_value;
  if (const crdt::Any* a = crdt::as_any(old)) return doc_any_to_cell_value(*a);
  if (auto entry = crdt::as_map(old)) {
    const crdt::Out v = entry->get(key::kValue);
    if (const crdt::Any* a = crdt::as_any(v)) return doc_any_to_cell_value(*a);
  }
  return std::nullopt;
}

// How deep changes inside a keyed sheet map are reported.
enum class Depth : std::uint8_t {
  Flat,         // direct keys only
  OneLevel,     // direct keys; one level below when named by a key
  MetaLevel,    // direct keys; one level below, a position giving no key
  AnyLevel,     // direct keys; any level below, a position giving no key
};
struct KeyedMap {
  std::string_view name;
  std::vector<KeyChange> ObservedChanges::*list;
  Depth depth;
};
constexpr std::array<KeyedMap, 16> kKeyedMaps = {{
    {key::kMeta, &ObservedChanges::meta, Depth::MetaLevel},
    {key::kMerges, &ObservedChanges::merges, Depth::OneLevel},
    {key::kComments, &ObservedChanges::comments, Depth::OneLevel},
    {key::kPivotTables, &ObservedChanges::pivot_tables, Depth::OneLevel},
    {key::kFloatingObjects, &ObservedChanges::floating_objects, Depth::OneLevel},
    {key::kFilters, &ObservedChanges::filters, Depth::AnyLevel},
    {key::kSorting, &ObservedChanges::sorting, Depth::AnyLevel},
    {key::kGrouping, &ObservedChanges::grouping, Depth::AnyLevel},
    {key::kSparklines, &ObservedChanges::sparklines, Depth::AnyLevel},
    {key::kRowFormats, &ObservedChanges::row_formats, Depth::AnyLevel},
    {key::kColFormats, &ObservedChanges::col_formats, Depth::AnyLevel},
    {key::kConditionalFormat, &ObservedChanges::conditional_format, Depth::AnyLevel},
    {key::kRowHeights, &ObservedChanges::row_heights, Depth::Flat},
    {key::kColWidths, &ObservedChanges::col_widths, Depth::Flat},
    {key::kHiddenRows, &ObservedChanges::hidden_rows, Depth::Flat},
    {key::kHiddenCols, &ObservedChanges::hidden_cols, Depth::Flat},
}};

// Direct key changes of a map at path length `direct`, or one record for a
// change below it named by the step right under the map.
void keyed_changes(std::vector<KeyChange>& out, base::SheetId sheet, const crdt::Event& e, std::size_t direct,
                   Depth depth) {
  const std::size_t n = e.path.size();
  if (n == direct) {
    for (const auto& [k, c] : e.keys) out.push_back({sheet, k, is_removed(c)});
    return;
  }
  const bool deep_enough = depth == Depth::AnyLevel || (depth != Depth::Flat && n == direct + 1);
  if (!deep_enough) return;
  const std::string* below = key_at(e.path, direct);
  if (!below && depth == Depth::OneLevel) return;
  out.push_back({sheet, below ? std::optional<std::string>(*below) : std::nullopt, false});
}

bool ignored(const ObserverMute& mute, const crdt::Origin& origin) {
  if (mute->load() != 0) return true;
  return origin.present() && !origin.is_undo_manager() && origin.tag() == key::kOriginFormula;
}

void sheets_event(ObservedChanges& out, const crdt::Event& e) {
  const Path& p = e.path;
  const std::size_t n = p.size();
  const crdt::TypeKind kind = e.target.kind();
  if (kind == crdt::TypeKind::Array) {
    const std::string* sub = key_at(p, 1);
    const std::string* sheet_text = key_at(p, 0);
    if (n < 2 || !sub || !sheet_text || (*sub != key::kRowOrder && *sub != key::kColOrder)) return;
    if (auto sheet = id_of<base::SheetId>(*sheet_text)) out.order_changed.push_back(*sheet);
    return;
  }
  if (kind != crdt::TypeKind::Map) return;
  if (n == 0) {
    for (const auto& [k, c] : e.keys)
      if (auto sheet = id_of<base::SheetId>(k)) (is_removed(c) ? out.sheets_removed : out.sheets_added).push_back(*sheet);
    return;
  }
  if (n == 1) {
    // A peer that creates a sheet's "cellGrid" or "cellPos" anew sends no
    // events for the entries inside it.
    const std::string* sheet_text = key_at(p, 0);
    auto sheet = sheet_text ? id_of<base::SheetId>(*sheet_text) : std::nullopt;
    if (!sheet) return;
    for (const auto& [k, c] : e.keys) {
      if (k == key::kCellGrid) out.cell_grid.push_back({*sheet, std::nullopt, is_removed(c)});
      else if (k == key::kCellPos) out.cell_pos.push_back({*sheet, std::nullopt, is_removed(c)});
      // The same holds for a sheet's conditional formats set anew.
      else if (k == key::kConditionalFormat) out.conditional_format.push_back({*sheet, std::nullopt, is_removed(c)});
    }
    return;
  }
  const std::string* sheet_text = key_at(p, 0);
  const std::string* sub = key_at(p, 1);
  if (!sheet_text || !sub) return;
  auto sheet = id_of<base::SheetId>(*sheet_text);
  if (!sheet) return;

  if (*sub == key::kCells) {
    if (n == 2) {
      for (const auto& [k, c] : e.keys)
        if (auto cell = id_of<base::CellId>(k)) out.cells.push_back({*sheet, *cell, previous_value(c), is_removed(c)});
    } else if (n == 3) {
      const std::string* cell_text = key_at(p, 2);
      auto cell = cell_text ? id_of<base::CellId>(*cell_text) : std::nullopt;
      if (!cell) return;
      std::optional<values::CellValue> previous;
      for (const auto& [k, c] : e.keys)
        if (k == key::kValue) previous = previous_value(c);
      out.cells.push_back({*sheet, *cell, std::move(previous), false});
    }
    return;
  }
  if (*sub == key::kProperties) {
    if (n == 2) {
      for (const auto& [k, c] : e.keys)
        if (auto cell = id_of<base::CellId>(k)) out.properties.push_back({*sheet, *cell, is_removed(c)});
    } else if (n == 3) {
      const std::string* cell_text = key_at(p, 2);
      if (auto cell = cell_text ? id_of<base::CellId>(*cell_text) : std::nullopt)
        out.properties.push_back({*sheet, *cell, false});
    }
    return;
  }
  if (*sub == key::kRowOrder || *sub == key::kColOrder) {
    out.order_changed.push_back(*sheet);
    return;
  }
  // A cell moved by a peer changes only these two maps; positions must follow.
  if (*sub == key::kCellGrid) return keyed_changes(out.cell_grid, *sheet, e, 2, Depth::Flat);
  if (*sub == key::kCellPos) return keyed_changes(out.cell_pos, *sheet, e, 2, Depth::Flat);
  for (const KeyedMap& m : kKeyedMaps)
    if (*sub == m.name) return keyed_changes(out.*m.list, *sheet, e, 2, m.depth);
}

void workbook_event(ObservedChanges& out, const crdt::Event& e) {
  const Path& p = e.path;
  const std::size_t n = p.size();
  const std::string* top = key_at(p, 0);
  // The tab order: its elements moved, or the whole array was set anew.
  if (top && *top == key::kSheetOrder) out.sheet_order_changed = true;
  for (const auto& [k, c] : e.keys)
    if (n == 0 && k == key::kSheetOrder) out.sheet_order_changed = true;
  if (!top) {
    if (n == 0 && std::any_of(e.keys.begin(), e.keys.end(), [](const auto& k) { return k.first == key::kWorkbookSettings; }))
      out.workbook_settings = true;
    if (n == 0 && std::any_of(e.keys.begin(), e.keys.end(), [](const auto& k) { return k.first == key::kTheme; }))
      out.theme = true;
    if (n == 0 &&
        std::any_of(e.keys.begin(), e.keys.end(), [](const auto& k) { return k.first == key::kCustomCellStyles; }))
      out.custom_cell_styles = true;
    return;
  }
  if (*top == key::kWorkbookSettings) {
    out.workbook_settings = true;
  } else if (*top == key::kTheme) {
    out.theme = true;
  } else if (*top == key::kCustomCellStyles) {
    out.custom_cell_styles = true;
  } else if (e.target.kind() != crdt::TypeKind::Map) {
    return;
  } else if (*top == key::kTables) {
    if (n == 1) {
      for (const auto& [k, c] : e.keys) out.tables.push_back({k, is_removed(c)});
    } else if (n == 2) {
      if (const std::string* name = key_at(p, 1)) out.tables.push_back({*name, false});
    }
  } else if (*top == key::kNamedRanges) {
    keyed_changes(out.named_ranges, base::SheetId(), e, 1, Depth::MetaLevel);
  }
}

}  // namespace

ObserverMute make_observer_mute() { return std::make_shared<std::atomic<std::uint32_t>>(0); }

std::expected<MutedTxn, crdt::Error> transact_muted(crdt::Doc& doc, const ObserverMute& mute, crdt::Origin origin) {
  MuteGuard guard(mute);
  auto txn = doc.transact(std::move(origin));
  if (!txn) return std::unexpected(std::move(txn.error()));
  return MutedTxn(std::move(guard), std::move(*txn));
}

bool ObservedChanges::empty() const {
  return cells.empty() && properties.empty() && row_heights.empty() && col_widths.empty() && merges.empty() &&
         hidden_rows.empty() && hidden_cols.empty() && comments.empty() && filters.empty() && grouping.empty() &&
         sparklines.empty() && conditional_format.empty() && floating_objects.empty() && pivot_tables.empty() &&
         tables.empty() && meta.empty() && row_formats.empty() && col_formats.empty() && sorting.empty() &&
         named_ranges.empty() && sheets_added.empty() && sheets_removed.empty() && order_changed.empty() &&
         !sheet_order_changed && cell_grid.empty() && cell_pos.empty() && !workbook_settings && !theme &&
         !custom_cell_styles;
}

void ChangeBuffer::check_poison() const {
  if (poisoned_) throw base::Fault("observer lock poisoned");
}

ObservedChanges ChangeBuffer::take() {
  std::lock_guard lock(mutex_);
  check_poison();
  return std::exchange(changes_, ObservedChanges{});
}

ObservedChanges take_observed_changes(ChangeBuffer& buffer) { return buffer.take(); }

void on_sheets_change(const ObserverMute& mute, ChangeBuffer& buffer, const crdt::Origin& origin,
                      const std::vector<crdt::Event>& events) {
  if (ignored(mute, origin)) return;
  buffer.with([&](ObservedChanges& out) {
    for (const auto& e : events) sheets_event(out, e);
  });
}

void on_workbook_change(const ObserverMute& mute, ChangeBuffer& buffer, const crdt::Origin& origin,
                        const std::vector<crdt::Event>& events) {
  if (ignored(mute, origin)) return;
  buffer.with([&](ObservedChanges& out) {
    for (const auto& e : events) workbook_event(out, e);
  });
}

DocumentObservers register_document_observers(WorkbookStorage& storage, ObserverMute mute, SharedChangeBuffer buffer) {
  DocumentObservers subs;
  subs.sheets = storage.doc->observe_deep(storage.sheets, [mute, buffer](const crdt::Origin& o, const std::vector<crdt::Event>& e) {
    on_sheets_change(mute, *buffer, o, e);
  });
  subs.workbook = storage.doc->observe_deep(storage.workbook, [mute, buffer](const crdt::Origin& o, const std::vector<crdt::Event>& e) {
    on_workbook_change(mute, *buffer, o, e);
  });
  buffer->take();
  return subs;
}

}  // namespace document
