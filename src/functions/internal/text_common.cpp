#include "functions/internal/text_common.h"

#include <algorithm>
#include <cstring>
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
  // glibc's memmem (two-way) is linear in text and pattern together; the
  // library's Boyer-Moore table costs time quadratic in a repetitive pattern.
  auto hay = text.substr(from);
  if (pattern.size() > hay.size()) return std::string_view::npos;  // also keeps a null data() from memmem
  const void* hit = ::memmem(hay.data(), hay.size(), pattern.data(), pattern.size());
  if (!hit) return std::string_view::npos;
  return from + static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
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

SearchPattern compile_search_pattern(std::string_view lowered_pattern) {
  SearchPattern p;
  const auto chars = base::code_points(lowered_pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == U'~' && i + 1 < chars.size() && (chars[i + 1] == U'*' || chars[i + 1] == U'?' || chars[i + 1] == U'~')) {
      p.tokens.push_back({SearchPattern::Op::Literal, chars[++i]});
    } else if (c == U'*') {
      p.tokens.push_back({SearchPattern::Op::Any, 0});
    } else if (c == U'?') {
      p.tokens.push_back({SearchPattern::Op::One, 0});
    } else {
      p.tokens.push_back({SearchPattern::Op::Literal, c});
    }
  }
  return p;
}

std::optional<std::size_t> wildcard_search(const SearchPattern& pattern, std::span<const char32_t> text) {
  using Op = SearchPattern::Op;
  using Segment = std::span<const SearchPattern::Token>;
  // The runs of "?" and literals between the "*" tokens.
  std::vector<Segment> segments;
  const Segment tokens(pattern.tokens);
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    if (i == tokens.size() || tokens[i].op == Op::Any) {
      segments.push_back(tokens.subspan(begin, i - begin));
      begin = i + 1;
    }
  }
  auto matches_at = [&](Segment seg, std::size_t pos) {
    for (std::size_t j = 0; j < seg.size(); ++j)
      if (seg[j].op == Op::Literal && seg[j].ch != text[pos + j]) return false;
    return true;
  };
  auto find_from = [&](Segment seg, std::size_t from) -> std::optional<std::size_t> {
    for (std::size_t pos = from; pos + seg.size() <= text.size(); ++pos)
      if (matches_at(seg, pos)) return pos;
    return std::nullopt;
  };
  // The leftmost run of the first segment is the answer when the others
  // follow it, each taken leftmost; a later start could only end later, so
  // if they do not follow the first run they follow none.
  auto start = find_from(segments[0], 0);
  if (!start) return std::nullopt;
  std::size_t pos = *start + segments[0].size();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    auto at = find_from(segments[i], pos);
    if (!at) return std::nullopt;
    pos = *at + segments[i].size();
  }
  return start;
}

}  // namespace functions::internal
