// A structure change the host has decided: rows or columns inserted (with the
// ids they get) or deleted (with the cells they remove), or cells moved.
// Given as {"InsertRows": {...}} or {"InsertRows": [at, count, ids]}.
#pragma once
#include <cstdint>
#include <expected>
#include <tuple>
#include <variant>
#include <vector>

#include "base/id.h"
#include "json/spec_fwd.h"
#include "model/id_json.h"
#include "values/compute_error.h"

namespace model {

struct InsertRows {
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  std::vector<base::RowId> new_row_ids;
};
struct DeleteRows {
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  std::vector<base::CellId> deleted_cell_ids;
};
struct InsertCols {
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  std::vector<base::ColId> new_col_ids;
};
struct DeleteCols {
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  std::vector<base::CellId> deleted_cell_ids;
};
// A moved cell and its new row and column, given as a three-element array.
using PositionUpdate = std::tuple<base::CellId, std::uint32_t, std::uint32_t>;
struct RemapPositions {
  std::vector<PositionUpdate> updates;
};

struct StructureChange : std::variant<InsertRows, DeleteRows, InsertCols, DeleteCols, RemapPositions> {
  using variant::variant;
};

// Positions and counts within the grid limits (an insertion may start just
// past the last row or column); the sheet's own size is the job's to check.
std::expected<void, values::ComputeError> check_structure_change(const StructureChange& change);

const json::RecordSpec<InsertRows>& json_spec(json::Tag<InsertRows>);
const json::RecordSpec<DeleteRows>& json_spec(json::Tag<DeleteRows>);
const json::RecordSpec<InsertCols>& json_spec(json::Tag<InsertCols>);
const json::RecordSpec<DeleteCols>& json_spec(json::Tag<DeleteCols>);
const json::RecordSpec<RemapPositions>& json_spec(json::Tag<RemapPositions>);
const json::UnionSpec<StructureChange>& json_spec(json::Tag<StructureChange>);

}  // namespace model
