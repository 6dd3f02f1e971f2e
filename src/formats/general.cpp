#include "formats/general.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>  // base/saturating_cast.h needs it and lacks it

#include "base/saturating_cast.h"
#include "formats/internal/rounding.h"
#include "formats/internal/text_util.h"

namespace formats {

namespace internal {

double pow10(int n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0 && n <= 22) return kExact[n];
  return std::pow(10.0, n);
}

void append_uint(std::string& out, std::uint64_t v) {
  char buf[20];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

void append_padded(std::string& out, std::uint64_t v, std::size_t width) {
  char buf[20];
  std::size_t n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (width > n) out.append(width - n, '0');
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace internal

std::string format_general(double x) {
  if (!std::isfinite(x)) return "#NUM!";
  if (x == 0) return "0";
  double a = std::fabs(x);
  std::string out;
  if (a < 1e15 && std::trunc(x) == x) {
    if (x < 0) out.push_back('-');
    internal::append_uint(out, base::saturating_cast<std::uint64_t>(a));
    return out;
  }
  int k = 14 - base::saturating_cast<int>(std::floor(std::log10(a)));
  int p = k > 0 ? k : 0;
  double scale = internal::pow10(p);
  double v = std::isfinite(scale) ? internal::round_half_away(a * scale) / scale : a;
  std::string text = fmt::format("{:.{}f}", v, p);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (x < 0 && text != "0") out.push_back('-');
  out += text;
  return out;
}

std::string apply_text_section(std::span<const FormatToken> tokens, std::string_view text) {
  std::string out;
  for (const auto& t : tokens) {
    switch (t.kind) {
      case FormatTokenKind::Literal: out += t.text; break;
      case FormatTokenKind::Space: out.push_back(' '); break;
      case FormatTokenKind::TextPlaceholder: out += text; break;
      default: break;
    }
  }
  return out;
}

}  // namespace formats
