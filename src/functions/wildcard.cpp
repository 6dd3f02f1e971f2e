#include "functions/wildcard.h"

#include <cstddef>

#include "base/unicode.h"
#include "values/compare.h"

namespace functions {
namespace {

constexpr std::size_t kNoStar = static_cast<std::size_t>(-1);

bool is_escapable(char32_t c) { return c == U'*' || c == U'?' || c == U'~'; }

// Greedy matching that remembers only the last star: on a mismatch the last
// star takes one more character and the pattern resumes after it. Every
// earlier star's extent can stay fixed because a later star absorbs anything
// an earlier one could, so one pass per start of the last star suffices and
// the work is at most pattern length times text length.
template <class At>
bool match_tokens(std::span<const char32_t> p, std::size_t m, At at) {
  const std::size_t n = p.size();
  std::size_t pi = 0, si = 0;
  std::size_t star_p = kNoStar, star_s = 0;
  for (;;) {
    if (pi < n) {
      const char32_t c = p[pi];
      if (c == U'*') {
        star_p = pi;
        star_s = si;
        ++pi;
        continue;
      }
      if (si < m) {
        bool ok;
        std::size_t used = 1;
        if (c == U'?') {
          ok = true;
        } else if (c == U'~' && pi + 1 < n && is_escapable(p[pi + 1])) {
          ok = at(si) == p[pi + 1];
          used = 2;
        } else {
          ok = at(si) == c;
        }
        if (ok) {
          pi += used;
          ++si;
          continue;
        }
      }
    } else if (si == m) {
      return true;
    }
    if (star_p == kNoStar || star_s >= m) return false;
    si = ++star_s;
    pi = star_p + 1;
  }
}

void lowercase_chars(std::string_view text, std::vector<char32_t>& out) {
  values::LowercaseWalk walk(text);
  for (char32_t c = values::next_lowercase_char(walk); c != values::kLowercaseEnd;
       c = values::next_lowercase_char(walk))
    out.push_back(c);
}

}  // namespace

std::vector<char32_t> collect_chars(std::string_view text) { return base::code_points(text); }

WildcardPattern compile_wildcard(std::string_view pattern) {
  WildcardPattern out;
  lowercase_chars(pattern, out.chars);
  for (char32_t c : out.chars)
    if (c >= 0x80) out.all_ascii = false;
  return out;
}

bool wildcard_match_ascii(std::span<const char32_t> pattern, std::string_view text) {
  return match_tokens(pattern, text.size(), [text](std::size_t i) -> char32_t {
    auto b = static_cast<unsigned char>(text[i]);
    return (b >= 'A' && b <= 'Z') ? b + 32u : b;
  });
}

bool wildcard_match_chars(std::span<const char32_t> pattern, std::span<const char32_t> text) {
  return match_tokens(pattern, text.size(), [text](std::size_t i) { return text[i]; });
}

bool wildcard_matches(const WildcardPattern& pattern, std::string_view text) {
  if (pattern.all_ascii && base::is_ascii(text)) return wildcard_match_ascii(pattern.chars, text);
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  lowercase_chars(text, chars);
  return wildcard_match_chars(pattern.chars, chars);
}

}  // namespace functions
