// Conversion of parsed formulas to identity form, and the two formula flags
// stored with it.
#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "formula/ast.h"
#include "formula/identity.h"
#include "formula/parse_error.h"

namespace formula {

struct FormulaFlags {
  bool is_dynamic_array = false;
  bool is_volatile = false;
};

// Parses without a resolver and binds every reference through `binder`.
// Conversion errors come back with position 0 and end 0.
std::expected<IdentityFormula, ParseError> parse_to_identity_formula(std::string_view text, IdentityBinder& binder);

// Appends the node's template text to `out` and its references to `refs`,
// `sheet` standing for references without a sheet of their own.
std::expected<void, ParseErrorKind> write_identity_template(const ASTNode& node, IdentityBinder& binder, SheetId sheet,
                                                            std::vector<IdentityRef>& refs, std::string& out);

// Whether the formula calls a dynamic-array function or a volatile one.
FormulaFlags formula_flags(const ASTNode& node);

}  // namespace formula
