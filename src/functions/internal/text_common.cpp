#include "functions/internal/text_common.h"

#include <algorithm>
#include <functional>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "values/coerce.h"

namespace functions::internal {

using values::CellErrorKind;

std::expected<CowText, CellValue> text_arg(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v);
  auto t = v.to_text();
  if (!t) return std::unexpected(CellValue::error(t.error()));
  return std::move(*t);
}

std::expected<double, CellValue> count_arg(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v);
  auto x = values::coerce_to_number(v);
  if (!x) return std::unexpected(CellValue::error(CellErrorKind::Value));
  return *x;
}

std::uint64_t truncate_count(double x) { return base::saturating_cast<std::uint64_t>(x); }

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += is_continuation(c) ? 0 : 1;
  return n;
}

std::size_t byte_offset_of_char(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

std::string text_from_chars(std::span<const char32_t> chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) base::append_utf8(out, c);
  return out;
}

std::size_t find_bytes(std::string_view text, std::string_view pattern, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (pattern.empty()) return from;
  if (pattern.size() == 1) return text.find(pattern[0], from);
  // Boyer-Moore keeps the first-occurrence search linear in the text.
  auto hay = text.substr(from);
  auto it = std::search(hay.begin(), hay.end(), std::boyer_moore_searcher(pattern.begin(), pattern.end()));
  if (it == hay.end()) return std::string_view::npos;
  return from + static_cast<std::size_t>(it - hay.begin());
}

std::string replace_all_occurrences(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.size() == 1 && replacement.size() == 1) {
    std::string out(text);
    std::replace(out.begin(), out.end(), pattern[0], replacement[0]);
    return out;
  }
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = find_bytes(text, pattern, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + pattern.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string join_texts(std::span<const std::string> texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out.append(separator);
    out.append(texts[i]);
  }
  return out;
}

WildcardPattern compile_wildcard(std::string_view lowered_pattern) {
  WildcardPattern p;
  const auto chars = base::code_points(lowered_pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c >= 128) p.ascii = false;
    if (c == U'~' && i + 1 < chars.size() && (chars[i + 1] == U'*' || chars[i + 1] == U'?' || chars[i + 1] == U'~')) {
      p.tokens.push_back({WildcardPattern::Op::Literal, chars[++i]});
    } else if (c == U'*') {
      p.tokens.push_back({WildcardPattern::Op::Any, 0});
    } else if (c == U'?') {
      p.tokens.push_back({WildcardPattern::Op::One, 0});
    } else {
      p.tokens.push_back({WildcardPattern::Op::Literal, c});
    }
  }
  return p;
}

namespace {

// Greedy matching with one backtrack point at the last "*": O(n * m).
bool match_tokens(std::span<const WildcardPattern::Token> tokens, std::span<const char32_t> text, bool prefix) {
  using Op = WildcardPattern::Op;
  std::size_t t = 0, s = 0;
  std::size_t star_t = SIZE_MAX, star_s = 0;
  while (s < text.size()) {
    if (t == tokens.size() && prefix) return true;
    if (t < tokens.size() && tokens[t].op == Op::Any) {
      star_t = t++;
      star_s = s;
    } else if (t < tokens.size() &&
               (tokens[t].op == Op::One || (tokens[t].op == Op::Literal && tokens[t].ch == text[s]))) {
      ++t;
      ++s;
    } else if (star_t != SIZE_MAX) {
      t = star_t + 1;
      s = ++star_s;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].op == Op::Any) ++t;
  return t == tokens.size();
}

}  // namespace

bool wildcard_matches(const WildcardPattern& pattern, std::string_view text) {
  std::vector<char32_t> chars;
  if (pattern.ascii && base::is_ascii(text)) {
    chars.reserve(text.size());
    for (char c : text) chars.push_back(static_cast<char32_t>((c >= 'A' && c <= 'Z') ? c + 32 : c));
  } else {
    chars = base::code_points(base::to_lower(text));
  }
  return match_tokens(pattern.tokens, chars, false);
}

bool wildcard_matches_prefix(const WildcardPattern& pattern, std::span<const char32_t> text) {
  return match_tokens(pattern.tokens, text, true);
}

}  // namespace functions::internal
