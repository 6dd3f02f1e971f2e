// Structured table references measured against a table's current bounds:
// Sales[Amount], [@Qty], Sales[[#Headers],[A]:[C]] become row spans over
// grid columns.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formula/ast.h"
#include "mirror/cell_mirror.h"
#include "model/snapshot.h"

namespace table {

struct StructuredRefSpan {
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  std::vector<std::uint32_t> columns;
  friend bool operator==(const StructuredRefSpan&, const StructuredRefSpan&) = default;
};

// None when the reference cannot be resolved (no specifier, "this row"
// without a current row, an unknown column); an empty list is a reference
// to no cells.
std::optional<std::vector<StructuredRefSpan>> resolve_structured_ref(
    std::span<const formula::StructuredRefSpecifier> specifiers, const model::TableDef& table,
    std::optional<std::uint32_t> current_row);

// The table a reference names: by name with ASCII letters folded; a reference
// without a name ([@Qty] inside a table) means the table on the formula's
// sheet that holds the formula's cell.
const model::TableDef* find_referenced_table(const mirror::CellMirror& mirror, std::string_view table_name,
                                             base::SheetId sheet, std::optional<base::GridPos> cell);

}  // namespace table
