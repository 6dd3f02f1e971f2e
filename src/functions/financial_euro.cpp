// EUROCONVERT: the fixed conversion rates of the euro's national currencies,
// triangulated through the euro with the conversion's rounding rules.
#include <cmath>
#include <string>

#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/financial.h"

namespace functions::internal {
namespace {

struct Currency {
  std::string_view code;
  double units_per_euro;
  int decimals;
};

constexpr Currency kCurrencies[] = {
    {"EUR", 1, 2},          {"ATS", 13.7603, 2},  {"BEF", 40.3399, 2},  {"DEM", 1.95583, 2},
    {"ESP", 166.386, 0},    {"FIM", 5.94573, 2},  {"FRF", 6.55957, 2},  {"GRD", 340.75, 0},
    {"IEP", 0.787564, 2},   {"ITL", 1936.27, 0},  {"LUF", 40.3399, 2},  {"NLG", 2.20371, 2},
    {"PTE", 200.482, 0},    {"SIT", 239.64, 2},   {"CYP", 0.585274, 2}, {"MTL", 0.4293, 2},
    {"SKK", 30.126, 2},     {"EEK", 15.6466, 2},  {"LVL", 0.702804, 2}, {"LTL", 3.4528, 2},
};

const Currency* find_currency(std::string_view code) {
  for (const Currency& c : kCurrencies)
    if (c.code == code) return &c;
  return nullptr;
}

double pow10_int(int n) {
  double s = 1;
  for (int i = 0; i < n; ++i) s *= 10;
  return s;
}

double round_to(double x, int decimals) {
  const double scale = pow10_int(decimals);
  return std::round(x * scale) / scale;
}

// A currency argument: its upper-cased text, or the error value to return.
std::expected<std::string, CellValue> currency_code(const CellValue& v, const char* what) {
  if (v.is_error()) return std::unexpected(CellValue::error(v.error_kind()));
  if (!v.is_text()) return std::unexpected(fail(CellErrorKind::Value, "EUROCONVERT: {} must be text", what));
  return base::to_upper(v.text_view());
}

}  // namespace

CellValue fn_euroconvert(Args args) {
  if (args[0].is_error()) return args[0];
  auto amount = required_number_arg(args, 0);
  if (!amount) return CellValue::error(amount.error());
  auto source_code = currency_code(args[1], "source_currency");
  if (!source_code) return source_code.error();
  auto target_code = currency_code(args[2], "target_currency");
  if (!target_code) return target_code.error();
  const Currency* source = find_currency(*source_code);
  if (!source) return fail(CellErrorKind::Value, "EUROCONVERT: unknown source currency '{}'", *source_code);
  const Currency* target = find_currency(*target_code);
  if (!target) return fail(CellErrorKind::Value, "EUROCONVERT: unknown target currency '{}'", *target_code);
  bool full_precision = false;
  if (args.size() > 3) {
    const CellValue& flag = args[3];
    if (flag.is_error()) return CellValue::error(flag.error_kind());
    if (flag.is_boolean()) full_precision = flag.as_boolean();
    else if (flag.is_number()) full_precision = flag.as_number() != 0;
  }
  std::int32_t precision = 3;
  if (args.size() > 4) {
    auto p = required_number_arg(args, 4);
    if (!p) return CellValue::error(p.error());
    precision = truncate_int(std::floor(*p));
  }
  if (precision < 0 || precision > 15)
    return fail(CellErrorKind::Num, "EUROCONVERT: precision must be 0..15, got {}", precision);
  if (source == target) return number_result(*amount);
  double euros = *amount;
  if (source->code != "EUR") {
    euros = *amount / source->units_per_euro;
    if (!full_precision) euros = round_to(euros, precision);
  }
  double result = target->code == "EUR" ? euros : euros * target->units_per_euro;
  if (!full_precision) result = round_to(result, target->decimals);
  return number_result(result);
}

}  // namespace functions::internal
