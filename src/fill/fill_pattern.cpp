#include "fill/fill_pattern.h"

#include <cmath>
#include <limits>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "values/dates.h"

namespace fill {
namespace {

using values::CellValue;

constexpr double kTolerance = 1e-10;
constexpr double kLastDateSerial = 2958465.0;  // 31 December 9999

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::int64_t floor_mod(std::int64_t x, std::int64_t m) {
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

std::optional<std::vector<double>> numbers_of(std::span<const CellValue> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const CellValue& v : values) {
    if (!v.is_number()) return std::nullopt;
    out.push_back(v.as_number());
  }
  return out;
}

std::optional<std::vector<std::string_view>> texts_of(std::span<const CellValue> values) {
  std::vector<std::string_view> out;
  out.reserve(values.size());
  for (const CellValue& v : values) {
    if (!v.is_text()) return std::nullopt;
    out.push_back(v.text_view());
  }
  return out;
}

std::string folded(std::string_view text) { return base::to_lower(base::trim_white_space(text)); }

// Decimal digits as a signed 64-bit number; none when they do not fit.
std::optional<std::int64_t> read_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    if (v > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - (c - '0')) / 10) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return static_cast<std::int64_t>(v);
}

std::string_view ordinal_suffix(std::uint64_t magnitude) {
  const std::uint64_t h = magnitude % 100;
  if (h >= 11 && h <= 13) return "th";
  switch (magnitude % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Index and form (false full, true short) of a name among a full and a short list.
std::optional<std::pair<std::int64_t, bool>> find_name(std::string_view text, const std::vector<std::string>& full,
                                                       const std::vector<std::string>& brief) {
  const std::string key = folded(text);
  for (std::size_t i = 0; i < full.size(); ++i)
    if (base::to_lower(full[i]) == key) return std::pair{static_cast<std::int64_t>(i), false};
  for (std::size_t i = 0; i < brief.size(); ++i)
    if (base::to_lower(brief[i]) == key) return std::pair{static_cast<std::int64_t>(i), true};
  return std::nullopt;
}

std::optional<FillPattern> names_pattern(std::span<const std::string_view> texts, const std::vector<std::string>& full,
                                         const std::vector<std::string>& brief, FillPatternKind full_kind,
                                         FillPatternKind short_kind) {
  if (full.empty() && brief.empty()) return std::nullopt;
  const auto first = find_name(texts[0], full, brief);
  if (!first) return std::nullopt;
  const std::int64_t cycle = static_cast<std::int64_t>(first->second ? brief.size() : full.size());
  std::int64_t prev = first->first;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const auto next = find_name(texts[i], full, brief);
    if (!next || next->second != first->second || next->first != (prev + 1) % cycle) return std::nullopt;
    prev = next->first;
  }
  FillPattern p;
  p.kind = first->second ? short_kind : full_kind;
  p.start = first->first;
  return p;
}

std::optional<FillPattern> date_pattern(std::span<const double> nums) {
  for (double v : nums)
    if (!std::isfinite(v) || v < 1 || v > kLastDateSerial) return std::nullopt;
  std::vector<std::int64_t> f;
  for (double v : nums) f.push_back(static_cast<std::int64_t>(std::floor(v)));  // in range: exact
  const std::int64_t d = f[1] - f[0];
  bool equal_steps = d != 0;
  for (std::size_t i = 1; equal_steps && i < f.size(); ++i) equal_steps = f[i] - f[i - 1] == d;
  FillPattern p;
  p.kind = FillPatternKind::Date;
  if (equal_steps) {
    bool working = d == 3, friday_to_monday = false;
    for (std::size_t i = 0; working && i < f.size(); ++i) {
      const std::int64_t cls = floor_mod(f[i], 7);
      working = cls >= 1 && cls <= 5;
      if (i > 0 && floor_mod(f[i - 1], 7) == 5 && cls == 1) friday_to_monday = true;
    }
    p.step = static_cast<double>(d);
    p.date_unit = working && friday_to_monday ? DateUnit::Weekday : DateUnit::Day;
    return p;
  }
  std::vector<values::Ymd> ymd;
  for (double v : nums) ymd.push_back(values::serial_to_ymd(v));
  const std::int64_t dy = std::int64_t{ymd[1].year} - ymd[0].year;
  auto months_between = [&](std::size_t i) {
    return 12 * (std::int64_t{ymd[i].year} - ymd[i - 1].year) + (std::int64_t{ymd[i].month} - ymd[i - 1].month);
  };
  bool years = dy != 0;
  for (std::size_t i = 0; years && i < ymd.size(); ++i)
    years = ymd[i].month == ymd[0].month && ymd[i].day == ymd[0].day &&
            (i == 0 || std::int64_t{ymd[i].year} - ymd[i - 1].year == dy);
  if (years) {
    p.step = static_cast<double>(dy);
    p.date_unit = DateUnit::Year;
    return p;
  }
  const std::int64_t t = months_between(1);
  bool months = t != 0;
  for (std::size_t i = 0; months && i < ymd.size(); ++i)
    months = ymd[i].day == ymd[0].day && (i == 0 || months_between(i) == t);
  if (!months) return std::nullopt;
  p.step = static_cast<double>(t);
  p.date_unit = DateUnit::Month;
  return p;
}

std::optional<FillPattern> time_pattern(std::span<const double> nums) {
  for (double v : nums)
    if (std::floor(v) != std::floor(nums[0])) return std::nullopt;
  auto frac = [&](std::size_t i) { return nums[i] - std::trunc(nums[i]); };
  const double e = frac(1) - frac(0);
  if (e == 0 || !std::isfinite(e)) return std::nullopt;
  for (std::size_t i = 1; i < nums.size(); ++i)
    if (!(std::fabs(frac(i) - frac(i - 1) - e) <= kTolerance)) return std::nullopt;
  const double minutes = std::round(e * 1440);
  FillPattern p;
  p.kind = FillPatternKind::Time;
  const double hours = minutes / 60;
  if (hours != 0 && hours == std::trunc(hours)) {
    p.step = hours;
    p.time_unit = TimeUnit::Hour;
  } else if (minutes != 0) {
    p.step = minutes;
    p.time_unit = TimeUnit::Minute;
  } else {
    return std::nullopt;
  }
  return p;
}

std::optional<FillPattern> quarter_pattern(std::span<const std::string_view> texts) {
  std::int64_t prev = -1, first = -1;
  for (std::string_view t : texts) {
    const std::string q = base::to_upper(base::trim_white_space(t));
    if (q.size() != 2 || q[0] != 'Q' || q[1] < '1' || q[1] > '4') return std::nullopt;
    const std::int64_t idx = q[1] - '1';
    if (prev >= 0 && idx != (prev + 1) % 4) return std::nullopt;
    if (first < 0) first = idx;
    prev = idx;
  }
  FillPattern p;
  p.kind = FillPatternKind::Quarter;
  p.start = first;
  return p;
}

std::optional<FillPattern> custom_list_pattern(std::span<const std::string_view> texts,
                                               std::span<const CustomList> lists) {
  const std::string first = folded(texts[0]);
  for (const CustomList& list : lists) {
    std::vector<std::string> items;
    for (const std::string& item : list.items) items.push_back(folded(item));
    std::size_t i = 0;
    while (i < items.size() && items[i] != first) ++i;
    if (i == items.size()) continue;
    bool all = true;
    for (std::size_t k = 1; all && k < texts.size(); ++k) all = folded(texts[k]) == items[(i + k) % items.size()];
    if (!all) continue;
    FillPattern p;
    p.kind = FillPatternKind::CustomList;
    p.start = static_cast<std::int64_t>(i);
    p.list_name = list.name;
    return p;
  }
  return std::nullopt;
}

// The common step of a run of integers; none when it is 0, unequal or overflows.
std::optional<std::int64_t> integer_step(std::span<const std::int64_t> v) {
  std::int64_t d = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    std::int64_t diff = 0;
    if (__builtin_sub_overflow(v[i], v[i - 1], &diff)) return std::nullopt;
    if (i == 1) d = diff;
    else if (diff != d) return std::nullopt;
  }
  if (d == 0) return std::nullopt;
  return d;
}

std::optional<FillPattern> ordinal_pattern(std::span<const std::string_view> texts) {
  std::vector<std::int64_t> nums;
  for (std::string_view raw : texts) {
    const std::string_view t = base::trim_white_space(raw);
    std::size_t digits = 0;
    while (digits < t.size() && is_digit(t[digits])) ++digits;
    const std::string_view rest = t.substr(digits);
    if (digits == 0 || base::count_code_points(rest) != 2) return std::nullopt;
    const auto n = read_digits(t.substr(0, digits));
    if (!n || base::to_lower(rest) != ordinal_suffix(magnitude(*n))) return std::nullopt;
    nums.push_back(*n);
  }
  FillPattern p;
  p.kind = FillPatternKind::Ordinal;
  p.start = nums[0];
  if (nums.size() == 1) {
    p.step = 1.0;
    return p;
  }
  const auto d = integer_step(nums);
  if (!d) return std::nullopt;
  p.step = static_cast<double>(*d);
  return p;
}

// Splits a text into its prefix and its trailing run of ASCII digits.
std::pair<std::string_view, std::string_view> split_trailing_digits(std::string_view t) {
  std::size_t start = t.size();
  while (start > 0 && is_digit(t[start - 1])) --start;
  return {t.substr(0, start), t.substr(start)};
}

std::optional<FillPattern> text_number_pattern(std::span<const std::string_view> texts) {
  std::vector<std::int64_t> nums;
  std::vector<std::string_view> runs;
  std::string_view prefix;
  for (std::string_view t : texts) {
    const auto [pre, run] = split_trailing_digits(t);
    const auto n = read_digits(run);
    if (!n) return std::nullopt;
    if (runs.empty()) prefix = pre;
    else if (pre != prefix) return std::nullopt;
    nums.push_back(*n);
    runs.push_back(run);
  }
  FillPattern p;
  p.kind = FillPatternKind::TextWithNumber;
  p.prefix = std::string(prefix);
  const std::size_t w = runs[0].size();
  if (nums.size() == 1) {
    p.step = 1.0;
    if (w >= 2) p.pad_width = static_cast<std::uint32_t>(w);
    return p;
  }
  const auto d = integer_step(nums);
  if (!d) return std::nullopt;
  p.step = static_cast<double>(*d);
  bool padded = w >= 2 && runs[0][0] == '0';
  for (std::string_view r : runs) padded = padded && r.size() == w;
  if (padded) p.pad_width = static_cast<std::uint32_t>(w);
  return p;
}

std::optional<FillPattern> linear_pattern(std::span<const double> nums) {
  const double d = nums[1] - nums[0];
  for (std::size_t i = 1; i < nums.size(); ++i)
    if (!(std::fabs(nums[i] - nums[i - 1] - d) <= kTolerance)) return std::nullopt;
  FillPattern p;
  p.kind = FillPatternKind::Linear;
  p.step = d;
  return p;
}

std::optional<FillPattern> growth_pattern(std::span<const double> nums) {
  for (double v : nums)
    if (v == 0) return std::nullopt;
  const double r = nums[1] / nums[0];
  if (!(std::fabs(r - 1) >= kTolerance)) return std::nullopt;
  for (std::size_t i = 1; i < nums.size(); ++i)
    if (!(std::fabs(nums[i] / nums[i - 1] - r) <= kTolerance)) return std::nullopt;
  FillPattern p;
  p.kind = FillPatternKind::Growth;
  p.ratio = r;
  return p;
}

// ---- series ----

CellValue stored_number(double v) {
  if (!std::isfinite(v)) return CellValue::error(values::CellErrorKind::Value);
  return CellValue::number(v == 0 ? 0.0 : v);
}

CellValue value_error() { return CellValue::error(values::CellErrorKind::Value); }

std::vector<CellValue> copy_series(std::span<const CellValue> values, std::uint64_t n) {
  std::vector<CellValue> out;
  out.reserve(n);
  for (std::uint64_t k = 0; k < n; ++k) out.push_back(values[k % values.size()]);
  return out;
}

// A whole step from a float pattern field, times the direction, without overflow.
std::int64_t signed_whole_step(const std::optional<double>& step, int sign) {
  const std::int64_t s = step ? base::saturating_cast<std::int64_t>(*step) : 1;
  if (sign >= 0) return s;
  return s == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -s;
}

// A run of integers continued by a step; the first value outside 64 bits and
// everything after it are #VALUE!.
template <class Write>
std::vector<CellValue> integer_series(std::int64_t base, std::int64_t step, std::uint64_t n, Write write) {
  std::vector<CellValue> out;
  out.reserve(n);
  bool overflowed = false;
  for (std::uint64_t k = 0; k < n; ++k) {
    overflowed = overflowed || __builtin_add_overflow(base, step, &base);
    out.push_back(overflowed ? value_error() : CellValue::text(write(base)));
  }
  return out;
}

bool is_working_day(double serial) {
  const std::int64_t cls = floor_mod(base::saturating_cast<std::int64_t>(std::floor(serial)), 7);
  return cls >= 2;
}

double add_working_days(double v, std::int64_t s) {
  if (s == 0) return v;
  const double dir = s > 0 ? 1.0 : -1.0;
  const std::uint64_t k = magnitude(s);
  // Any seven days in a row hold five working days.
  const std::uint64_t weeks = (k - 1) / 5;
  v += dir * 7.0 * static_cast<double>(weeks);
  for (std::uint64_t left = k - weeks * 5; left > 0;) {
    v += dir;
    if (!std::isfinite(v)) return v;
    if (is_working_day(v)) --left;
  }
  return v;
}

// The serial `months` months after `v`, the day cut to the new month's length
// and the time of day dropped; none when the year leaves the calendar.
std::optional<double> add_months(double v, std::int64_t months) {
  const values::Ymd d = values::serial_to_ymd(v);
  std::int64_t m0 = 0;
  if (__builtin_add_overflow(std::int64_t{d.month} - 1, months, &m0)) return std::nullopt;
  const std::int64_t year = std::int64_t{d.year} + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
  if (year < 1900 || year > 9999) return std::nullopt;  // past the serial range
  const auto y = static_cast<std::int32_t>(year);
  const auto month = static_cast<std::uint32_t>(floor_mod(m0, 12) + 1);
  return values::ymd_to_serial(y, month, std::min(d.day, values::days_in_month(y, month)));
}

std::vector<CellValue> date_series(const FillPattern& p, double base, std::uint64_t n, int sign) {
  const std::int64_t s = signed_whole_step(p.step, sign);
  const DateUnit unit = p.date_unit.value_or(DateUnit::Day);
  std::vector<CellValue> out;
  out.reserve(n);
  double v = base;
  bool broken = false;
  for (std::uint64_t k = 0; k < n; ++k) {
    if (!broken) {
      switch (unit) {
        case DateUnit::Day: v += static_cast<double>(s); break;
        case DateUnit::Weekday: v = add_working_days(v, s); break;
        case DateUnit::Month:
        case DateUnit::Year: {
          std::int64_t months = s;
          if (unit == DateUnit::Year && __builtin_mul_overflow(s, 12, &months)) {
            broken = true;
            break;
          }
          const auto next = std::isfinite(v) ? add_months(v, months) : std::nullopt;
          if (next) v = *next;
          else broken = true;
          break;
        }
      }
    }
    out.push_back(broken ? value_error() : stored_number(v));
  }
  return out;
}

std::vector<CellValue> name_series(std::string_view base_text, const std::vector<std::string>& list, std::uint64_t n,
                                   int sign, std::span<const CellValue> values) {
  const std::string key = base::to_lower(base_text);
  std::size_t i = 0;
  while (i < list.size() && base::to_lower(list[i]) != key) ++i;
  if (i == list.size()) return copy_series(values, n);
  const auto len = static_cast<std::int64_t>(list.size());
  std::vector<CellValue> out;
  out.reserve(n);
  std::int64_t at = static_cast<std::int64_t>(i);
  for (std::uint64_t k = 0; k < n; ++k) {
    at = floor_mod(at + sign, len);
    out.push_back(CellValue::text(list[static_cast<std::size_t>(at)]));
  }
  return out;
}

}  // namespace

std::string_view fill_pattern_kind_name(FillPatternKind kind) {
  switch (kind) {
    case FillPatternKind::Copy: return "copy";
    case FillPatternKind::Linear: return "linear";
    case FillPatternKind::Growth: return "growth";
    case FillPatternKind::Date: return "date";
    case FillPatternKind::Time: return "time";
    case FillPatternKind::Weekday: return "weekday";
    case FillPatternKind::WeekdayShort: return "weekdayShort";
    case FillPatternKind::Month: return "month";
    case FillPatternKind::MonthShort: return "monthShort";
    case FillPatternKind::Quarter: return "quarter";
    case FillPatternKind::Ordinal: return "ordinal";
    case FillPatternKind::TextWithNumber: return "textWithNumber";
    case FillPatternKind::CustomList: return "customList";
  }
  return "copy";
}

const FillNameLists& english_name_lists() {
  static const FillNameLists* lists = new FillNameLists{
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
       "December"},
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
  };
  return *lists;
}

FillPattern detect_fill_pattern(std::span<const CellValue> values, std::span<const CustomList> custom_lists,
                                const FillNameLists& names) {
  if (values.empty()) return {};
  const auto nums = numbers_of(values);
  const auto texts = texts_of(values);
  std::optional<FillPattern> p;
  if (values.size() == 1) {
    if (!texts) return {};
    if (!p) p = ordinal_pattern(*texts);
    if (!p) p = text_number_pattern(*texts);
    if (!p) p = custom_list_pattern(*texts, custom_lists);
    if (!p) p = names_pattern(*texts, names.days, names.days_short, FillPatternKind::Weekday, FillPatternKind::WeekdayShort);
    if (!p) p = names_pattern(*texts, names.months, names.months_short, FillPatternKind::Month, FillPatternKind::MonthShort);
    return p.value_or(FillPattern{});
  }
  if (nums && !p) p = date_pattern(*nums);
  if (nums && !p) p = time_pattern(*nums);
  if (texts) {
    if (!p) p = names_pattern(*texts, names.days, names.days_short, FillPatternKind::Weekday, FillPatternKind::WeekdayShort);
    if (!p) p = names_pattern(*texts, names.months, names.months_short, FillPatternKind::Month, FillPatternKind::MonthShort);
    if (!p) p = quarter_pattern(*texts);
    if (!p) p = custom_list_pattern(*texts, custom_lists);
    if (!p) p = ordinal_pattern(*texts);
    if (!p) p = text_number_pattern(*texts);
  }
  if (nums && !p) p = linear_pattern(*nums);
  if (nums && !p) p = growth_pattern(*nums);
  return p.value_or(FillPattern{});
}

std::vector<CellValue> generate_fill_series(const FillPattern& p, std::span<const CellValue> values, std::uint64_t n,
                                            int sign, const FillNameLists& names,
                                            std::span<const CustomList> custom_lists) {
  if (values.empty() || n == 0) return {};
  sign = sign < 0 ? -1 : 1;
  const CellValue& base = sign > 0 ? values.back() : values.front();
  const double dir = sign;
  std::vector<CellValue> out;
  switch (p.kind) {
    case FillPatternKind::Copy: return copy_series(values, n);
    case FillPatternKind::Linear: {
      if (!base.is_number()) return copy_series(values, n);
      const double step = p.step.value_or(1.0);
      out.reserve(n);
      for (std::uint64_t k = 0; k < n; ++k)
        out.push_back(stored_number(base.as_number() + step * static_cast<double>(k + 1) * dir));
      return out;
    }
    case FillPatternKind::Growth:
    case FillPatternKind::Time: {
      if (!base.is_number()) return copy_series(values, n);
      const bool growth = p.kind == FillPatternKind::Growth;
      const double ratio = p.ratio.value_or(2.0);
      const double unit = p.time_unit.value_or(TimeUnit::Hour) == TimeUnit::Minute ? 1.0 / 1440 : 1.0 / 24;
      const double add = p.step.value_or(1.0) * dir * unit;
      double v = base.as_number();
      out.reserve(n);
      for (std::uint64_t k = 0; k < n; ++k) {
        v = growth ? (sign > 0 ? v * ratio : v / ratio) : v + add;
        out.push_back(stored_number(v));
      }
      return out;
    }
    case FillPatternKind::Date:
      if (!base.is_number()) return copy_series(values, n);
      return date_series(p, base.as_number(), n, sign);
    case FillPatternKind::Weekday:
    case FillPatternKind::WeekdayShort:
    case FillPatternKind::Month:
    case FillPatternKind::MonthShort: {
      if (!base.is_text()) return copy_series(values, n);
      const std::vector<std::string>& list = p.kind == FillPatternKind::Weekday        ? names.days
                                             : p.kind == FillPatternKind::WeekdayShort ? names.days_short
                                             : p.kind == FillPatternKind::Month        ? names.months
                                                                                       : names.months_short;
      return name_series(base.text_view(), list, n, sign, values);
    }
    case FillPatternKind::Quarter: {
      const std::int64_t start = floor_mod(p.start.value_or(0), 4);
      std::int64_t q = sign < 0 ? start : floor_mod(start + static_cast<std::int64_t>((values.size() - 1) % 4), 4);
      out.reserve(n);
      for (std::uint64_t k = 0; k < n; ++k) {
        q = floor_mod(q + sign, 4);
        out.push_back(CellValue::text(std::string{'Q', static_cast<char>('1' + q)}));
      }
      return out;
    }
    case FillPatternKind::Ordinal: {
      if (!base.is_text()) return copy_series(values, n);
      const std::string_view t = base.text_view();
      std::size_t run = 0;
      while (run < t.size() && (is_digit(t[run]) || t[run] == '-')) ++run;
      const std::string suffix = base::to_lower(t.substr(run));
      if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return copy_series(values, n);
      const std::string_view digits = t.substr(0, run);
      const bool negative = !digits.empty() && digits[0] == '-';
      const auto mag = read_digits(negative ? digits.substr(1) : digits);
      if (!mag) return copy_series(values, n);
      return integer_series(negative ? -*mag : *mag, signed_whole_step(p.step, sign), n, [](std::int64_t v) {
        return std::to_string(v) + std::string(ordinal_suffix(magnitude(v)));
      });
    }
    case FillPatternKind::TextWithNumber: {
      if (!base.is_text()) return copy_series(values, n);
      const auto number = read_digits(split_trailing_digits(base.text_view()).second);
      if (!number) return copy_series(values, n);
      const std::string prefix = p.prefix.value_or("");
      const std::size_t width = p.pad_width.value_or(0);
      return integer_series(*number, signed_whole_step(p.step, sign), n, [&](std::int64_t v) {
        std::string digits = std::to_string(magnitude(v));
        const std::size_t used = digits.size() + (v < 0 ? 1 : 0);
        if (used < width) digits.insert(0, width - used, '0');
        return prefix + (v < 0 ? "-" : "") + digits;
      });
    }
    case FillPatternKind::CustomList: {
      if (!base.is_text() || !p.list_name) return copy_series(values, n);
      for (const CustomList& list : custom_lists)
        if (list.name == *p.list_name) {
          if (list.items.empty()) return copy_series(values, n);
          return name_series(base.text_view(), list.items, n, sign, values);
        }
      return copy_series(values, n);
    }
  }
  return copy_series(values, n);
}

}  // namespace fill
