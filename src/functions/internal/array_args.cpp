#include "functions/internal/array_args.h"

#include <cmath>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/registry.h"

namespace functions::internal {

std::expected<CellValue, CellErrorKind> arg_to_cell_array(const CellValue& arg) {
  if (arg.is_array()) return arg;
  if (arg.is_error()) return std::unexpected(arg.error_kind());
  return CellValue::array({arg}, 1);
}

CellValue array_result(std::vector<CellValue> cells, std::size_t cols) {
  if (cells.empty()) return CellValue::from_cell_array(CellArray());
  return CellValue::array(std::move(cells), static_cast<std::uint32_t>(cols));
}

CellValue too_many_cells(std::string_view name) {
  return fail(CellErrorKind::Calc, "{}: array result exceeds {} cells", name, kMaxArrayCells);
}

bool exceeds_cell_cap(std::uint64_t rows, std::uint64_t cols) {
  if (rows == 0 || cols == 0) return false;
  return rows > kMaxArrayCells || cols > kMaxArrayCells || rows * cols > kMaxArrayCells;
}

std::expected<double, CellValue> number_arg(const CellValue& v) {
  auto x = values::coerce_to_number(v);
  if (!x) return std::unexpected(CellValue::error(x.error()));
  // The shared conversion reads "nan" and "inf"; a text counts here only as a
  // finite number.
  if (v.is_text() && !std::isfinite(*x)) return std::unexpected(CellValue::error(CellErrorKind::Value));
  return *x;
}

std::expected<std::optional<double>, CellValue> optional_count_arg(const CellValue& v) {
  if (v.is_null()) return std::optional<double>();
  auto x = number_arg(v);
  if (!x) return std::unexpected(x.error());
  return std::optional<double>(*x);
}

std::int32_t trunc_i32(double x) { return base::saturating_cast<std::int32_t>(x); }

std::expected<bool, CellValue> flag_arg(const CellValue& v) {
  if (v.is_error()) return std::unexpected(CellValue::error(v.error_kind()));
  if (v.is_boolean()) return v.as_boolean();
  if (v.is_number()) return v.as_number() != 0.0;
  return false;
}

}  // namespace functions::internal
