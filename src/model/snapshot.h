// The records a host hands over to build an engine (WorkbookSnapshot) or to
// add a sheet (SheetSnapshot), with the named ranges, tables, pivot tables
// and what-if data-table regions that come with them.
//
//   auto snap = json::read_argument_as<model::WorkbookSnapshot>(text);  // host message on failure
//   if (auto ok = model::check_snapshot(*snap); !ok) ...               // InvalidInput / UuidParse
//
// Reading keeps sheet and cell ids as given (IdText: a text that is no UUID
// is refused by their consumers, not by the reader);
// `check_snapshot` is the one place that bounds counts and positions and
// refuses duplicates before anything is written.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/id.h"
#include "formula/identity.h"
#include "json/spec_fwd.h"
#include "model/boxed.h"
#include "model/settings_records.h"
#include "model/id_json.h"
#include "model/identity_formula_json.h"
#include "values/cell_value.h"
#include "values/cell_value_json.h"
#include "values/compute_error.h"

namespace model {

// Grid limits of every sheet: counts at most, 0-based positions below.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxCols = 16'384;

// Texts are shared strings and ids held parsed: a snapshot may carry
// millions of cells, read into one vector.
struct CellData {
  IdText cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  values::CellValue value;  // null reads as the empty value, but the key is required
  std::optional<base::SharedStr> formula;
  Boxed<formula::IdentityFormula> identity_formula;
  std::optional<base::SharedStr> array_ref;
};

struct SheetSnapshot {
  IdText id;
  std::string name;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  std::vector<CellData> cells;
};

struct TableDef {
  std::string name;
  base::SheetId sheet;  // parsed while reading
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  std::vector<std::string> columns;
  bool has_headers = false;
  bool has_totals = false;
  friend bool operator==(const TableDef&, const TableDef&) = default;
};

struct DataTableRegionDef {
  std::string sheet;  // as given; resolved by the engine's construction
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  std::optional<std::string> row_input_ref;
  std::optional<std::string> col_input_ref;
};

// Where a defined name is visible: one sheet, or the whole workbook.
struct WorkbookScope {};
struct NamedRangeScope : std::variant<base::SheetId, WorkbookScope> {
  using variant::variant;
};

struct NamedRangeDef {
  std::string name;
  NamedRangeScope scope;
  formula::IdentityFormula refers_to;
  std::optional<std::string> raw_expression;
};

struct PivotTableDef {
  std::string name;
  std::string sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  std::uint32_t first_data_row = 0;
  std::uint32_t first_data_col = 0;
  std::vector<std::string> data_field_names;
  std::vector<std::string> cache_field_names;
  std::vector<std::uint32_t> row_field_indices;
  std::vector<std::uint32_t> col_field_indices;
  bool data_on_rows = false;
};

struct WorkbookSnapshot {
  std::vector<SheetSnapshot> sheets;
  std::vector<NamedRangeDef> named_ranges;
  std::vector<TableDef> tables;
  std::vector<PivotTableDef> pivot_tables;
  std::vector<DataTableRegionDef> data_table_regions;
  bool iterative_calc = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  std::optional<CalculationSettings> calculation_settings;
};

// Bounds and uniqueness before anything is written: sheet counts within the
// grid limits, every cell inside its sheet's rows x cols, no two sheets or
// cells with one id (ids compared as parsed UUIDs, across the snapshot), no
// two cells at one position; table, pivot and data-table positions within
// the limits. InvalidInput names the fault (of duplicate cell ids, the
// smallest); an id that is no UUID gives the UUID-parse error.
std::expected<void, values::ComputeError> check_snapshot(const WorkbookSnapshot& snapshot);
// The same rules for one sheet on its own (a sheet added to a running engine).
std::expected<void, values::ComputeError> check_sheet_snapshot(const SheetSnapshot& sheet);

const json::RecordSpec<CellData>& json_spec(json::Tag<CellData>);
const json::RecordSpec<SheetSnapshot>& json_spec(json::Tag<SheetSnapshot>);
const json::RecordSpec<TableDef>& json_spec(json::Tag<TableDef>);
const json::RecordSpec<DataTableRegionDef>& json_spec(json::Tag<DataTableRegionDef>);
const json::UnionSpec<NamedRangeScope>& json_spec(json::Tag<NamedRangeScope>);
const json::RecordSpec<NamedRangeDef>& json_spec(json::Tag<NamedRangeDef>);
const json::RecordSpec<PivotTableDef>& json_spec(json::Tag<PivotTableDef>);
const json::RecordSpec<WorkbookSnapshot>& json_spec(json::Tag<WorkbookSnapshot>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::TableDef);
ZUV_JSON_EXTERN_CODEC(std::vector<model::DataTableRegionDef>);
ZUV_JSON_EXTERN_CODEC(model::WorkbookSnapshot);
ZUV_JSON_EXTERN_CODEC(model::SheetSnapshot);
