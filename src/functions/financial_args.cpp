// How the financial functions read their arguments as numbers.
#include <cmath>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "values/coerce.h"

namespace functions::internal {

std::expected<double, CellErrorKind> required_number_arg(Args args, std::size_t index) {
  const CellValue& v = args[index];
  auto n = values::coerce_to_number(v);
  // The shared reader also accepts spelled infinities and NaN in text; a
  // financial argument takes only finite numbers from text.
  if (n && v.is_text() && !std::isfinite(*n)) return std::unexpected(CellErrorKind::Value);
  return n;
}

std::expected<double, CellErrorKind> optional_number_arg(Args args, std::size_t index, double fallback) {
  if (index >= args.size() || args[index].is_null()) return fallback;
  return required_number_arg(args, index);
}

std::optional<CellValue> read_number_args(Args args, std::span<const NumArg> kinds, std::span<double> out) {
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    auto n = kinds[i].optional ? optional_number_arg(args, i, kinds[i].fallback) : required_number_arg(args, i);
    if (!n) return CellValue::error(n.error());
    out[i] = *n;
  }
  return std::nullopt;
}

std::int32_t truncate_int(double x) { return base::saturating_cast<std::int32_t>(x); }

std::optional<CellValue> check_payment_type(std::string_view name, double truncated_type) {
  if (truncated_type == 0 || truncated_type == 1) return std::nullopt;
  return fail(CellErrorKind::Num, "{}: type must be 0 or 1, got {}", name, plain_number_text(truncated_type));
}

}  // namespace functions::internal
