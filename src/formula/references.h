// The binding of references while a formula is parsed, and the sheet-name
// quoting rule shared by parsing, rendering and normalisation.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formula/ast.h"

namespace formula {

// Implemented by the cell mirror and the evaluator; called on the parsing thread.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  // Resolved when a cell exists at that place (the mirror's answer), else Positional.
  virtual CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) = 0;
  virtual std::optional<SheetId> sheet_id_by_name(std::string_view name) = 0;
  // The sheet of the formula being parsed.
  virtual std::optional<SheetId> current_sheet() = 0;
};

// A name may go unquoted only when it is non-empty, starts with an ASCII letter
// or "_" and continues with ASCII letters, digits or "_".
bool sheet_name_needs_quotes(std::string_view name);

}  // namespace formula
