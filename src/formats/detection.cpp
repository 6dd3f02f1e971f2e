#include "formats/detection.h"

#include "base/unicode.h"
#include "formats/internal/text_util.h"

namespace formats {

using internal::ascii_ieq;
using internal::ascii_upper;

std::string_view format_category_text(FormatCategory category) {
  static constexpr std::string_view kTexts[] = {"General", "Number",     "Currency",   "Accounting",
                                                "Date",    "Time",       "Percentage", "Fraction",
                                                "Scientific", "Text",    "Special",    "Custom"};
  return kTexts[static_cast<int>(category)];
}

std::string strip_format_literals(std::string_view code) {
  std::string out;
  std::size_t i = 0;
  while (i < code.size()) {
    char c = code[i];
    if (c == '\\' && i + 1 < code.size()) {
      i += 1 + internal::utf8_len(code, i + 1);
    } else if (c == '[' || c == '"') {
      std::size_t end = code.find(c == '[' ? ']' : '"', i + 1);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

namespace {

bool has_any(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

bool is_general(std::string_view code) { return code.size() == 7 && ascii_ieq(code, "General"); }

bool has_am_pm(std::string_view stripped) {
  std::string up = ascii_upper(stripped);
  return up.find("AM/PM") != std::string::npos || up.find("A/P") != std::string::npos;
}

bool is_fraction_digit(char c) { return c == '#' || c == '?' || (c >= '0' && c <= '9'); }

}  // namespace

bool has_date_tokens(std::string_view text) { return has_any(text, "yYdD"); }

bool has_time_tokens(std::string_view text) { return has_any(text, "hHsS") || has_am_pm(text); }

namespace {

constexpr std::string_view kCurrencyTexts[] = {"CHF", "CA$", "A$", "HK$", "NT$", "S$", "R$", "Mex$", "AED", "SAR"};

// Date and time letters in code already stripped of quotes and brackets.
bool date_time_in_stripped(std::string_view s) {
  if (has_any(s, "yYdDhH")) return true;
  if (has_am_pm(s)) return true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 's' && s[i] != 'S') continue;
    if (i == 0 || (s[i - 1] != '#' && s[i - 1] != '0')) return true;
  }
  return false;
}

}  // namespace

bool is_date_time_format(std::string_view code) {
  if (code.empty() || code == "@" || is_general(code)) return false;
  return date_time_in_stripped(strip_format_literals(code));
}

FormatCategory detect_format_category(std::string_view code) {
  using C = FormatCategory;
  if (code.empty() || is_general(code)) return C::General;
  if (code == "@") return C::Text;
  std::string s = strip_format_literals(code);
  // Currency texts are read before date and time letters: the H of "CHF" or
  // the D of "AED" is no hour or day.
  std::string dated = s;
  for (auto t : kCurrencyTexts)
    for (std::size_t at = dated.find(t); at != std::string::npos; at = dated.find(t, at + t.size()))
      dated.replace(at, t.size(), t.size(), ' ');
  if (date_time_in_stripped(dated)) return has_time_tokens(dated) && !has_date_tokens(dated) ? C::Time : C::Date;
  if (s.find('%') != std::string::npos) return C::Percentage;
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if ((s[i] == 'e' || s[i] == 'E') && (s[i + 1] == '+' || s[i + 1] == '-')) return C::Scientific;
  for (std::size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == '/' && is_fraction_digit(s[i - 1]) && is_fraction_digit(s[i + 1])) return C::Fraction;
  if (code.starts_with("_(")) return C::Accounting;
  static constexpr char32_t kCurrencyChars[] = {U'$', U'\u00A3', U'\u00A5', U'\u0E3F', U'\u20A9',
                                                U'\u20AC', U'\u20B1', U'\u20B9', U'\u20BA', U'\u20BD'};
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t cp = base::decode_utf8(s, pos);
    for (char32_t c : kCurrencyChars)
      if (cp == c) return C::Currency;
  }
  for (auto t : kCurrencyTexts)
    if (s.find(t) != std::string::npos) return C::Currency;
  static constexpr std::string_view kSpecial[] = {"00000", "00000-0000", "000-00-0000", "(###) ###-####"};
  for (auto t : kSpecial)
    if (code == t) return C::Special;
  if (has_any(s, "#0")) return C::Number;
  return C::Custom;
}

}  // namespace formats
