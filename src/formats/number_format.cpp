#include "formats/number_format.h"

#include <boost/container/small_vector.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <utility>  // base/saturating_cast.h needs it and lacks it
#include <vector>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "formats/general.h"
#include "formats/internal/renderers.h"
#include "formats/internal/rounding.h"
#include "formats/internal/text_util.h"

namespace formats {

using K = FormatTokenKind;
using internal::pow10;
using internal::round_half_away;
using internal::trim_noise;

namespace {

constexpr double kTwoTo64 = 18446744073709551616.0;

std::optional<double> read_condition_number(std::string_view s) {
  s = base::trim_white_space(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)  // decimal syntax only: no inf, nan or hex spellings
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool condition_holds(std::string_view text, double x) {
  std::string_view t = base::trim_white_space(text);
  if (t.size() < 2) return false;
  std::string_view op;
  for (std::string_view cand : {">=", "<=", "<>", ">", "=", "<"}) {
    if (t.starts_with(cand)) {
      op = cand;
      break;
    }
  }
  if (op.empty()) return false;
  auto v = read_condition_number(t.substr(op.size()));
  if (!v) return false;
  constexpr double kEps = 2.220446049250313e-16;
  if (op == ">") return x > *v;
  if (op == "<") return x < *v;
  if (op == ">=") return x >= *v;
  if (op == "<=") return x <= *v;
  if (op == "=") return std::fabs(x - *v) < kEps;
  return !(std::fabs(x - *v) < kEps);
}

const FormatToken* first_condition(const FormatSection& s) {
  for (const auto& t : s.tokens)
    if (t.kind == K::Condition) return &t;
  return nullptr;
}

const FormatSection& choose_section(const ParsedFormat& pf, double x) {
  const auto& secs = pf.sections;
  bool any_condition = false;
  for (const auto& s : secs)
    if (first_condition(s)) any_condition = true;
  if (any_condition) {
    for (const auto& s : secs)
      if (const auto* c = first_condition(s); c && condition_holds(c->text, x)) return s;
    for (const auto& s : secs)
      if (!first_condition(s)) return s;
    return secs.back();
  }
  if (secs.size() == 1) return secs[0];
  if (secs.size() == 2) return x < 0 ? secs[1] : secs[0];
  if (x > 0) return secs[0];
  if (x < 0) return secs[1];
  return secs[2];
}

std::uint32_t capped(std::uint32_t w) { return w < kMaxFormatWidth ? w : kMaxFormatWidth; }

// v in fixed-point form with exactly d decimals. fmt stops writing digits after
// a few hundred places; the places past that are zeros of the padding.
std::string fixed_text(double v, std::uint32_t d) {
  std::string t = fmt::format("{:.{}f}", v, d);
  std::size_t point = t.find('.');
  if (d > 0 && point != std::string::npos) {
    std::size_t have = t.size() - point - 1;
    if (have < d) t.append(d - have, '0');
  }
  return t;
}

// |x| after the scaling commas and the percent sign.
double scaled_magnitude(double x, const FormatSection& sec) {
  double m = std::fabs(x);
  for (std::uint32_t i = 0; i < sec.scale_commas && m != 0; ++i) m /= 1000;
  if (sec.has_percent) m *= 100;
  return m;
}

// Rounds m half away from zero to d decimals, after the noise trim.
double round_to_decimals(double m, std::uint32_t d) {
  double s = pow10(static_cast<int>(d));
  double r = m * s;
  if (!std::isfinite(r)) return m;
  r = trim_noise(r);
  double t = round_half_away(r) / s;
  return std::isfinite(t) ? t : m;
}

// The fractional part of m as exactly d digits; a carry into the whole part is
// returned through `carry`.
std::string decimal_digits_text(double m, std::uint64_t whole, std::uint32_t d, bool& carry) {
  std::string out;
  carry = false;
  if (d == 0) return out;
  double frac = m - static_cast<double>(whole);
  if (d <= 19) {
    double s = pow10(static_cast<int>(d));
    auto digits = base::saturating_cast<std::uint64_t>(round_half_away(s * frac));
    std::uint64_t limit = 1;
    for (std::uint32_t i = 0; i < d; ++i) limit *= 10;
    if (digits >= limit) {  // frac so close to 1 that it rounds to a whole unit
      carry = true;
      digits -= limit;
    }
    internal::append_padded(out, digits, d);
    return out;
  }
  // Beyond 19 places the digits are the exact binary expansion, rounded at the last place.
  std::string t = fixed_text(frac, d);
  carry = t[0] == '1';
  out = t.substr(2);
  return out;
}

std::string render_fixed(double x, const FormatSection& sec, std::size_t nsections, const LocaleInfo& loc) {
  const std::uint32_t d = capped(sec.decimal_digits);
  double m = round_to_decimals(scaled_magnitude(x, sec), d);
  if (!std::isfinite(m)) return "#NUM!";
  if (m >= kTwoTo64) return format_scientific(x < 0, sec, loc.decimal_separator, m);

  auto whole = base::saturating_cast<std::uint64_t>(m);
  bool carry = false;
  std::string dec = decimal_digits_text(m, whole, d, carry);
  if (carry) {
    if (whole == UINT64_MAX) return format_scientific(x < 0, sec, loc.decimal_separator, m);
    ++whole;
  }

  // Integer and decimal placeholders, split at the first decimal point.
  boost::container::small_vector<K, 24> int_ph, dec_ph;
  std::uint32_t zeros = 0;
  bool after_point = false;
  for (const auto& t : sec.tokens) {
    if (t.kind == K::Exponent) break;
    if (t.kind == K::DecimalPoint) after_point = true;
    if (!is_digit_placeholder(t.kind)) continue;
    (after_point ? dec_ph : int_ph).push_back(t.kind);
    if (!after_point && t.kind == K::DigitZero) ++zeros;
  }

  std::string itext;
  internal::append_padded(itext, whole, capped(zeros));

  std::string int_out;
  const std::size_t p = int_ph.size(), L = itext.size();
  const std::size_t total = p > L ? p : L;
  bool significant = false;
  for (std::size_t i = 0; i < total; ++i) {
    char ch;
    K kind;
    if (L < p) {
      kind = int_ph[i];
      ch = i < p - L ? '0' : itext[i - (p - L)];
    } else {
      kind = i < L - p ? K::DigitZero : int_ph[i - (L - p)];
      ch = itext[i];
    }
    if (!significant) {
      if (ch != '0' || kind == K::DigitZero) {
        significant = true;
      } else {
        if (kind == K::DigitSpace) int_out.push_back(' ');
        continue;
      }
    }
    int_out.push_back(ch);
    std::size_t rest = total - i - 1;
    if (sec.has_grouping && rest > 0 && rest % 3 == 0) int_out += loc.thousands_separator;
  }

  // Trailing zeros under '#' are dropped from the end.
  std::size_t keep = dec.size();
  while (keep > 0 && keep - 1 < dec_ph.size() && dec_ph[keep - 1] == K::DigitHash && dec[keep - 1] == '0') --keep;
  dec.resize(keep);

  std::string out;
  out.reserve(int_out.size() + dec.size() + 8);
  if (x < 0 && m != 0 && nsections == 1) out.push_back('-');
  bool int_written = false, in_int = true;
  for (const auto& t : sec.tokens) {
    switch (t.kind) {
      case K::DigitZero:
      case K::DigitHash:
      case K::DigitSpace:
        if (in_int && !int_written) {
          out += int_out;
          int_written = true;
        }
        break;
      case K::DecimalPoint:
        if (!int_written) {
          out += int_out;
          int_written = true;
        }
        in_int = false;
        out += loc.decimal_separator;
        out += dec;
        break;
      case K::Percent: out.push_back('%'); break;
      case K::Literal: out += t.text; break;
      case K::Space: out.push_back(' '); break;
      case K::TextPlaceholder: out += format_general(x); break;
      case K::FractionSlash: out.push_back('/'); break;
      default: break;
    }
  }
  return out;
}

}  // namespace

std::optional<FormatColor> color_from_name(std::string_view name) {
  using C = FormatColor::Kind;
  std::string up = internal::ascii_upper(name);
  static constexpr std::pair<std::string_view, C> kNamed[] = {
      {"RED", C::Red},     {"BLUE", C::Blue},   {"CYAN", C::Cyan},     {"BLACK", C::Black},
      {"GREEN", C::Green}, {"WHITE", C::White}, {"YELLOW", C::Yellow}, {"MAGENTA", C::Magenta},
  };
  for (auto [n, c] : kNamed)
    if (up == n) return FormatColor{c, 0};
  if (up.size() > 5 && up.starts_with("COLOR")) {
    std::string_view digits = std::string_view(up).substr(5);
    if (digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    unsigned v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v >= 1 && v <= 56) return FormatColor{C::Indexed, static_cast<std::uint8_t>(v)};
  }
  return std::nullopt;
}

std::string render_literal_section(std::span<const FormatToken> tokens) {
  std::string out;
  for (const auto& t : tokens) {
    if (t.kind == K::Percent) out.push_back('%');
    else if (t.kind == K::Literal) out += t.text;
    else if (t.kind == K::Space) out.push_back(' ');
  }
  return out;
}

std::string format_scientific(bool negative, const FormatSection& sec, std::string_view decimal_separator,
                              double m) {
  if (!std::isfinite(m)) return "#NUM!";
  const std::uint32_t d = capped(sec.decimal_digits);
  auto mantissa_of = [](double mag, int e) {
    if (e >= -300) return e >= 0 ? mag / pow10(e) : mag * pow10(-e);
    return (mag * 1e100) * pow10(-e - 100);  // 10^e itself would underflow
  };
  int e = 0;
  double mant = 0;
  if (m != 0) {
    e = base::saturating_cast<int>(std::floor(std::log10(m)));
    mant = mantissa_of(m, e);
    // log10 can land one off near a power of ten.
    if (mant >= 10) mant = mantissa_of(m, ++e);
    else if (mant < 1) mant = mantissa_of(m, --e);
  }

  // Exponent width: the placeholders right after the first exponent sign.
  std::uint32_t w = 0;
  bool plus = false, seen_exp = false;
  for (const auto& t : sec.tokens) {
    if (t.kind == K::Exponent) plus = plus || t.plus;
  }
  for (const auto& t : sec.tokens) {
    if (t.kind == K::Exponent) {
      seen_exp = true;
      continue;
    }
    if (!seen_exp) continue;
    if (!is_digit_placeholder(t.kind)) break;
    ++w;
  }
  if (w == 0) w = 2;
  w = capped(w);

  mant = round_to_decimals(mant, d);
  if (mant >= 10) {  // 9.99 rounding up to 10.0 becomes 1.0 with the next exponent
    mant /= 10;
    ++e;
  }

  std::string out;
  if (negative) out.push_back('-');
  if (d > 0) {
    std::string t = fixed_text(mant, d);
    for (char c : t) {
      if (c == '.') out += decimal_separator;
      else out.push_back(c);
    }
  } else {
    internal::append_uint(out, base::saturating_cast<std::uint64_t>(round_half_away(mant)));
  }
  out.push_back('E');
  if (e < 0) out.push_back('-');
  else if (plus) out.push_back('+');
  internal::append_padded(out, static_cast<std::uint64_t>(e < 0 ? -static_cast<std::int64_t>(e) : e), w);
  return out;
}

FormattedValue format_number(std::string_view code, const LocaleInfo& locale, double x) {
  FormattedValue fv;
  if (code.empty() || internal::ascii_ieq(code, "General")) {
    fv.text = format_general(x);
    return fv;
  }
  auto parsed = parse_format_code_cached(code);
  const FormatSection& sec = choose_section(*parsed, x);
  if (sec.color_name) fv.color = color_from_name(*sec.color_name);

  if (sec.is_text) {
    fv.text = apply_text_section(sec.tokens, format_general(x));
    return fv;
  }
  // Forms that show the value itself cannot show a value that is not finite.
  bool shows_value = sec.is_date_time || sec.has_digits || sec.has_exponent;
  if (sec.is_date_time) {
    fv.text = std::isfinite(x) ? internal::render_date_time(x, sec, locale) : "#NUM!";
    return fv;
  }
  for (const auto& t : sec.tokens) {
    if (t.kind == K::Literal && t.text == "General") {
      fv.text = format_general(x);
      return fv;
    }
  }
  if (shows_value && !std::isfinite(x)) {
    fv.text = "#NUM!";
    return fv;
  }
  if (sec.has_digits || sec.has_exponent) {
    bool fraction = false;
    for (const auto& t : sec.tokens)
      if (t.kind == K::FractionSlash) fraction = true;
    if (fraction) fv.text = internal::render_fraction(x, sec, parsed->sections.size(), locale.decimal_separator);
    else if (sec.has_exponent) fv.text = format_scientific(x < 0, sec, locale.decimal_separator, scaled_magnitude(x, sec));
    else fv.text = render_fixed(x, sec, parsed->sections.size(), locale);
    return fv;
  }
  fv.text = render_literal_section(sec.tokens);
  return fv;
}

}  // namespace formats
