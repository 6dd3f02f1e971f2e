#include "formats/date_input.h"

#include <charconv>
#include <limits>
#include <vector>

#include "values/dates.h"

namespace formats {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// At most `limit` pieces; the last keeps any further separators.
std::vector<std::string_view> split(std::string_view s, char sep, std::size_t limit) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < limit) {
    auto at = s.find(sep);
    if (at == std::string_view::npos) break;
    out.push_back(s.substr(0, at));
    s.remove_prefix(at + 1);
  }
  out.push_back(s);
  return out;
}

template <class T>
std::optional<T> parse_integer(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty() || (std::is_unsigned_v<T> && s.front() == '-')) return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
std::optional<std::uint32_t> parse_u32(std::string_view s) { return parse_integer<std::uint32_t>(s); }
std::optional<std::int32_t> parse_i32(std::string_view s) { return parse_integer<std::int32_t>(s); }

// 0-29 are this century's, 30-99 the last one's.
std::int32_t expand_year(std::int32_t y) {
  if (y >= 0 && y <= 29) return 2000 + y;
  if (y >= 30 && y <= 99) return 1900 + y;
  return y;
}

std::optional<DateInputMatch> accept(std::int64_t year, std::uint32_t month, std::uint32_t day, const char* format) {
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999) return std::nullopt;
  auto serial = values::validated_ymd_to_serial(static_cast<std::int32_t>(year), month, day);
  if (!serial) return std::nullopt;
  return DateInputMatch{*serial, format};
}

std::optional<DateInputMatch> dashed_numeric(std::string_view t) {
  auto p = split(t, '-', 3);
  if (p.size() != 3) return std::nullopt;
  auto y = parse_i32(p[0]);
  auto m = parse_u32(p[1]);
  auto d = parse_u32(p[2]);
  if (!y || !m || !d) return std::nullopt;
  return accept(*y, *m, *d, "yyyy-mm-dd");
}

std::optional<DateInputMatch> slashed(std::string_view t, const LocaleInfo& locale, std::int32_t current_year) {
  auto p = split(t, '/', 3);
  if (p.size() < 2) return std::nullopt;
  auto a = parse_u32(p[0]);
  auto b = parse_u32(p[1]);
  if (!a || !b) return std::nullopt;
  const auto first = locale.short_date_pattern.find_first_of("Myd");
  const bool day_first = first != std::string::npos && locale.short_date_pattern[first] == 'd';
  const std::uint32_t day = day_first ? *a : *b, month = day_first ? *b : *a;
  std::int32_t year = current_year;
  if (p.size() == 3)
    if (auto y = parse_i32(p[2])) year = expand_year(*y);
  return accept(year, month, day, "M/d/yyyy");
}

std::optional<DateInputMatch> dashed_month_name(std::string_view t, const LocaleInfo& locale) {
  auto p = split(t, '-', 3);
  if (p.size() != 3) return std::nullopt;
  auto d = parse_u32(p[0]);
  auto m = month_from_name(p[1], locale);
  auto y = parse_i32(p[2]);
  if (!d || !m || !y) return std::nullopt;
  return accept(expand_year(*y), static_cast<std::uint32_t>(*m), *d, "d-mmm-yyyy");
}

std::optional<DateInputMatch> written(std::string_view t, const LocaleInfo& locale, std::int32_t current_year) {
  std::vector<std::string_view> words;
  std::string spaced(t);
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::string_view rest = spaced;
  while (true) {
    rest = trim(rest);
    if (rest.empty()) break;
    std::size_t n = 0;
    while (n < rest.size() && !is_space(rest[n])) ++n;
    words.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  if (words.size() < 2) return std::nullopt;
  std::optional<int> month;
  std::optional<std::uint32_t> day;
  if (auto m = month_from_name(words[0], locale); m && parse_u32(words[1])) {
    month = m;
    day = parse_u32(words[1]);
  } else if (auto d = parse_u32(words[0])) {
    month = month_from_name(words[1], locale);
    day = d;
  }
  if (!month || !day) return std::nullopt;
  std::int32_t year = current_year;
  if (words.size() >= 3) {
    auto y = parse_i32(words[2]);
    if (!y) return std::nullopt;
    year = expand_year(*y);
  }
  return accept(year, static_cast<std::uint32_t>(*month), *day, "d-mmm-yyyy");
}

}  // namespace

std::optional<DateInputMatch> parse_date_input(std::string_view text, const LocaleInfo& locale,
                                               std::int32_t current_year) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (auto r = dashed_numeric(t)) return r;
  if (auto r = slashed(t, locale, current_year)) return r;
  if (auto r = dashed_month_name(t, locale)) return r;
  return written(t, locale, current_year);
}

}  // namespace formats
