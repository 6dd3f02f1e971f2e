// The text form of a syntax tree: compact and operator-exact, without "=".
#pragma once
#include <string>

#include "formula/ast.h"

namespace formula {

std::string to_text(const ASTNode& node);
void write_text(const ASTNode& node, std::string& out);

// Numbers as formulas write them: integers below 10^15 plainly, others in the
// shortest positional text that reads back exactly; infinities as 1E+999 so
// that they read back as infinities.
void write_number(double value, std::string& out);

// A structured reference in its shortest form: Sales[Amount], [@Qty],
// Sales[[#Headers],[Amount]]; column names that need it in apostrophes.
void write_structured_ref(const StructuredRef& ref, std::string& out);

// The name unchanged when it may stand unquoted, else in apostrophes with
// apostrophes doubled.
void write_sheet_name(std::string_view name, std::string& out);

}  // namespace formula
