// The table operations: a table lives as a record in the evaluator's two
// table lists and as an entry of the document's "tables" map. Each change
// writes the entry and the formulas it rewrites in one "user" transaction
// (one undo step), then brings the lists in step, registers the rewritten
// formulas again and recalculates them.
//
//   auto done = storage::create_table(engine, {sheet, "Sales", 1, 1, 4, 3, {}, true});
//   auto gone = storage::delete_table(engine, "sales");   // SUM(Sales[Amount]) reads SUM(#REF!)
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "mirror/table_records.h"
#include "model/table_info.h"
#include "json/cursor.h"
#include "json/error.h"
#include "storage/mutation_executor.h"
#include "storage/mutation_result.h"
#include "storage/sheet_copy_step.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// The first table of the engine's list whose name equals `name` with ASCII
// letters folded; null when none does.
const mirror::TableRecord* find_table(const StorageEngine& engine, std::string_view name);
// "Table not found: <name>", the name as the caller wrote it.
values::ComputeError table_not_found(std::string_view name);

struct CreateTable {
  base::SheetId sheet;
  std::string name;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  std::vector<std::string> columns;  // empty: names from the header row or Column<n>
  bool has_headers = false;
};
std::expected<MutationResult, values::ComputeError> create_table(StorageEngine& engine, const CreateTable& request);

// References to the table become #REF!.
std::expected<MutationResult, values::ComputeError> delete_table(StorageEngine& engine, std::string_view name);
// References to the table become the cell ranges they read; the report says
// the table was removed and counts the formulas rewritten.
std::expected<MutationResult, values::ComputeError> convert_table_to_range(StorageEngine& engine,
                                                                           std::string_view name);
std::expected<MutationResult, values::ComputeError> rename_table(StorageEngine& engine, std::string_view old_name,
                                                                 std::string_view new_name);
std::expected<MutationResult, values::ComputeError> resize_table(StorageEngine& engine, std::string_view name,
                                                                 std::uint32_t start_row, std::uint32_t start_col,
                                                                 std::uint32_t end_row, std::uint32_t end_col);

// ---- Columns, data rows, options and style ----

// A column named as given at `position` (past the end: appended), the area
// one sheet column wider. Its id is one above the largest the table holds.
std::expected<MutationResult, values::ComputeError> add_table_column(StorageEngine& engine, std::string_view table,
                                                                     std::string column_name, std::uint32_t position);
// The column at `column_index` goes, the area one sheet column narrower
// (never below one column); references to the column become #REF!.
std::expected<MutationResult, values::ComputeError> remove_table_column(StorageEngine& engine, std::string_view table,
                                                                        std::uint32_t column_index);
// References to the column follow its new name (none when the name is empty).
std::expected<MutationResult, values::ComputeError> rename_table_column(StorageEngine& engine, std::string_view table,
                                                                        std::uint32_t column_index,
                                                                        std::string_view new_name);

// Reports only: the sheet row a new data row goes to ({"insertRow",
// "needsRangeExpand"}), or the sheet row of the data row to remove. The
// table and the sheet stay as they are.
std::expected<MutationResult, values::ComputeError> add_table_data_row(const StorageEngine& engine,
                                                                       std::string_view table,
                                                                       std::optional<std::uint32_t> relative_row);
std::expected<MutationResult, values::ComputeError> remove_table_data_row(const StorageEngine& engine,
                                                                          std::string_view table,
                                                                          std::uint32_t relative_row);

// The header row switched: the first row of the area turns data or header.
std::expected<MutationResult, values::ComputeError> toggle_header_row(StorageEngine& engine, std::string_view table);
// The totals row switched: the area gains or loses its bottom row.
std::expected<MutationResult, values::ComputeError> toggle_totals_row(StorageEngine& engine, std::string_view table);

// The display flags a caller names: bandedRows, bandedColumns,
// emphasizeFirstColumn, emphasizeLastColumn, showFilterButtons.
using TableFlag = bool mirror::TableRecord::*;
std::optional<TableFlag> table_flag_named(std::string_view option);
// The look of a table changed (a flag inverted or set, or its style name);
// the answer is the patch that redraws the table's area.
std::expected<std::vector<std::uint8_t>, values::ComputeError> toggle_table_flag(StorageEngine& engine,
                                                                                 std::string_view table,
                                                                                 TableFlag flag);
// "Unknown table option: <option>" for a name outside the list.
std::expected<std::vector<std::uint8_t>, values::ComputeError> set_table_flag(StorageEngine& engine,
                                                                              std::string_view table,
                                                                              std::string_view option, bool value);
std::expected<std::vector<std::uint8_t>, values::ComputeError> set_table_style(StorageEngine& engine,
                                                                               std::string_view table,
                                                                               std::string style_name);

// The queries answer from the engine's table list alone; a table is on a
// sheet when its sheet text is the sheet's 32-digit form.
std::optional<model::TableInfo> table_at_cell(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col);
std::optional<model::TableInfo> table_by_name(const StorageEngine& engine, std::string_view name);
std::vector<model::TableInfo> table_infos_in_sheet(const StorageEngine& engine, base::SheetId sheet);
std::optional<model::HitRegion> table_hit_region(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                 std::uint32_t col);
// Every table with its sheet, sheets in tab order, tables of one sheet in list order.
std::vector<model::SheetTableInfo> all_tables_in_workbook(const StorageEngine& engine);

// The table's entry written again under its name, in the open transaction;
// entries another spelling of the name (or `previous_name`) held go, what
// only an imported entry carries stays.
void store_table_record(StorageEngine& engine, crdt::Txn& txn, const mirror::TableRecord& record,
                        std::optional<std::string_view> previous_name = std::nullopt);
// The style and the four stripe and column flags written into the table's
// entry (the whole entry when it has none); keys an imported entry alone
// carries stay. "Table not found: <name>" when the list lacks the table.
std::expected<void, values::ComputeError> update_table_options(StorageEngine& engine, crdt::Txn& txn,
                                                               std::string_view name);
// Formulas inside the rectangle with a this-row reference, and formulas that
// name the table anywhere, registered again and recalculated.
scheduler::RecalcOutcome reregister_this_row_formulas(StorageEngine& engine, const mirror::TableRecord& table);
// The viewport patch that redraws every cell with an identity inside the
// table's area; empty bytes when there is none (or no such table).
std::vector<std::uint8_t> table_area_patch(StorageEngine& engine, std::string_view name);

// ---- Calculated columns and automatic expansion ----

// [[column offset, formula text], ...], offsets from the table's first column.
struct ColumnFormulaList {
  std::vector<std::pair<std::uint32_t, std::string>> items;
};
std::expected<ColumnFormulaList, json::Error> read_argument_record(std::type_identity<ColumnFormulaList>, json::Cursor& c);

// The text written as typed input into every data row of the column at
// `column_index` (past the table's columns too): one edit, one undo step.
MutationOutput set_calculated_column_formula(StorageEngine& engine, std::string_view table, std::uint32_t column_index,
                                             const std::string& formula);
// Each text written into `row` at its column offset, in order, as one edit.
MutationOutput apply_calculated_formulas_to_row(StorageEngine& engine, std::string_view table, std::uint32_t row,
                                                const ColumnFormulaList& formulas);
// The table whose name is exactly `name`; "Table not found: <name>" else.
std::expected<const mirror::TableRecord*, values::ComputeError> find_table_exactly(const StorageEngine& engine,
                                                                                   std::string_view name);
// The table named exactly so on the sheet; "Table not found: <name> in sheet" else.
std::expected<const mirror::TableRecord*, values::ComputeError> find_table_in_sheet(const StorageEngine& engine,
                                                                                    base::SheetId sheet,
                                                                                    std::string_view name);

// After a peer's, an undo's or a redo's table change: every formula that
// may hold a structured reference registered again from its stored text, so
// this-row references bind to the tables as they now stand. The caller
// rebuilds the graph and recalculates.
void reregister_structured_formulas(StorageEngine& engine);

// The whole records of the tables the document stores as maps (a snapshot
// table carries only its name, sheet, bounds, columns and two flags).
void load_table_records(StorageEngine& engine);

// The sheet copy's part: each table of `source` again on `target` under a
// name no table holds, and the copy's formulas naming it follow the new name.
void copy_sheet_tables(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                       const CopiedCellIds& copied_cells);

}  // namespace storage
