// The tables and pivot registrations the mirror carries for the evaluator:
// full table records beside the snapshot's table definitions (structured
// references read the definitions), kept in step by the upserts below.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/snapshot.h"
#include "model/table_column_records.h"
#include "model/table_info.h"

namespace mirror {

using model::DataTableRegionDef;
using model::PivotTableDef;
using model::TableDef;

class CellMirror;

struct TableColumnRecord {
  std::string id;
  std::string name;
  std::uint32_t index = 0;
  std::optional<std::string> calculated_formula;
  std::optional<std::string> totals_label;
  std::optional<std::string> totals_function;  // absent differs from "none"
  friend bool operator==(const TableColumnRecord&, const TableColumnRecord&) = default;
};

struct TableArea {
  std::uint32_t first_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;
  friend bool operator==(const TableArea&, const TableArea&) = default;
};

struct TableRecord {
  std::string id;
  std::string name;
  std::string display_name;
  std::string sheet_id;  // the sheet's identity text
  std::vector<TableColumnRecord> columns;
  std::string style;
  TableArea range;
  bool has_header_row = true;
  bool has_totals_row = false;
  bool banded_rows = true;
  bool banded_columns = false;
  bool emphasize_first_column = false;
  bool emphasize_last_column = false;
  bool show_filter_buttons = true;
};

// The record a snapshot's table definition stands for (ordered corners,
// numbered columns, the default style and flags).
TableRecord table_record_from_def(const TableDef& def);
// The record of a table as its document map holds it; a totals function by
// its stored name.
TableRecord table_record_from_stored(const model::StoredTable& stored);
// The record as the document stores it and as the table queries answer it.
model::StoredTable stored_table_from_record(const TableRecord& record);
model::TableInfo table_info_from_record(const TableRecord& record);
// The definition structured references read, derived from a record; an
// unreadable sheet text gives the nil sheet.
TableDef table_def_from_record(const TableRecord& record);

// Table names compare with ASCII letters folded; pivots by name and sheet text.
void upsert_eval_table(CellMirror& mirror, TableRecord record);
void remove_eval_table(CellMirror& mirror, std::string_view name);
void upsert_pivot_registration(CellMirror& mirror, PivotTableDef pivot);

}  // namespace mirror
