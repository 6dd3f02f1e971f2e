// Logical functions: TRUE, FALSE, NA, the type tests ISERROR, ISNA, ISBLANK,
// ISNUMBER and ISTEXT, SWITCH and XOR.
#include <cmath>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/type_test.h"

namespace functions::internal {
namespace {

bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool switch_matches(const CellValue& expr, const CellValue& value) {
  if (expr.tag() != value.tag()) return false;
  switch (expr.tag()) {
    case values::ValueTag::Number: return std::fabs(expr.as_number() - value.as_number()) < 1e-10;
    case values::ValueTag::Text: return ascii_equal_ignore_case(expr.text_view(), value.text_view());
    case values::ValueTag::Boolean: return expr.as_boolean() == value.as_boolean();
    case values::ValueTag::Null: return true;
    default: return false;
  }
}

}  // namespace

CellValue fn_true(Args) { return CellValue::boolean(true); }
CellValue fn_false(Args) { return CellValue::boolean(false); }
CellValue fn_na(Args) { return CellValue::error(CellErrorKind::Na); }

CellValue fn_iserror(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_error(); });
}
CellValue fn_isna(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_error() && v.error_kind() == CellErrorKind::Na; });
}
CellValue fn_isblank(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_null(); });
}
CellValue fn_isnumber(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_number(); });
}
CellValue fn_istext(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_text(); });
}

CellValue fn_switch(Args args) {
  const CellValue& expr = args[0];
  if (expr.is_error()) return CellValue::error(expr.error_kind());
  const std::size_t rest = args.size() - 1;
  for (std::size_t i = 0; i < rest / 2; ++i) {
    if (switch_matches(expr, args[1 + 2 * i])) return args[2 + 2 * i];
  }
  if (rest % 2 == 1) return args.back();
  return fail(CellErrorKind::Na, "SWITCH: no matching value and no default provided");
}

CellValue fn_xor(Args args) {
  const auto values = flatten_values(args);
  for (const CellValue& v : values)
    if (v.is_error()) return CellValue::error(v.error_kind());
  bool any = false, odd = false;
  for (const CellValue& v : values) {
    if (v.is_text() || v.is_null()) continue;
    auto b = values::coerce_to_bool(v);
    if (!b) return CellValue::error(b.error(), "XOR: could not convert argument to boolean");
    any = true;
    odd ^= *b;
  }
  if (!any) return fail(CellErrorKind::Value, "XOR: no valid boolean arguments provided");
  return CellValue::boolean(odd);
}

}  // namespace functions::internal
