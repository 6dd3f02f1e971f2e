// The test of one item against a filter's condition, and the text helpers
// behind it. Conditions never fail: operands of the wrong kind make the test
// false (true for the negated operators).
#pragma once
#include <string_view>

#include "model/name_tables.h"
#include "values/cell_value.h"

namespace pivot {

using model::PivotFilterOperator;
using values::CellValue;

// Preparation guarantees the operands an operator needs; an absent operand
// is Null.
struct ItemCondition {
  PivotFilterOperator op = PivotFilterOperator::Equals;
  CellValue value;
  CellValue value2;
};

// AboveAverage and BelowAverage depend on the whole column; the query
// applies them itself, and here they pass every item.
bool condition_matches(const CellValue& item, const ItemCondition& condition);

// A "*" or "?" not escaped by "~".
bool has_wildcards(std::string_view pattern);
// Whole text against whole pattern, characters compared exactly (callers
// lower-case both for a case-insensitive match). U+0001..U+0003 in the text
// take no part.
bool pivot_wildcard_match(std::string_view text, std::string_view pattern);

// An empty needle always occurs.
bool contains_ignore_case(std::string_view text, std::string_view needle);
bool starts_with_ignore_case(std::string_view text, std::string_view needle);
bool ends_with_ignore_case(std::string_view text, std::string_view needle);

}  // namespace pivot
