#include "formula/normalize.h"

#include <algorithm>
#include <cstring>

#include "base/unicode.h"
#include "formula/internal/quoted.h"
#include "formula/lexer.h"
#include "formula/references.h"

namespace formula {
namespace {

using namespace chars;

bool is_quote(char c) { return c == '"' || c == '\''; }

using internal::quoted_end;

std::string quote_sheet_names(std::string_view text, const std::vector<std::string>& sheet_names) {
  std::vector<std::string_view> candidates;
  for (const auto& n : sheet_names)
    if (!n.empty() && sheet_name_needs_quotes(n)) candidates.push_back(n);
  if (candidates.empty()) return std::string(text);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_quote(text[i])) {
      std::size_t end = quoted_end(text, i);
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    bool matched = false;
    if (i == 0 || !is_word_char(text[i - 1])) {
      for (std::string_view cand : candidates) {
        if (i + cand.size() < text.size() && text[i + cand.size()] == '!' &&
            equals_ascii_ci(text.substr(i, cand.size()), cand)) {
          out += '\'';
          for (char ch : text.substr(i, cand.size())) {
            out += ch;
            if (ch == '\'') out += '\'';
          }
          out += '\'';
          i += cand.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

void close_parentheses(std::string& text) {
  std::int64_t open = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (is_quote(text[i])) {
      i = quoted_end(text, i);
      continue;
    }
    if (text[i] == '(') ++open;
    if (text[i] == ')') --open;
    ++i;
  }
  if (open > 0) text.append(static_cast<std::size_t>(open), ')');
}

std::string drop_needless_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!is_quote(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = quoted_end(text, i);
    std::string_view stretch = text.substr(i, end - i);
    bool closed = stretch.size() >= 2 && stretch.back() == text[i];
    if (text[i] == '\'' && closed && end < text.size() && text[end] == '!') {
      std::string_view content = stretch.substr(1, stretch.size() - 2);
      if (!content.empty() && content.find("''") == std::string_view::npos && !sheet_name_needs_quotes(content)) {
        out += content;
        i = end;
        continue;
      }
    }
    out += stretch;
    i = end;
  }
  return out;
}

void upper_case_references(std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (is_quote(text[i])) {
      i = quoted_end(text, i);
      continue;
    }
    if (i > 0 && is_word_char(text[i - 1])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    if (j < text.size() && text[j] == '$') ++j;
    std::size_t letters = j;
    while (j < text.size() && is_letter(text[j]) && j - letters < 3) ++j;
    std::size_t letters_end = j;
    if (letters_end == letters || (j < text.size() && is_letter(text[j]))) {
      ++i;
      continue;
    }
    if (j < text.size() && text[j] == '$') ++j;
    std::size_t digits = j;
    while (j < text.size() && is_digit(text[j]) && j - digits < 7) ++j;
    if (j == digits || (j < text.size() && (is_letter(text[j]) || text[j] == '_'))) {
      ++i;
      continue;
    }
    for (std::size_t k = letters; k < letters_end; ++k) text[k] = ascii_upper(text[k]);
    i = j;
  }
}

bool starts_with_ci(std::string_view text, std::size_t i, std::string_view prefix) {
  return text.size() - i >= prefix.size() && equals_ascii_ci(text.substr(i, prefix.size()), prefix);
}

// The code point of a numeric reference body ("65", "+65", "x41"), if valid.
std::optional<char32_t> numeric_reference(std::string_view body) {
  int base = 10;
  if (!body.empty() && (body.front() == 'x' || body.front() == 'X')) {
    base = 16;
    body.remove_prefix(1);
  } else if (!body.empty() && body.front() == '+') {
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char ch : body) {
    int d;
    if (is_digit(ch)) d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    if (value > (0x10FFFFu - static_cast<std::uint32_t>(d)) / static_cast<std::uint32_t>(base)) return std::nullopt;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

std::string normalize_formula_text(std::string_view text, const std::vector<std::string>& sheet_names) {
  if (text.empty() || text.front() != '=') return std::string(text);
  std::string out = quote_sheet_names(text, sheet_names);
  close_parentheses(out);
  if (out.find('\'') != std::string::npos) out = drop_needless_quotes(out);
  upper_case_references(out);
  return out;
}

std::string strip_function_prefixes(std::string_view text) {
  static constexpr std::string_view kPrefixes[] = {"_xlfn._xlws.", "_xlfn.", "_xlpm."};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      std::size_t end = quoted_end(text, i);
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    bool stripped = false;
    if (text[i] == '_') {
      for (std::string_view p : kPrefixes) {
        if (starts_with_ci(text, i, p)) {
          i += p.size();
          stripped = true;
          break;
        }
      }
    }
    if (!stripped) out += text[i++];
  }
  return out;
}

std::optional<std::string> decode_xml_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::nullopt;
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    std::size_t semi = text.find(';', i + 1);
    if (semi != std::string_view::npos) {
      std::string_view body = text.substr(i + 1, semi - i - 1);
      bool done = false;
      if (body.starts_with('#')) {
        if (auto cp = numeric_reference(body.substr(1))) {
          base::append_utf8(out, *cp);
          done = true;
        }
      } else {
        for (const auto& [name, ch] : kNamed) {
          if (body == name) {
            out += ch;
            done = true;
            break;
          }
        }
      }
      if (done) {
        i = semi + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace formula
