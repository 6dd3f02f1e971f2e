// SUMPRODUCT as the evaluator computes it, with its argument conversions:
// a product of factors and an IF call as the single argument are summed
// without building the product or the IF result array.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "eval/evaluator.h"

namespace eval {

struct NumericMatrix {
  std::vector<double> values;  // row-major
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

using ElementNumber = std::expected<double, CellErrorKind> (*)(const CellValue&);

// Rows of 0/1 bytes: a Number is 1 unless it equals 0, a Boolean its truth,
// an empty element 0; a Text, Error or nested array makes it none. An array
// without a full row gives no rows; a single value one row of one byte.
std::optional<std::vector<std::vector<std::uint8_t>>> value_as_mask(const CellValue& v);
inline std::optional<std::vector<std::vector<std::uint8_t>>> condition_mask(const CellValue& v) {
  return value_as_mask(v);
}

// A Number itself, a Boolean 1 or 0, a Text and an empty value 0, an Error
// its kind, an Array #VALUE!.
std::expected<double, CellErrorKind> value_as_number(const CellValue& v);
inline std::expected<double, CellErrorKind> sumproduct_element_number(const CellValue& v) {
  return value_as_number(v);
}

// The value's numbers through `convert`; the first failing element's kind.
std::expected<NumericMatrix, CellErrorKind> value_to_numeric_matrix(const CellValue& v, ElementNumber convert);

// The factors of a multiplication tree, left to right, parentheses looked through.
void collect_product_factors(const ASTNode& node, std::vector<const ASTNode*>& out);

// Shape check, element-wise products, compensated sum. More products than a
// range read may materialise is #CALC!.
CellValue sum_of_products(std::span<const NumericMatrix> matrices);

ValueResult eval_sumproduct(Evaluator& ev, const NodeList& args);

}  // namespace eval
