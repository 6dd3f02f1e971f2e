#include "functions/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/fault.h"

namespace functions {

double ln_gamma(double x) {
  if (x <= 0) return 0;
  if (x < 0.5) return std::log(std::numbers::pi / std::sin(std::numbers::pi * x)) - ln_gamma(1 - x);
  // Lanczos, g = 7, nine terms, summed in this fixed order.
  const double t = x - 1;
  const double a = t + 7.5;
  const double s = 676.5203681218851 / (t + 1) + 0.9999999999998099 - 1259.1392167224028 / (t + 2) +
                   771.3234287776531 / (t + 3) - 176.6150291621406 / (t + 4) + 12.507343278686905 / (t + 5) -
                   0.13857109526572012 / (t + 6) + 9.984369578019572e-06 / (t + 7) +
                   1.5056327351493116e-07 / (t + 8);
  return (t + 0.5) * std::log(a) + 0.9189385332046727 - a + std::log(s);
}

double binomial_coefficient(std::int64_t n, std::int64_t k) {
  if (k > n) return 0;
  if (k == 0 || k == n) return 1;
  const std::int64_t j = std::min(k, n - k);
  double r;
  if (n <= 20) {
    r = 1;
    for (std::int64_t c = 1; c <= j; ++c) r *= static_cast<double>(n - c + 1) / static_cast<double>(c);
  } else {
    const double nd = static_cast<double>(n), jd = static_cast<double>(j);
    // Subtracted left to right.
    r = std::exp(ln_gamma(nd + 1) - ln_gamma(jd + 1) - ln_gamma(nd - jd + 1));
  }
  return round_half_away(r);
}

std::optional<std::int64_t> parse_int_radix(std::string_view text, std::uint32_t radix) {
  ZUV_ASSERT(radix >= 2 && radix <= 36, "parse_int_radix: radix outside 2..36");
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^63 for the most negative value.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'Z') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'z') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else return std::nullopt;
    if (digit >= radix) return std::nullopt;
    if (magnitude > (kLimit - digit) / radix) return std::nullopt;
    magnitude = magnitude * radix + digit;
  }
  if (negative) {
    if (magnitude == kLimit) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude >= kLimit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace functions
