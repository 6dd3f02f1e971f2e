#include "values/number_display.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "base/ascii.h"

namespace values {

namespace {

void trim_fraction_zeros(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string plain_number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Shortest round-trip digits come from the scientific form; they are then
  // laid out positionally with zeros filled in (1e300 is a 1 and 300 zeros,
  // not the binary value's exact expansion).
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  if (ec != std::errc()) return fmt::format("{}", x);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e_pos = sci.find('e');
  std::string out;
  std::string_view mantissa = sci.substr(0, e_pos);
  if (!mantissa.empty() && mantissa[0] == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  const int exponent = std::stoi(std::string(sci.substr(e_pos + 1)));
  // The value is 0.d1d2d3... times 10^(exponent + 1).
  const int point = exponent + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string format_number_display(double x) {
  double a = std::fabs(x);
  if (x == std::trunc(x) && a < 1e15) return fmt::format("{}", base::saturating_cast<std::int64_t>(x));
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";

  int h = base::saturating_cast<int>(std::floor(std::log10(a)));
  bool integral = x == std::trunc(x);
  if (h < -4 || (!integral && h > 14)) {
    std::string s = fmt::format("{:.14e}", a);  // d.dddddddddddddde[-]x
    std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    std::string expo = s.substr(e + 1);
    trim_fraction_zeros(mant);
    // fmt writes "e-07" / "e+15"; the display has no "+" and no leading zeros.
    bool neg_exp = !expo.empty() && expo[0] == '-';
    std::size_t i = (!expo.empty() && (expo[0] == '-' || expo[0] == '+')) ? 1 : 0;
    while (i + 1 < expo.size() && expo[i] == '0') ++i;
    std::string out;
    if (x < 0) out.push_back('-');
    out += mant;
    out.push_back('E');
    if (neg_exp) out.push_back('-');
    out.append(expo, i);
    return out;
  }

  int p = 14 - h;
  if (p < 0) p = 0;
  std::string s = fmt::format("{:.{}f}", a, p);
  std::string out;
  out.reserve(s.size() + 1);
  int counted = 0;
  bool seen_point = false;
  for (char c : s) {
    if (c == '.') {
      seen_point = true;
      out.push_back(c);
      continue;
    }
    if (counted > 0 || c != '0') ++counted;
    if (counted >= 16) {
      if (!seen_point) out.push_back('0');
      continue;
    }
    out.push_back(c);
  }
  trim_fraction_zeros(out);
  if (x < 0 && out != "0") out.insert(out.begin(), '-');
  return out;
}

std::optional<double> parse_number_text(std::string_view text) {
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  if (!is_digit(t[0]) && t[0] != '.') {
    double v;
    if (base::ascii_iequals(t, "inf") || base::ascii_iequals(t, "infinity")) v = HUGE_VAL;
    else if (base::ascii_iequals(t, "nan")) v = std::nan("");
    else return std::nullopt;
    return negative ? -v : v;
  }
  // Validate the grammar ourselves: from_chars alone would accept a prefix.
  std::size_t i = 0, int_digits = 0, frac_digits = 0;
  std::size_t lead_nonzero = std::string::npos;  // index among mantissa digits
  std::size_t digit_index = 0;
  while (i < t.size() && is_digit(t[i])) {
    if (lead_nonzero == std::string::npos && t[i] != '0') lead_nonzero = digit_index;
    ++i, ++int_digits, ++digit_index;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) {
      if (lead_nonzero == std::string::npos && t[i] != '0') lead_nonzero = digit_index;
      ++i, ++frac_digits, ++digit_index;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::int64_t exp10 = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i >= t.size() || !is_digit(t[i])) return std::nullopt;
    while (i < t.size() && is_digit(t[i])) {
      if (exp10 < 1'000'000'000) exp10 = exp10 * 10 + (t[i] - '0');
      ++i;
    }
    if (eneg) exp10 = -exp10;
  }
  if (i != t.size()) return std::nullopt;

  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the double range: decide overflow against underflow by the
    // decimal position of the leading digit.
    if (lead_nonzero == std::string::npos) {
      v = 0;
    } else {
      std::int64_t magnitude = static_cast<std::int64_t>(int_digits) - static_cast<std::int64_t>(lead_nonzero) + exp10;
      v = magnitude > 0 ? HUGE_VAL : 0.0;
    }
  } else if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::string format_group_number(double x) {
  if (std::isfinite(x) && x == std::trunc(x) && std::abs(x) < 1e15) return std::to_string(static_cast<std::int64_t>(x));
  return plain_number_text(x);
}

}  // namespace values
