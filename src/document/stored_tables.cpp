#include "document/stored_tables.h"

#include <algorithm>
#include <string>

#include "base/saturating_cast.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "formula/a1_ranges.h"
#include "json/record_io.h"

namespace document {

namespace {

using internal::bool_of;
using internal::text_of;
using internal::u32_of;

std::vector<model::TableColumn> columns_of(const std::optional<std::string>& text) {
  if (!text) return {};
  if (auto columns = model::parse_table_columns(*text)) return std::move(*columns);
  auto specs = model::parse_table_column_specs(*text);
  if (!specs) return {};
  std::vector<model::TableColumn> out;
  out.reserve(specs->size());
  for (std::size_t i = 0; i < specs->size(); ++i) {
    model::TableColumnSpec& s = (*specs)[i];
    model::TableColumn c;
    c.id = std::to_string(s.id);
    c.name = std::move(s.name);
    c.index = base::saturating_int<std::uint32_t>(i);
    c.totals_function = s.totals_function;
    c.totals_label = std::move(s.totals_label);
    c.calculated_formula = std::move(s.calculated_formula);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

model::StoredTable read_stored_table(const crdt::MapRef& map) {
  model::StoredTable t;
  if (auto id = text_of(map.get(key::kId))) t.id = std::move(*id);
  else if (auto n = u32_of(map.get(key::kId))) t.id = std::to_string(*n);
  auto sr = u32_of(map.get(key::kTableStartRow)), sc = u32_of(map.get(key::kTableStartCol));
  auto er = u32_of(map.get(key::kTableEndRow)), ec = u32_of(map.get(key::kTableEndCol));
  std::uint32_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  if (sr && sc && er && ec) {
    r0 = *sr, c0 = *sc, r1 = *er, c1 = *ec;
  } else if (auto range = formula::parse_a1_range(text_of(map.get(key::kTableRangeRef)).value_or(std::string()))) {
    r0 = range->start.row, c0 = range->start.col, r1 = range->end.row, c1 = range->end.col;
  }
  t.start_row = std::min(r0, r1);
  t.end_row = std::max(r0, r1);
  t.start_col = std::min(c0, c1);
  t.end_col = std::max(c0, c1);
  t.columns = columns_of(text_of(map.get(key::kTableColumns)));
  t.name = text_of(map.get(key::kName)).value_or(std::string());
  t.display_name = text_of(map.get(key::kTableDisplayName)).value_or(std::string());
  t.sheet_id = text_of(map.get(key::kTableSheetId)).value_or(std::string());
  t.style_name = text_of(map.get(key::kTableStyleName)).value_or(std::string());
  auto flag = [&](std::string_view k, bool fallback) { return bool_of(map.get(k)).value_or(fallback); };
  t.has_header_row = flag(key::kTableHasHeaderRow, true);
  t.has_totals_row = flag(key::kTableHasTotalsRow, false);
  t.show_row_stripes = flag(key::kTableShowRowStripes, true);
  t.show_column_stripes = flag(key::kTableShowColumnStripes, false);
  t.show_first_column = flag(key::kTableShowFirstColumn, false);
  t.show_last_column = flag(key::kTableShowLastColumn, false);
  t.show_filter_buttons = flag(key::kTableShowFilterButtons, true);
  return t;
}

std::vector<TableEntry> read_table_entries(const crdt::MapRef& workbook) {
  std::vector<TableEntry> out;
  auto tables = crdt::as_map(workbook.get(key::kTables));
  if (!tables) return out;
  std::vector<std::string> keys = tables->keys();
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) {
    const crdt::Out entry = tables->get(k);
    if (auto map = crdt::as_map(entry)) {
      out.emplace_back(read_stored_table(*map));
    } else if (auto text = text_of(entry)) {
      if (auto def = json::read_text<model::TableDef>(*text)) out.emplace_back(std::move(*def));
    }
  }
  return out;
}

std::vector<model::TableDef> read_snapshot_tables(const crdt::MapRef& workbook) {
  std::vector<model::TableDef> out;
  for (TableEntry& entry : read_table_entries(workbook)) {
    if (auto* def = std::get_if<model::TableDef>(&entry)) {
      out.push_back(std::move(*def));
      continue;
    }
    model::StoredTable& stored = std::get<model::StoredTable>(entry);
    auto sheet = base::parse_uuid(stored.sheet_id);
    if (!sheet) continue;
    model::TableDef def;
    def.name = std::move(stored.name);
    def.sheet = base::SheetId{*sheet};
    def.start_row = stored.start_row;
    def.start_col = stored.start_col;
    def.end_row = stored.end_row;
    def.end_col = stored.end_col;
    for (auto& c : stored.columns) def.columns.push_back(std::move(c.name));
    def.has_headers = stored.has_header_row;
    def.has_totals = stored.has_totals_row;
    out.push_back(std::move(def));
  }
  return out;
}

}  // namespace document
