#include "storage/sheet_metadata.h"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/col_letters.h"
#include "document/cf_store.h"
#include "document/keys.h"
#include "document/stored_tables.h"
#include "json/record_io.h"
#include "mirror/name_index.h"
#include "model/snapshot.h"
#include "document/sheet_records_doc.h"
#include "document/workbook_records_doc.h"
#include "mirror/cell_mirror.h"
#include "mirror/table_records.h"
#include "storage/schema_store.h"
#include "storage/sheet_meta.h"
#include "storage/sparklines.h"
#include "storage/storage_engine.h"
#include "storage/structure_edit.h"

namespace storage {

std::optional<LineChange> line_change_of(const model::StructureChange& change) {
  return std::visit(
      [](const auto& c) -> std::optional<LineChange> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, model::RemapPositions>) return std::nullopt;
        else {
          constexpr bool rows = std::is_same_v<C, model::InsertRows> || std::is_same_v<C, model::DeleteRows>;
          constexpr bool insert = std::is_same_v<C, model::InsertRows> || std::is_same_v<C, model::InsertCols>;
          return LineChange{rows, insert, c.at, c.count};
        }
      },
      static_cast<const model::StructureChange::variant&>(change));
}

std::optional<std::uint32_t> move_position(std::uint32_t p, const LineChange& c) {
  if (p < c.at) return p;
  if (c.insert) {
    // Stored positions may come from a peer: never wrap.
    const std::uint64_t moved = std::uint64_t{p} + c.count;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(moved, std::numeric_limits<std::uint32_t>::max()));
  }
  if (p - c.at < c.count) return std::nullopt;
  return p - c.count;
}

std::optional<Rect> adjust_rect(const Rect& r, const LineChange& c) {
  Rect out{std::min(r.start_row, r.end_row), std::min(r.start_col, r.end_col), std::max(r.start_row, r.end_row),
           std::max(r.start_col, r.end_col)};
  std::uint32_t& s = c.rows ? out.start_row : out.start_col;
  std::uint32_t& e = c.rows ? out.end_row : out.end_col;
  if (c.insert) {
    s = *move_position(s, c);
    e = *move_position(e, c);
    return out;
  }
  const std::uint64_t band_end = std::uint64_t{c.at} + c.count;  // one past the last deleted line
  if (e < c.at) return r;
  if (s >= c.at && e < band_end) return std::nullopt;
  const std::uint32_t new_s = s < c.at ? s : (s < band_end ? c.at : s - c.count);
  const std::uint32_t new_e = (s < c.at && e < band_end) ? c.at - 1 : e - c.count;
  s = new_s;
  e = new_e;
  return out;
}

namespace {

namespace key = document::key;

// A band on the change's axis, (first, last) in either order.
std::optional<std::pair<std::uint32_t, std::uint32_t>> adjust_band(std::uint32_t a, std::uint32_t b,
                                                                   const LineChange& c) {
  auto r = adjust_rect(c.rows ? Rect{a, 0, b, 0} : Rect{0, a, 0, b}, c);
  if (!r) return std::nullopt;
  return c.rows ? std::pair{r->start_row, r->end_row} : std::pair{r->start_col, r->end_col};
}

bool on_sheet(std::string_view sheet_text, base::SheetId sheet) {
  auto id = base::parse_uuid(sheet_text);
  return id && base::SheetId{*id} == sheet;
}

std::string a1_range_text(const Rect& r) {
  return base::col_to_letter_string(r.start_col) + std::to_string(r.start_row + 1) + ":" +
         base::col_to_letter_string(r.end_col) + std::to_string(r.end_row + 1);
}

// The table entries of the document that stand for the sheet's tables, so
// every replica and every reload reads the area the evaluator now uses.
void write_table_areas(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                       const boost::unordered_flat_map<std::string, std::optional<Rect>>& areas) {
  auto tables = crdt::as_map(engine.storage.workbook.get(key::kTables));
  if (!tables) return;
  for (const std::string& k : tables->keys()) {
    const crdt::Out entry = tables->get(k);
    if (auto map = crdt::as_map(entry)) {
      const model::StoredTable t = document::read_stored_table(*map);
      auto it = areas.find(mirror::name_key(t.name));
      if (it == areas.end() || !on_sheet(t.sheet_id, sheet)) continue;
      if (!it->second) {
        tables->remove(txn, k);
        continue;
      }
      const Rect& r = *it->second;
      map->set(txn, key::kTableStartRow, crdt::Any(static_cast<double>(r.start_row)));
      map->set(txn, key::kTableStartCol, crdt::Any(static_cast<double>(r.start_col)));
      map->set(txn, key::kTableEndRow, crdt::Any(static_cast<double>(r.end_row)));
      map->set(txn, key::kTableEndCol, crdt::Any(static_cast<double>(r.end_col)));
      if (map->get(key::kTableRangeRef).index() != 0) map->set(txn, key::kTableRangeRef, crdt::Any(a1_range_text(r)));
    } else if (const crdt::Any* v = crdt::as_any(entry); v && v->is<std::string>()) {
      auto def = json::read_text<model::TableDef>(v->as<std::string>());
      if (!def || def->sheet != sheet) continue;
      auto it = areas.find(mirror::name_key(def->name));
      if (it == areas.end()) continue;
      if (!it->second) {
        tables->remove(txn, k);
        continue;
      }
      def->start_row = it->second->start_row;
      def->start_col = it->second->start_col;
      def->end_row = it->second->end_row;
      def->end_col = it->second->end_col;
      tables->set(txn, k, crdt::Any(json::to_json(*def)));
    }
  }
}

// The evaluator's tables on the sheet, recognised by their parsed sheet
// identity (tables name it in more than one UUID form).
void adjust_tables(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& c) {
  std::vector<mirror::TableRecord> mine;
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (on_sheet(t.sheet_id, sheet)) mine.push_back(t);
  boost::unordered_flat_map<std::string, std::optional<Rect>> moved;
  for (mirror::TableRecord& t : mine) {
    const Rect was{t.range.first_row, t.range.first_col, t.range.last_row, t.range.last_col};
    auto now = adjust_rect(was, c);
    if (now == was) continue;
    moved.emplace(mirror::name_key(t.name), now);
    if (!now) {
      mirror::remove_eval_table(*engine.mirror, t.name);
      continue;
    }
    t.range = {now->start_row, now->start_col, now->end_row, now->end_col};
    mirror::upsert_eval_table(*engine.mirror, std::move(t));
  }
  if (!moved.empty()) write_table_areas(engine, txn, sheet, moved);
}

// Each range follows the change; a format whose ranges all go is removed.
// Its rules and range identities stay as stored.
void adjust_conditional_formats(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& c) {
  for (const model::ConditionalFormat& f : document::read_sheet_conditional_formats(engine.storage.sheets, sheet)) {
    if (f.ranges.empty()) continue;
    std::vector<model::SheetRangeRaw> kept;
    kept.reserve(f.ranges.size());
    for (const model::SheetRangeRaw& r : f.ranges)
      if (auto now = adjust_rect(Rect{r.start_row, r.start_col, r.end_row, r.end_col}, c))
        kept.push_back({now->start_row, now->start_col, now->end_row, now->end_col});
    if (kept == f.ranges) continue;
    document::set_cf_ranges(txn, engine.storage.sheets, f.id, sheet, std::move(kept));
  }
}

void adjust_outline_groups(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& c) {
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::vector<model::OutlineGroup>& groups = c.rows ? config.row_groups : config.column_groups;
  bool changed = false;
  std::vector<model::OutlineGroup> kept;
  kept.reserve(groups.size());
  for (model::OutlineGroup& g : groups) {
    auto band = adjust_band(g.start, g.end, c);
    if (!band) {
      changed = true;
      continue;
    }
    if (band->first != g.start || band->second != g.end) changed = true;
    g.start = band->first;
    g.end = band->second;
    kept.push_back(std::move(g));
  }
  if (!changed) return;
  groups = std::move(kept);
  document::write_sheet_grouping(txn, engine.storage.sheets, sheet, config);
}

void adjust_print_area(crdt::Txn& txn, const crdt::MapRef& meta, const LineChange& c) {
  auto area = document::read_print_area(meta);
  if (!area) return;
  const Rect was{area->start_row, area->start_col, area->end_row, area->end_col};
  auto now = adjust_rect(was, c);
  if (!now) return document::set_print_area(txn, meta, std::nullopt);
  if (*now != was) document::set_print_area(txn, meta, model::PrintRange{now->start_row, now->start_col, now->end_row, now->end_col});
}

void adjust_print_titles(crdt::Txn& txn, const crdt::MapRef& meta, const LineChange& c) {
  model::PrintTitles titles = document::read_print_titles(meta);
  auto& part = c.rows ? titles.repeat_rows : titles.repeat_cols;
  if (!part) return;
  auto band = adjust_band(part->first, part->second, c);
  if (band == part) return;
  part = band;
  document::set_print_titles(txn, meta, titles);
}

void adjust_page_breaks(crdt::Txn& txn, const crdt::MapRef& meta, const LineChange& c) {
  const std::string_view k = c.rows ? key::kRowBreaks : key::kColBreaks;
  std::vector<model::PageBreakEntry> breaks =
      document::read_page_break_list(meta, k).value_or(std::vector<model::PageBreakEntry>{});
  bool changed = false;
  std::vector<model::PageBreakEntry> kept;
  kept.reserve(breaks.size());
  for (model::PageBreakEntry b : breaks) {
    auto id = move_position(b.id, c);
    changed |= id != b.id;
    if (!id) continue;
    b.id = *id;
    kept.push_back(b);
  }
  if (!changed) return;
  crdt::MapRef m = meta;
  m.set(txn, k, crdt::Any(document::serialize_page_breaks(kept)));
}

}  // namespace

void adjust_sheet_metadata(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                           const model::StructureChange& change) {
  const auto c = line_change_of(change);
  if (!c || c->count == 0) return;
  // Each store that keeps records by position adds its step here, in this order.
  adjust_conditional_formats(engine, txn, sheet, *c);
  adjust_tables(engine, txn, sheet, *c);
  adjust_range_schemas(engine, txn, sheet, *c);
  adjust_outline_groups(engine, txn, sheet, *c);
  adjust_sheet_sparklines(engine, txn, sheet, *c);
  auto meta = get_sheet_meta_map(engine.storage.sheets, sheet);
  if (!meta) return;
  adjust_print_area(txn, *meta, *c);
  adjust_print_titles(txn, *meta, *c);
  adjust_page_breaks(txn, *meta, *c);
}

}  // namespace storage
