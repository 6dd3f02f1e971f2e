#include "document/stored_tables.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/col_letters.h"
#include "base/id.h"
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

namespace document {

namespace {

void add(crdt::PrelimMap& m, std::string_view key, crdt::Any value) {
  m.entries.emplace_back(std::string(key), crdt::Input(std::move(value)));
}
crdt::Any number(std::uint32_t v) { return crdt::Any(static_cast<double>(v)); }

std::string range_ref_text(const model::StoredTable& t) {
  return base::col_to_letter_string(t.start_col) + std::to_string(std::uint64_t{t.start_row} + 1) + ":" +
         base::col_to_letter_string(t.end_col) + std::to_string(std::uint64_t{t.end_row} + 1);
}

}  // namespace

crdt::PrelimMap stored_table_to_doc_entries(const model::StoredTable& t) {
  crdt::PrelimMap m;
  add(m, key::kId, crdt::Any(t.id));
  add(m, key::kName, crdt::Any(t.name));
  add(m, key::kTableDisplayName, crdt::Any(t.display_name));
  add(m, key::kTableSheetId, crdt::Any(t.sheet_id));
  add(m, key::kTableStartRow, number(t.start_row));
  add(m, key::kTableStartCol, number(t.start_col));
  add(m, key::kTableEndRow, number(t.end_row));
  add(m, key::kTableEndCol, number(t.end_col));
  add(m, key::kTableColumns, crdt::Any(json::to_json(t.columns)));
  add(m, key::kTableHasHeaderRow, crdt::Any(t.has_header_row));
  add(m, key::kTableHasTotalsRow, crdt::Any(t.has_totals_row));
  add(m, key::kTableStyleName, crdt::Any(t.style_name));
  add(m, key::kTableShowRowStripes, crdt::Any(t.show_row_stripes));
  add(m, key::kTableShowColumnStripes, crdt::Any(t.show_column_stripes));
  add(m, key::kTableShowFirstColumn, crdt::Any(t.show_first_column));
  add(m, key::kTableShowLastColumn, crdt::Any(t.show_last_column));
  add(m, key::kTableShowFilterButtons, crdt::Any(t.show_filter_buttons));
  add(m, key::kTableRangeRef, crdt::Any(range_ref_text(t)));
  return m;
}

crdt::PrelimMap table_spec_to_doc_entries(const model::TableSpec& t) {
  crdt::PrelimMap m;
  auto text_or_null = [](const std::optional<std::string>& v) { return v ? crdt::Any(*v) : crdt::Any(nullptr); };
  auto opt_text = [&](std::string_view k, const std::optional<std::string>& v) {
    if (v) add(m, k, crdt::Any(*v));
  };
  auto opt_number = [&](std::string_view k, const std::optional<std::uint32_t>& v) {
    if (v) add(m, k, number(*v));
  };
  auto flag_if_set = [&](std::string_view k, bool v) {
    if (v) add(m, k, crdt::Any(true));
  };
  add(m, key::kId, number(t.id));
  add(m, key::kName, crdt::Any(t.name));
  add(m, key::kTableDisplayName, crdt::Any(t.display_name));
  add(m, key::kTableRangeRef, crdt::Any(t.range_ref));
  add(m, key::kTableHasHeaderRow, crdt::Any(t.has_header_row));
  add(m, key::kTableHasTotalsRow, crdt::Any(t.has_totals_row));
  add(m, key::kTableShowRowStripes, crdt::Any(t.show_row_stripes));
  add(m, key::kTableShowColumnStripes, crdt::Any(t.show_column_stripes));
  add(m, key::kTableShowFirstColumn, crdt::Any(t.show_first_column));
  add(m, key::kTableShowLastColumn, crdt::Any(t.show_last_column));
  add(m, key::kTableColumns, crdt::Any(json::to_json(t.columns)));
  add(m, key::kTableStyleName, text_or_null(t.style_name));
  add(m, key::kTableAutoFilterRef, text_or_null(t.auto_filter_ref));
  opt_text(key::kTableAutoFilterXrUid, t.auto_filter_xr_uid);
  opt_number(key::kTableHeaderRowDxfId, t.header_row_dxf_id);
  opt_number(key::kTableDataDxfId, t.data_dxf_id);
  opt_number(key::kTableTotalsRowDxfId, t.totals_row_dxf_id);
  opt_number(key::kTableHeaderRowBorderDxfId, t.header_row_border_dxf_id);
  opt_number(key::kTableTableBorderDxfId, t.table_border_dxf_id);
  opt_number(key::kTableTotalsRowBorderDxfId, t.totals_row_border_dxf_id);
  opt_text(key::kTableHeaderRowCellStyle, t.header_row_cell_style);
  opt_text(key::kTableDataCellStyle, t.data_cell_style);
  opt_text(key::kTableTotalsRowCellStyle, t.totals_row_cell_style);
  opt_text(key::kTableTableType, t.table_type);
  if (t.totals_row_shown) add(m, key::kTableTotalsRowShown, crdt::Any(*t.totals_row_shown));
  opt_number(key::kTableConnectionId, t.connection_id);
  flag_if_set(key::kTableInsertRow, t.insert_row);
  flag_if_set(key::kTableInsertRowShift, t.insert_row_shift);
  flag_if_set(key::kTablePublished, t.published);
  opt_text(key::kTableXrUid, t.xr_uid);
  if (t.sort_state) add(m, key::kTableSortState, crdt::Any(json::to_json(*t.sort_state)));
  if (!t.filter_columns.empty()) add(m, key::kTableFilterColumns, crdt::Any(json::to_json(t.filter_columns)));
  return m;
}

model::StoredTable stored_table_from_def(const model::TableDef& def) {
  model::StoredTable t;
  t.id = def.name;
  t.name = def.name;
  t.display_name = def.name;
  t.sheet_id = base::id_hex(def.sheet);
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    model::TableColumn c;
    c.id = std::to_string(i + 1);
    c.name = def.columns[i];
    c.index = base::saturating_int<std::uint32_t>(i);
    t.columns.push_back(std::move(c));
  }
  t.style_name = "TableStyleMedium2";
  t.start_row = std::min(def.start_row, def.end_row);
  t.end_row = std::max(def.start_row, def.end_row);
  t.start_col = std::min(def.start_col, def.end_col);
  t.end_col = std::max(def.start_col, def.end_col);
  t.has_header_row = def.has_headers;
  t.has_totals_row = def.has_totals;
  return t;
}

void put_stored_table(crdt::Txn& txn, const crdt::MapRef& workbook, const model::StoredTable& table) {
  auto tables = crdt::as_map(workbook.get(key::kTables));
  if (!tables) return;
  tables->set_map(txn, table.name, stored_table_to_doc_entries(table));
}

crdt::PrelimMap stored_table_entry(const crdt::MapRef& workbook, const model::StoredTable& table,
                                   std::string_view previous_key) {
  crdt::PrelimMap m = stored_table_to_doc_entries(table);
  auto tables = crdt::as_map(workbook.get(key::kTables));
  auto old = tables ? crdt::as_map(tables->get(previous_key)) : std::nullopt;
  if (!old) return m;
  std::vector<std::string> keys = old->keys();
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) {
    const bool ours = std::any_of(m.entries.begin(), m.entries.end(), [&](const auto& e) { return e.first == k; });
    const crdt::Out value = old->get(k);
    if (const crdt::Any* a = crdt::as_any(value); a && !ours) add(m, k, *a);
  }
  // Columns kept in the file's form keep their file details.
  auto text = text_of(old->get(key::kTableColumns));
  if (!text || model::parse_table_columns(*text)) return m;
  auto specs = model::parse_table_column_specs(*text);
  if (!specs) return m;
  std::vector<model::TableColumnSpec> merged;
  for (const model::TableColumn& c : table.columns) {
    auto id = model::parse_decimal_u32(c.id);
    auto same = std::find_if(specs->begin(), specs->end(), [&](const auto& s) { return id && s.id == *id; });
    model::TableColumnSpec spec = same != specs->end() ? *same : model::TableColumnSpec{};
    if (same == specs->end()) spec.id = id.value_or(c.index + 1);
    spec.name = c.name;
    spec.totals_label = c.totals_label;
    spec.totals_function = c.totals_function;
    spec.calculated_formula = c.calculated_formula;
    merged.push_back(std::move(spec));
  }
  for (auto& [k, v] : m.entries)
    if (k == key::kTableColumns) v = crdt::Input(crdt::Any(json::to_json(merged)));
  return m;
}

void remove_stored_tables_named(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view name) {
  auto tables = crdt::as_map(workbook.get(key::kTables));
  if (!tables) return;
  for (const std::string& k : tables->keys()) {
    std::optional<std::string> stored;
    if (auto map = crdt::as_map(tables->get(k))) stored = text_of(map->get(key::kName));
    if (base::ascii_iequals(k, name) || (stored && base::ascii_iequals(*stored, name))) tables->remove(txn, k);
  }
}

}  // namespace document
