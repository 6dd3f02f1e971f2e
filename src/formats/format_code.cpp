#include "formats/format_code.h"

#include <unordered_map>

#include "base/unicode.h"
#include "formats/internal/text_util.h"

namespace formats {

using K = FormatTokenKind;
using internal::ascii_upper;
using internal::utf8_len;

bool is_digit_placeholder(FormatTokenKind kind) {
  return kind == K::DigitZero || kind == K::DigitHash || kind == K::DigitSpace;
}

bool is_date_time_kind(FormatTokenKind kind) {
  return (kind >= K::Year4 && kind <= K::AmPm) || (kind >= K::ElapsedHours && kind <= K::MonthLetter);
}

namespace {

std::vector<std::string> split_sections(std::string_view code) {
  std::vector<std::string> out;
  std::string cur;
  std::size_t i = 0;
  while (i < code.size()) {
    char c = code[i];
    if (c == '"') {
      std::size_t end = code.find('"', i + 1);
      end = end == std::string_view::npos ? code.size() : end + 1;
      cur.append(code.substr(i, end - i));
      i = end;
    } else if (c == '\\') {
      std::size_t n = i + 1 < code.size() ? 1 + utf8_len(code, i + 1) : 1;
      cur.append(code.substr(i, n));
      i += n;
    } else if (c == ';') {
      out.push_back(std::move(cur));
      cur.clear();
      ++i;
    } else {
      cur.push_back(c);
      ++i;
    }
  }
  out.push_back(std::move(cur));
  return out;
}

bool is_run_letter(char c) {
  switch (c) {
    case 'y': case 'Y': case 'm': case 'M': case 'd': case 'D': case 'h': case 'H': case 's': case 'S':
      return true;
    default:
      return false;
  }
}

FormatTokenKind run_kind(char lower, std::size_t n) {
  switch (lower) {
    case 'y':
      return n >= 4 ? K::Year4 : K::Year2;
    case 'm':
      return n == 1 ? K::Month1 : n == 2 ? K::Month2 : n == 3 ? K::MonthNameShort : n == 4 ? K::MonthNameFull : K::MonthLetter;
    case 'd':
      return n == 1 ? K::Day1 : n == 2 ? K::Day2 : n == 3 ? K::DayNameShort : K::DayNameFull;
    case 'h':
      return n == 1 ? K::Hour1 : K::Hour2;
    default:
      return n == 1 ? K::Second1 : K::Second2;
  }
}

bool is_color_word(std::string_view up) {
  static constexpr std::string_view kNames[] = {"RED", "BLUE", "CYAN", "BLACK", "GREEN", "WHITE", "YELLOW", "MAGENTA"};
  for (auto n : kNames)
    if (up == n) return true;
  return up.size() >= 5 && up.starts_with("COLOR");
}

void tokenize_bracket(std::string_view text, std::vector<FormatToken>& out) {
  std::string up = ascii_upper(text);
  if (!up.empty() && up[0] == '$') {
    std::string_view rest = text.substr(1);
    std::string_view cur = rest.substr(0, rest.find('-'));
    if (!cur.empty()) out.push_back({K::Literal, std::string(cur)});
    return;
  }
  if (is_color_word(up)) {
    out.push_back({K::Color, std::string(text)});
    return;
  }
  if (!up.empty() && (up[0] == '<' || up[0] == '=' || up[0] == '>')) {
    out.push_back({K::Condition, std::string(text)});
    return;
  }
  if (up == "H" || up == "HH") return out.push_back({K::ElapsedHours, {}});
  if (up == "M" || up == "MM") return out.push_back({K::ElapsedMinutes, {}});
  if (up == "S" || up == "SS") return out.push_back({K::ElapsedSeconds, {}});
  out.push_back({K::Literal, "[" + std::string(text) + "]"});
}

std::vector<FormatToken> tokenize(std::string_view s) {
  std::vector<FormatToken> out;
  bool seen_placeholder = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto literal = [&](std::size_t len) {
    out.push_back({K::Literal, std::string(s.substr(i, len))});
    i += len;
  };
  while (i < n) {
    char c = s[i];
    switch (c) {
      case '"': {
        std::size_t end = s.find('"', i + 1);
        std::size_t stop = end == std::string_view::npos ? n : end;
        if (stop > i + 1) out.push_back({K::Literal, std::string(s.substr(i + 1, stop - i - 1))});
        i = end == std::string_view::npos ? n : end + 1;
        continue;
      }
      case '\\':
        ++i;
        if (i < n) literal(utf8_len(s, i));
        continue;
      case '_':
      case '*': {
        ++i;
        if (i < n) {
          std::size_t len = utf8_len(s, i);
          out.push_back({c == '_' ? K::Space : K::Fill, std::string(s.substr(i, len))});
          i += len;
        }
        continue;
      }
      case '0': out.push_back({K::DigitZero, {}}); seen_placeholder = true; ++i; continue;
      case '#': out.push_back({K::DigitHash, {}}); seen_placeholder = true; ++i; continue;
      case '?': out.push_back({K::DigitSpace, {}}); seen_placeholder = true; ++i; continue;
      case '.': out.push_back({K::DecimalPoint, {}}); ++i; continue;
      case ',': out.push_back({K::Comma, {}}); ++i; continue;
      case '%': out.push_back({K::Percent, {}}); ++i; continue;
      case '@': out.push_back({K::TextPlaceholder, {}}); ++i; continue;
      case '/':
        if (seen_placeholder && i + 1 < n && (s[i + 1] == '#' || s[i + 1] == '0' || s[i + 1] == '?')) {
          out.push_back({K::FractionSlash, {}});
          ++i;
        } else {
          literal(1);
        }
        continue;
      case 'E':
      case 'e':
        if (i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-')) {
          out.push_back({K::Exponent, {}, s[i + 1] == '+'});
          i += 2;
        } else {
          literal(1);
        }
        continue;
      case 'A':
      case 'a':
        if (ascii_upper(s.substr(i, 5)) == "AM/PM") {
          out.push_back({K::AmPm, std::string(s.substr(i, 5))});
          i += 5;
        } else if (ascii_upper(s.substr(i, 3)) == "A/P") {
          out.push_back({K::AmPm, std::string(s.substr(i, 3))});
          i += 3;
        } else {
          literal(1);
        }
        continue;
      case 'G':
      case 'g':
        if (ascii_upper(s.substr(i, 7)) == "GENERAL") {
          out.push_back({K::Literal, "General"});
          i += 7;
        } else {
          literal(1);
        }
        continue;
      case '[': {
        std::size_t end = s.find(']', i + 1);
        std::size_t stop = end == std::string_view::npos ? n : end;
        tokenize_bracket(s.substr(i + 1, stop - i - 1), out);
        i = end == std::string_view::npos ? n : end + 1;
        continue;
      }
      default:
        break;
    }
    if (is_run_letter(c)) {
      char lower = static_cast<char>(c | 0x20);
      std::size_t j = i;
      while (j < n && static_cast<char>(s[j] | 0x20) == lower && is_run_letter(s[j])) ++j;
      out.push_back({run_kind(lower, j - i), {}});
      i = j;
      continue;
    }
    literal(utf8_len(s, i));
  }
  return out;
}

bool is_transparent_for_minutes(FormatTokenKind k) {
  return k == K::Literal || k == K::Space || k == K::Color || k == K::Condition;
}

void resolve_minutes(std::vector<FormatToken>& t) {
  // Decided on the original kinds, so one conversion never feeds the next.
  const std::vector<FormatToken> orig = t;
  for (std::size_t i = 0; i < orig.size(); ++i) {
    K k = orig[i].kind;
    if (k != K::Month1 && k != K::Month2) continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      if (is_transparent_for_minutes(orig[j].kind)) continue;
      K b = orig[j].kind;
      minute = b == K::Hour2 || b == K::Hour1 || b == K::ElapsedHours;
      break;
    }
    if (!minute) {
      for (std::size_t j = i + 1; j < orig.size(); ++j) {
        if (is_transparent_for_minutes(orig[j].kind)) continue;
        K a = orig[j].kind;
        minute = a == K::Second2 || a == K::Second1 || a == K::ElapsedSeconds;
        break;
      }
    }
    if (minute) t[i].kind = k == K::Month2 ? K::Minute2 : K::Minute1;
  }
}

FormatSection complete_section(std::vector<FormatToken> tokens) {
  FormatSection sec;
  resolve_minutes(tokens);
  for (const auto& t : tokens)
    if (is_date_time_kind(t.kind)) sec.is_date_time = true;
  if (sec.is_date_time) {
    for (auto& t : tokens) {
      if (t.kind == K::DecimalPoint) t = {K::Literal, "."};
      else if (t.kind == K::Comma) t = {K::Literal, ","};
    }
  }
  bool has_text_ph = false, has_numeric = false;
  for (const auto& t : tokens) {
    if (t.kind == K::TextPlaceholder) has_text_ph = true;
    if (is_digit_placeholder(t.kind) || t.kind == K::DecimalPoint) has_numeric = true;
    if (t.kind == K::Percent) sec.has_percent = true;
    if (t.kind == K::Exponent) sec.has_exponent = true;
  }
  sec.is_text = has_text_ph && !has_numeric;

  std::size_t last_ph = tokens.size();
  for (std::size_t i = tokens.size(); i-- > 0;) {
    if (is_digit_placeholder(tokens[i].kind)) {
      last_ph = i;
      break;
    }
  }
  if (last_ph < tokens.size()) {
    for (std::size_t i = last_ph + 1; i < tokens.size() && tokens[i].kind == K::Comma; ++i) {
      tokens[i].kind = K::ScaleComma;
      ++sec.scale_commas;
    }
  }

  bool seen_ph = false, after_point = false;
  for (const auto& t : tokens) {
    if (t.kind == K::Exponent) break;
    if (t.kind == K::DecimalPoint) {
      after_point = true;
      continue;
    }
    if (is_digit_placeholder(t.kind)) {
      seen_ph = true;
      (after_point ? sec.decimal_digits : sec.integer_digits)++;
    } else if (t.kind == K::Comma && seen_ph && !after_point) {
      sec.has_grouping = true;
    }
  }
  sec.has_digits = sec.integer_digits != 0 || sec.decimal_digits != 0;
  for (const auto& t : tokens) {
    if (t.kind == K::Color) {
      sec.color_name = t.text;
      break;
    }
  }
  sec.tokens = std::move(tokens);
  return sec;
}

}  // namespace

ParsedFormat parse_format_code(std::string_view code) {
  ParsedFormat pf;
  for (auto& text : split_sections(code)) pf.sections.push_back(complete_section(tokenize(text)));
  return pf;
}

namespace {

struct StrHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Workbooks use few distinct codes; a full cache is simply dropped and refilled.
constexpr std::size_t kCacheCapacity = 256;
constexpr std::size_t kMaxCachedCodeLength = 1024;

}  // namespace

std::shared_ptr<const ParsedFormat> parse_format_code_cached(std::string_view code) {
  if (code.size() > kMaxCachedCodeLength) return std::make_shared<const ParsedFormat>(parse_format_code(code));
  thread_local std::unordered_map<std::string, std::shared_ptr<const ParsedFormat>, StrHash, std::equal_to<>> cache;
  if (auto it = cache.find(code); it != cache.end()) return it->second;
  if (cache.size() >= kCacheCapacity) cache.clear();
  auto parsed = std::make_shared<const ParsedFormat>(parse_format_code(code));
  cache.emplace(std::string(code), parsed);
  return parsed;
}

}  // namespace formats
