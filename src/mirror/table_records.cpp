#include "mirror/table_records.h"

#include <algorithm>

#include "base/id.h"
#include "formula/lexer.h"
#include "json/spec.h"
#include "mirror/cell_mirror.h"

namespace mirror {

namespace {
bool same_table_name(std::string_view a, std::string_view b) { return formula::chars::equals_ascii_ci(a, b); }
}  // namespace

TableRecord table_record_from_def(const TableDef& def) {
  TableRecord r;
  r.id = def.name;
  r.name = def.name;
  r.display_name = def.name;
  r.sheet_id = base::id_hex(def.sheet);
  r.columns.reserve(def.columns.size());
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    TableColumnRecord c;
    c.id = std::to_string(i + 1);
    c.name = def.columns[i];
    c.index = static_cast<std::uint32_t>(i);
    r.columns.push_back(std::move(c));
  }
  r.style = "TableStyleMedium2";
  r.range = TableArea{std::min(def.start_row, def.end_row), std::min(def.start_col, def.end_col),
                      std::max(def.start_row, def.end_row), std::max(def.start_col, def.end_col)};
  r.has_header_row = def.has_headers;
  r.has_totals_row = def.has_totals;
  return r;
}

TableRecord table_record_from_stored(const model::StoredTable& stored) {
  TableRecord r;
  r.id = stored.id;
  r.name = stored.name;
  r.display_name = stored.display_name.empty() ? stored.name : stored.display_name;
  r.sheet_id = stored.sheet_id;
  r.columns.reserve(stored.columns.size());
  for (const model::TableColumn& c : stored.columns) {
    TableColumnRecord col;
    col.id = c.id;
    col.name = c.name;
    col.index = c.index;
    col.calculated_formula = c.calculated_formula;
    col.totals_label = c.totals_label;
    if (c.totals_function)
      col.totals_function =
          std::string(model::json_spec(json::Tag<model::TotalsFunction>{}).names().at(static_cast<std::size_t>(*c.totals_function)));
    r.columns.push_back(std::move(col));
  }
  r.style = stored.style_name;
  r.range = TableArea{stored.start_row, stored.start_col, stored.end_row, stored.end_col};
  r.has_header_row = stored.has_header_row;
  r.has_totals_row = stored.has_totals_row;
  r.banded_rows = stored.show_row_stripes;
  r.banded_columns = stored.show_column_stripes;
  r.emphasize_first_column = stored.show_first_column;
  r.emphasize_last_column = stored.show_last_column;
  r.show_filter_buttons = stored.show_filter_buttons;
  return r;
}

namespace {
std::vector<model::TableColumn> stored_columns(const std::vector<TableColumnRecord>& columns) {
  const auto& names = model::json_spec(json::Tag<model::TotalsFunction>{}).names();
  std::vector<model::TableColumn> out;
  out.reserve(columns.size());
  for (const TableColumnRecord& c : columns) {
    model::TableColumn col;
    col.id = c.id;
    col.name = c.name;
    col.index = c.index;
    col.totals_label = c.totals_label;
    col.calculated_formula = c.calculated_formula;
    if (c.totals_function)
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *c.totals_function) col.totals_function = static_cast<model::TotalsFunction>(i);
    out.push_back(std::move(col));
  }
  return out;
}
}  // namespace

model::StoredTable stored_table_from_record(const TableRecord& r) {
  model::StoredTable t;
  t.id = r.id;
  t.name = r.name;
  t.display_name = r.display_name;
  t.sheet_id = r.sheet_id;
  t.columns = stored_columns(r.columns);
  t.style_name = r.style;
  t.start_row = r.range.first_row;
  t.start_col = r.range.first_col;
  t.end_row = r.range.last_row;
  t.end_col = r.range.last_col;
  t.has_header_row = r.has_header_row;
  t.has_totals_row = r.has_totals_row;
  t.show_row_stripes = r.banded_rows;
  t.show_column_stripes = r.banded_columns;
  t.show_first_column = r.emphasize_first_column;
  t.show_last_column = r.emphasize_last_column;
  t.show_filter_buttons = r.show_filter_buttons;
  return t;
}

model::TableInfo table_info_from_record(const TableRecord& r) {
  model::TableInfo t;
  t.id = r.id;
  t.name = r.name;
  t.display_name = r.display_name;
  t.sheet_id = r.sheet_id;
  t.range = model::SheetRangeRaw{r.range.first_row, r.range.first_col, r.range.last_row, r.range.last_col};
  t.columns = stored_columns(r.columns);
  t.has_header_row = r.has_header_row;
  t.has_totals_row = r.has_totals_row;
  t.style = r.style;
  t.banded_rows = r.banded_rows;
  t.banded_columns = r.banded_columns;
  t.emphasize_first_column = r.emphasize_first_column;
  t.emphasize_last_column = r.emphasize_last_column;
  t.show_filter_buttons = r.show_filter_buttons;
  return t;
}

TableDef table_def_from_record(const TableRecord& record) {
  TableDef d;
  d.name = record.name;
  d.sheet = base::SheetId(base::parse_uuid(record.sheet_id).value_or(base::Id128{}));
  d.columns.reserve(record.columns.size());
  for (const TableColumnRecord& c : record.columns) d.columns.push_back(c.name);
  d.start_row = record.range.first_row;
  d.start_col = record.range.first_col;
  d.end_row = record.range.last_row;
  d.end_col = record.range.last_col;
  d.has_headers = record.has_header_row;
  d.has_totals = record.has_totals_row;
  return d;
}

void upsert_eval_table(CellMirror& mirror, TableRecord record) {
  TableDef def = table_def_from_record(record);
  auto& records = mirror.table_records();
  auto r = std::find_if(records.begin(), records.end(),
                        [&](const TableRecord& t) { return same_table_name(t.name, record.name); });
  if (r != records.end()) *r = std::move(record);
  else records.push_back(std::move(record));
  auto& defs = mirror.table_defs();
  auto d = std::find_if(defs.begin(), defs.end(), [&](const TableDef& t) { return same_table_name(t.name, def.name); });
  if (d != defs.end()) *d = std::move(def);
  else defs.push_back(std::move(def));
}

void remove_eval_table(CellMirror& mirror, std::string_view name) {
  std::erase_if(mirror.table_records(), [&](const TableRecord& t) { return same_table_name(t.name, name); });
  std::erase_if(mirror.table_defs(), [&](const TableDef& t) { return same_table_name(t.name, name); });
}

void upsert_pivot_registration(CellMirror& mirror, PivotTableDef pivot) {
  auto& list = mirror.pivot_registrations();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const PivotTableDef& p) { return p.name == pivot.name && p.sheet == pivot.sheet; });
  if (it != list.end()) *it = std::move(pivot);
  else list.push_back(std::move(pivot));
}

}  // namespace mirror
