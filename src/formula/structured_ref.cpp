#include "formula/structured_ref.h"

#include <fmt/format.h>

#include "formula/lexer.h"

namespace formula {
namespace {

using namespace chars;

constexpr int kMaxBracketDepth = 1024;

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_whitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_whitespace(s.back())) s.remove_suffix(1);
  return s;
}

std::unexpected<ParseError> reject(std::string message) {
  return std::unexpected(ParseError{ParseErrorKind::malformed_structured_ref(std::move(message)), 0, 0});
}

bool valid_table_name(std::string_view name) {
  if (name.empty() || !is_name_start(name.front())) return false;
  for (char ch : name.substr(1))
    if (!is_name_char(ch)) return false;
  return true;
}

// The specifiers of one "#..." content; none when the keyword is unknown.
std::optional<StructuredRefSpecifier> special_specifier(std::string_view content) {
  auto item = parse_special_item(content.substr(1));
  if (!item) return std::nullopt;
  if (*item == SpecialItem::ThisRow) return spec::ThisRow{};
  return spec::Special{*item};
}

// Position of the "]" ending the group that opens at text[0], skipping "]]".
std::optional<std::size_t> group_end(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != ']') continue;
    if (i + 1 < text.size() && text[i + 1] == ']') {
      ++i;
      continue;
    }
    return i;
  }
  return std::nullopt;
}

// Items of a "[a],[b]:[c]" list: split at commas outside brackets.
std::vector<std::string_view> split_items(std::string_view content) {
  std::vector<std::string_view> items;
  int depth = 0;
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i < content.size(); ++i) {
    char ch = content[i];
    if ((ch == '[' || ch == ']') && i + 1 < content.size() && content[i + 1] == ch) {
      ++i;
      continue;
    }
    if (ch == '[') {
      ++depth;
    } else if (ch == ']') {
      if (depth == 0) break;
      --depth;
    } else if (ch == ',' && depth == 0) {
      items.push_back(content.substr(start, i - start));
      start = i + 1;
    }
  }
  items.push_back(content.substr(start));
  return items;
}

bool parse_item(std::string_view item, std::vector<StructuredRefSpecifier>& out) {
  item = trim(item);
  if (item.empty() || item.front() != '[') return false;
  auto close = group_end(item);
  if (!close) return false;
  std::string_view inner = item.substr(1, *close - 1);
  std::string_view after = trim(item.substr(*close + 1));
  if (after.empty()) {
    inner = trim(inner);
    if (inner.empty()) {
      out.push_back(spec::Column{});
    } else if (inner.front() == '@') {
      out.push_back(spec::ThisRow{});
      std::string_view rest = trim(inner.substr(1));
      if (!rest.empty()) out.push_back(spec::Column{unescape_column_name(rest)});
    } else if (inner.front() == '#') {
      auto s = special_specifier(inner);
      if (!s) return false;
      out.push_back(*s);
    } else {
      out.push_back(spec::Column{unescape_column_name(inner)});
    }
    return true;
  }
  if (after.front() != ':') return false;
  std::string_view second = trim(after.substr(1));
  if (second.size() < 2 || second.front() != '[' || second.back() != ']') return false;
  out.push_back(spec::ColumnRange{unescape_column_name(inner), unescape_column_name(second.substr(1, second.size() - 2))});
  return true;
}

}  // namespace

std::optional<SpecialItem> parse_special_item(std::string_view text) {
  text = trim(text);
  if (equals_ascii_ci(text, "All")) return SpecialItem::All;
  if (equals_ascii_ci(text, "Data")) return SpecialItem::Data;
  if (equals_ascii_ci(text, "Headers")) return SpecialItem::Headers;
  if (equals_ascii_ci(text, "Totals")) return SpecialItem::Totals;
  if (equals_ascii_ci(text, "This Row")) return SpecialItem::ThisRow;
  return std::nullopt;
}

std::string unescape_column_name(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if ((ch == '\'' || ch == '[' || ch == ']') && i + 1 < text.size() && text[i + 1] == ch) ++i;
    out.push_back(ch);
  }
  return out;
}

std::expected<StructuredRef, ParseError> parse_structured_reference(std::string_view text) {
  text = trim(text);
  if (text.empty()) return reject("empty input");
  auto open = text.find('[');
  if (open == std::string_view::npos) return reject("missing '['");
  if (open == 0) return reject("missing table name before '['");
  std::string_view table = trim(text.substr(0, open));
  if (!valid_table_name(table)) return reject(fmt::format("invalid table name '{}'", table));
  std::string_view bracket = text.substr(open);
  auto bad_bracket = [&] { return reject(fmt::format("invalid bracket expression '{}'", bracket)); };
  if (bracket.size() < 2 || bracket.back() != ']') return bad_bracket();
  std::string_view content = trim(bracket.substr(1, bracket.size() - 2));
  if (content.empty()) return bad_bracket();

  StructuredRef ref{std::string(table), {}};
  switch (content.front()) {
    case '#': {
      auto s = special_specifier(content);
      if (!s) return bad_bracket();
      ref.specifiers.push_back(*s);
      break;
    }
    case '@': {
      std::string_view rest = trim(content.substr(1));
      ref.specifiers.push_back(spec::ThisRow{});
      if (rest.empty()) break;
      if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
      ref.specifiers.push_back(spec::Column{unescape_column_name(rest)});
      break;
    }
    case '[':
      for (std::string_view item : split_items(content))
        if (!parse_item(item, ref.specifiers)) return bad_bracket();
      if (ref.specifiers.empty()) return bad_bracket();
      break;
    default:
      ref.specifiers.push_back(spec::Column{unescape_column_name(content)});
  }
  return ref;
}

std::optional<std::size_t> structured_ref_extent(std::string_view text) {
  if (text.empty() || text.front() != '[') return std::nullopt;
  int depth = 1;
  bool literal = false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\'') {
      literal = !literal;
    } else if (literal) {
      continue;
    } else if (ch == '[') {
      if (++depth > kMaxBracketDepth) return std::nullopt;
    } else if (ch == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

}  // namespace formula
