// The schema checks that follow an edit: each changed cell against its
// column's schema, then, for the columns whose schema has a formula
// constraint, the other filled cells of those columns on the touched sheets.
// The outcome replaces the edit's validation annotations.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/schema_records.h"
#include "scheduler/recalc_result.h"
#include "values/cell_value.h"

namespace storage {

struct StorageEngine;

struct ColumnSchemaKey {
  base::SheetId sheet;
  std::uint32_t col = 0;
  friend auto operator<=>(const ColumnSchemaKey&, const ColumnSchemaKey&) = default;
};
// Ordered by sheet identity, then column: every replica re-checks the
// formula-constrained columns in the same order.
using ColumnSchemaStore = std::map<ColumnSchemaKey, model::ColumnSchema>;

struct CellSchemaCheck {
  std::vector<scheduler::ValidationIssue> errors;
  model::SchemaValueType actual_type = model::SchemaValueType::Null;
};

// The changed cells' annotations in their order, then those of the re-checked
// cells. Cells the mirror does not know, cells in columns without a schema
// and empty cells give none.
std::vector<scheduler::ValidationAnnotation> build_validation_annotations(const StorageEngine& engine,
                                                                          std::span<const base::CellId> cells,
                                                                          const ColumnSchemaStore& store);

// The value's check against the schema, and the schema's formula constraint
// evaluated with the cell as the current cell.
CellSchemaCheck validate_cell_against_schema(const StorageEngine& engine, const values::CellValue& value,
                                             const model::ColumnSchema& schema, base::CellId cell,
                                             base::SheetId sheet);

scheduler::ValidationAnnotation make_validation_annotation(base::CellId cell, base::SheetId sheet, std::uint32_t row,
                                                           std::uint32_t col,
                                                           std::span<const scheduler::ValidationIssue> errors,
                                                           model::SchemaValueType expected,
                                                           model::SchemaValueType actual);

}  // namespace storage
