// Table references: Sales[Amount], Sales[@Amount], Sales[[#Headers],[A]:[B]].
// Table and column names are kept as written; finding them is the evaluator's job.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"
#include "formula/parse_error.h"

namespace formula {

// Errors have kind MalformedStructuredRef and position 0.
std::expected<StructuredRef, ParseError> parse_structured_reference(std::string_view text);

// Drops enclosing apostrophes; "''", "[[" and "]]" stand for one character.
std::string unescape_column_name(std::string_view text);

// The text after "#": All, Data, Headers, Totals or This Row (ASCII case-insensitive).
std::optional<SpecialItem> parse_special_item(std::string_view text);

// The length of the bracket part starting at text[0] == '[' up to and including
// its closing "]" (apostrophes quote brackets), or none when it never closes.
std::optional<std::size_t> structured_ref_extent(std::string_view text);

}  // namespace formula
