// Fraction sections: a whole part and the closest fraction whose denominator
// fits the denominator placeholders.
#include <cmath>
#include <utility>  // base/saturating_cast.h needs it and lacks it

#include "base/saturating_cast.h"
#include "formats/internal/renderers.h"
#include "formats/internal/text_util.h"
#include "formats/number_format.h"

namespace formats::internal {

namespace {

using K = FormatTokenKind;

struct Frac {
  std::uint64_t n, d;
};

double distance(double f, Frac q) { return std::fabs(f - static_cast<double>(q.n) / static_cast<double>(q.d)); }

// k for one Stern-Brocot jump, clamped to [1, limit].
std::uint64_t jump(double num, double g, std::uint64_t limit) {
  std::uint64_t k = limit;
  if (g > 1e-15) k = std::min(limit, base::saturating_cast<std::uint64_t>(std::floor(num / g)));
  return k < 1 ? 1 : k;
}

// Closest fraction to f in [0, 1] with a denominator of at most max_den.
Frac best_fraction(double f, std::uint64_t max_den) {
  if (f < 1e-12) return {0, 1};
  if (std::fabs(f - 1) < 1e-12) return {1, 1};
  Frac lo{0, 1}, hi{1, 1};
  for (;;) {
    Frac med{lo.n + hi.n, lo.d + hi.d};
    double md = static_cast<double>(med.d);
    if (med.d > max_den) return hi.d <= max_den && distance(f, hi) <= distance(f, lo) ? hi : lo;
    if (std::fabs(static_cast<double>(med.n) - f * md) < md * 1e-12) return med;
    if (static_cast<double>(med.n) < f * md) {
      double g = static_cast<double>(hi.n) - f * static_cast<double>(hi.d);
      std::uint64_t k = jump(f * static_cast<double>(lo.d) - static_cast<double>(lo.n), g, (max_den - lo.d) / hi.d);
      lo = {lo.n + k * hi.n, lo.d + k * hi.d};
    } else {
      double g = f * static_cast<double>(lo.d) - static_cast<double>(lo.n);
      std::uint64_t k = jump(static_cast<double>(hi.n) - f * static_cast<double>(hi.d), g, (max_den - hi.d) / lo.d);
      hi = {hi.n + k * lo.n, hi.d + k * lo.d};
    }
  }
}

void append_aligned(std::string& out, std::uint64_t v, std::size_t width, bool right) {
  std::string digits;
  append_uint(digits, v);
  std::size_t pad = width > digits.size() ? width - digits.size() : 0;
  if (right) out.append(pad, ' ');
  out += digits;
  if (!right) out.append(pad, ' ');
}

}  // namespace

std::string render_fraction(double x, const FormatSection& sec, std::size_t section_count,
                            std::string_view decimal_separator) {
  const auto& toks = sec.tokens;
  std::size_t slash = 0;
  while (toks[slash].kind != K::FractionSlash) ++slash;
  std::size_t num_begin = slash;
  while (num_begin > 0 && is_digit_placeholder(toks[num_begin - 1].kind)) --num_begin;
  std::size_t den_end = slash + 1;
  while (den_end < toks.size() && is_digit_placeholder(toks[den_end].kind)) ++den_end;
  const std::size_t a = std::min<std::size_t>(slash - num_begin, kMaxFormatWidth);
  const std::size_t b = std::min<std::size_t>(den_end - slash - 1, kMaxFormatWidth);
  std::size_t whole_count = 0, first_whole = toks.size();
  for (std::size_t i = 0; i < num_begin; ++i) {
    if (!is_digit_placeholder(toks[i].kind)) continue;
    if (whole_count++ == 0) first_whole = i;
  }

  double m = std::fabs(x);
  // A whole part past 2^64 has no room for a fraction; show it in exponent form.
  if (m >= 18446744073709551616.0) return format_scientific(x < 0, sec, decimal_separator, m);
  auto whole = base::saturating_cast<std::uint64_t>(m);
  double f = m - static_cast<double>(whole);
  std::uint64_t max_den = 1;
  for (std::size_t i = 0; i < std::min<std::size_t>(b, 9); ++i) max_den *= 10;
  --max_den;
  Frac q = best_fraction(f, max_den);
  if (q.n == q.d) {
    q = {0, 1};
    ++whole;
  }
  // Without whole-number placeholders the whole part goes into the numerator
  // (1.5 as 3/2) instead of being lost.
  if (whole_count == 0 && whole != 0) {
    if (whole > (UINT64_MAX - q.n) / q.d) return format_scientific(x < 0, sec, decimal_separator, m);
    q.n += whole * q.d;
    whole = 0;
  }

  std::string out;
  if (x < 0 && (whole != 0 || q.n != 0) && section_count == 1) out.push_back('-');
  const bool blank = q.n == 0 && whole_count > 0;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const auto& t = toks[i];
    if (i == first_whole) {
      if (t.kind == K::DigitHash && whole == 0) out.append(whole_count, ' ');
      else append_uint(out, whole);
      continue;
    }
    if (i == slash) {
      if (blank) out.append(a + 1, ' ');  // a zero fraction is blanked, its bar included
      else {
        append_aligned(out, q.n, a, true);
        out.push_back('/');
      }
      continue;
    }
    if (i == slash + 1) {
      if (q.n == 0) out.append(b, ' ');
      else append_aligned(out, q.d, b, false);
      continue;
    }
    switch (t.kind) {
      case K::Percent: out.push_back('%'); break;
      case K::Literal: out += t.text; break;
      case K::Space: out.push_back(' '); break;
      default: break;
    }
  }
  return out;
}

}  // namespace formats::internal
