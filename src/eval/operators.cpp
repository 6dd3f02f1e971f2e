#include "eval/operators.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "functions/numeric.h"
#include "values/coerce.h"
#include "values/compare.h"
#include "values/limits.h"

namespace eval {

namespace {

using values::CellErrorKind;

CellValue error_kind_of(const CellValue& v) { return CellValue::error(v.error_kind()); }

// The shared cap on broadcast results (ruling: heavy kernels answer #CALC!).
constexpr std::uint64_t kMaxCells = 2'000'000;

CellValue power(double a, double b) {
  if (a == 0) {
    if (b == 0) return CellValue::error(CellErrorKind::Num);
    if (b < 0) return CellValue::error(CellErrorKind::Div0);
    return CellValue::number(0);
  }
  if (a < 0 && std::isfinite(b) && b != std::trunc(b)) {
    if (auto r = functions::odd_root_power(a, b)) return finish_number(*r);
    return CellValue::error(CellErrorKind::Num);
  }
  if (a == 1) return CellValue::number(1);
  if (!std::isfinite(b) || std::fabs(b) > 9007199254740992.0) {
    if (a <= 0) return CellValue::error(CellErrorKind::Num);
    if (b < 0) return CellValue::number(0);
    return CellValue::error(CellErrorKind::Num);
  }
  if (std::fabs(a) < std::numeric_limits<double>::min() && b < 0) return CellValue::error(CellErrorKind::Div0);
  if (a == -1) return CellValue::number(std::fmod(b, 2.0) == 0 ? 1 : -1);
  const double p = std::pow(a, b);
  if (std::isfinite(p)) return finish_number(p);
  if (a > 0 && a < 1 && b < 0 && std::isinf(p)) return CellValue::error(CellErrorKind::Div0);
  return CellValue::error(CellErrorKind::Num);
}

CellValue arithmetic(BinaryOperator op, const CellValue& left, const CellValue& right) {
  auto a = values::coerce_to_number(left);
  if (!a) return CellValue::error(a.error());
  auto b = values::coerce_to_number(right);
  if (!b) return CellValue::error(b.error());
  switch (op) {
    case BinaryOperator::Add:
      return finish_number(*a + *b);
    case BinaryOperator::Sub: {
      const double d = *a - *b;
      if (d != 0 && nearly_equal(*a, *b)) return CellValue::number(0);
      return finish_number(d);
    }
    case BinaryOperator::Mul:
      return finish_number(*a * *b);
    case BinaryOperator::Div:
      if (*b == 0) return CellValue::error(CellErrorKind::Div0);
      return finish_number(*a / *b);
    default:
      return power(*a, *b);
  }
}

CellValue concat(const CellValue& left, const CellValue& right) {
  auto l = left.to_text();
  if (!l) return CellValue::error(l.error());
  auto r = right.to_text();
  if (!r) return CellValue::error(r.error());
  // Bytes bound characters from above: count characters only past the limit.
  const std::size_t bytes = l->view().size() + r->view().size();
  if (bytes > values::kMaxResultTextChars &&
      base::count_code_points(l->view()) + base::count_code_points(r->view()) > values::kMaxResultTextChars)
    return CellValue::error(CellErrorKind::Value,
                            fmt::format("&: result exceeds {} character limit", values::kMaxResultTextChars));
  std::string out;
  out.reserve(bytes);
  out.append(l->view());
  out.append(r->view());
  return CellValue::text(out);
}

CellValue scalar_binary(BinaryOperator op, const CellValue& left, const CellValue& right) {
  switch (op) {
    case BinaryOperator::Add:
    case BinaryOperator::Sub:
    case BinaryOperator::Mul:
    case BinaryOperator::Div:
    case BinaryOperator::Pow:
      return arithmetic(op, left, right);
    case BinaryOperator::Concat:
      return concat(left, right);
    case BinaryOperator::Intersect:
      if (left.is_error()) return error_kind_of(left);
      if (right.is_error()) return error_kind_of(right);
      return CellValue::error(CellErrorKind::Null);
    default:
      break;
  }
  if (left.is_error()) return error_kind_of(left);
  if (right.is_error()) return error_kind_of(right);
  const int c = values::compare_for_equality(left, right);
  switch (op) {
    case BinaryOperator::Eq: return CellValue::boolean(c == 0);
    case BinaryOperator::Neq: return CellValue::boolean(c != 0);
    case BinaryOperator::Lt: return CellValue::boolean(c < 0);
    case BinaryOperator::Gt: return CellValue::boolean(c > 0);
    case BinaryOperator::Lte: return CellValue::boolean(c <= 0);
    default: return CellValue::boolean(c >= 0);
  }
}

CellValue array_binary(BinaryOperator op, const CellArray& l, const CellArray& r) {
  const std::uint32_t lr = l.rows(), lc = l.cols(), rr = r.rows(), rc = r.cols();
  const bool rows_fit = lr == rr || lr == 1 || rr == 1;
  const bool cols_fit = lc == rc || lc == 1 || rc == 1;
  if (!rows_fit || !cols_fit) return CellValue::error(CellErrorKind::Value);
  const std::uint32_t rows = std::max(lr, rr), cols = std::max(lc, rc);
  if (std::uint64_t{rows} * cols > kMaxCells) return CellValue::error(CellErrorKind::Calc);
  static const CellValue kNa = CellValue::error(CellErrorKind::Na);
  auto at = [](const CellArray& a, std::uint32_t i, std::uint32_t j) -> const CellValue& {
    const std::uint32_t ri = a.rows() == 1 ? 0 : i, cj = a.cols() == 1 ? 0 : j;
    if (ri >= a.rows() || cj >= a.cols()) return kNa;
    return a.at(ri, cj);
  };
  std::vector<CellValue> out;
  out.reserve(std::size_t{rows} * cols);
  values::TextBudget texts;
  for (std::uint32_t i = 0; i < rows; ++i)
    for (std::uint32_t j = 0; j < cols; ++j) {
      out.push_back(apply_binary_operator(op, at(l, i, j), at(r, i, j)));
      if (op == BinaryOperator::Concat && !texts.take(out.back())) return CellValue::error(CellErrorKind::Calc);
    }
  return CellValue::array(std::move(out), cols);
}

}  // namespace

CellValue finish_number(double x) {
  if (!std::isfinite(x)) return CellValue::error(CellErrorKind::Num);
  return CellValue::number(x == 0 ? 0.0 : x);
}

bool nearly_equal(double a, double b) {
  if (a == 0 || b == 0 || !std::isfinite(a) || !std::isfinite(b)) return false;
  // Rounding to 15 digits moves a value by under 1e-14 of itself, so numbers
  // this far apart can never meet either test; skips the logarithms.
  if (std::fabs(a - b) > 1e-12 * std::max(std::fabs(a), std::fabs(b))) return false;
  const double ra = values::round_to_15_significant(a);
  const double rb = values::round_to_15_significant(b);
  if (ra == rb) return true;
  return std::fabs(ra - rb) < std::max(std::fabs(ra), std::fabs(rb)) * 1e-13;
}

CellValue broadcast_with_scalar(BinaryOperator op, const CellArray& array, const CellValue& scalar,
                                bool array_is_left) {
  std::vector<CellValue> out;
  out.reserve(array.size());
  values::TextBudget texts;
  for (const CellValue& e : array.data()) {
    out.push_back(array_is_left ? apply_binary_operator(op, e, scalar) : apply_binary_operator(op, scalar, e));
    if (op == BinaryOperator::Concat && !texts.take(out.back())) return CellValue::error(CellErrorKind::Calc);
  }
  return CellValue::array(std::move(out), array.cols());
}

CellValue wrap_array(CellArray array) { return CellValue::from_cell_array(std::move(array)); }

CellValue apply_binary_operator(BinaryOperator op, const CellValue& left, const CellValue& right) {
  const bool la = left.is_array(), ra = right.is_array();
  if (la && ra) return array_binary(op, left.as_array(), right.as_array());
  if (la || ra) {
    return broadcast_with_scalar(op, la ? left.as_array() : right.as_array(), la ? right : left, la);
  }
  return scalar_binary(op, left, right);
}

CellValue apply_unary_operator(UnaryOperator op, const CellValue& v) {
  if (v.is_error()) return error_kind_of(v);
  if (v.is_array()) {
    const CellArray& a = v.as_array();
    std::vector<CellValue> out;
    out.reserve(a.size());
    for (const CellValue& e : a.data()) out.push_back(apply_unary_operator(op, e));
    return CellValue::array(std::move(out), a.cols());
  }
  auto n = values::coerce_to_number(v);
  switch (op) {
    case UnaryOperator::Plus:
      if (v.is_text() && !n) return v;
      return finish_number(*n);
    case UnaryOperator::Minus:
      if (!n) return CellValue::error(n.error());
      return finish_number(-*n);
    case UnaryOperator::Percent:
      if (!n) return CellValue::error(n.error());
      return finish_number(*n / 100);
  }
  return CellValue::error(CellErrorKind::Value);
}

}  // namespace eval
