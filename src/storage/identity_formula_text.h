// A1 formula text to identity form, bound through the engine's mirror: the
// storage side of turning a typed formula into one that survives row and
// column moves.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/id.h"
#include "formula/identity.h"

namespace storage {

struct StorageEngine;

struct FormulaParseFailure {
  std::string message;  // the parse error's display text
  std::uint32_t position = 0;
};

// The text (a leading "=" optional) parsed on `sheet`; a reference to an
// empty place gets an identity recorded in the grid and the document. A
// sheet the workbook lacks, or a reference that cannot be bound, fails like
// a parse error (position 0).
std::expected<formula::IdentityFormula, FormulaParseFailure> to_identity_formula(StorageEngine& e, base::SheetId sheet,
                                                                                 std::string_view text);

}  // namespace storage
