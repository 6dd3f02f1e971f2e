// Range statistics, percentiles, month and quarter arithmetic, and the kinds
// that depend on the whole range or on the calendar.
#include <algorithm>
#include <bit>
#include <cmath>

#include "base/unicode.h"
#include "cf/internal/kinds.h"
#include "functions/order_kernels.h"
#include "values/number_display.h"

namespace cf {

namespace {

using values::NaiveDate;

// The calendar's bounds: dates computed beyond them make a period rule not apply.
constexpr std::int64_t kMinYear = -262143;
constexpr std::int64_t kMaxYear = 262142;
// Day serials that hold a date: 1 (1900-01-01) to 2958465 (9999-12-31).
constexpr double kLastSerial = 2958465;

std::optional<NaiveDate> in_range(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  return NaiveDate{static_cast<std::int32_t>(year), month, day};
}

std::int64_t day_number(NaiveDate d) { return values::days_from_civil(d.year, d.month, d.day); }

std::optional<NaiveDate> from_day_number(std::int64_t n) {
  const NaiveDate d = values::civil_from_days(n);
  return in_range(d.year, d.month, d.day);
}

// The inclusive window [start, end] of a period around today, as day numbers.
struct Window {
  std::int64_t start, end;
};

std::optional<Window> month_window(NaiveDate today, std::int64_t shift) {
  const auto start = shift_date_by_months(NaiveDate{today.year, today.month, 1}, shift);
  if (!start) return std::nullopt;
  const auto next = shift_date_by_months(*start, 1);
  if (!next) return std::nullopt;
  return Window{day_number(*start), day_number(*next) - 1};
}

std::optional<Window> quarter_window(NaiveDate today, std::int64_t shift) {
  const std::uint32_t first_month = (today.month - 1) / 3 * 3 + 1;
  const auto start = shift_date_by_months(NaiveDate{today.year, first_month, 1}, shift);
  if (!start) return std::nullopt;
  const auto end = quarter_end(*start);
  if (!end) return std::nullopt;
  return Window{day_number(*start), day_number(*end)};
}

std::optional<Window> year_window(NaiveDate today, std::int64_t shift) {
  const auto start = in_range(today.year + shift, 1, 1);
  const auto end = in_range(today.year + shift, 12, 31);
  if (!start || !end) return std::nullopt;
  return Window{day_number(*start), day_number(*end)};
}

std::optional<Window> period_window(CFDatePeriodWire period, NaiveDate today) {
  using P = CFDatePeriodWire;
  const std::int64_t t = day_number(today);
  // 1970-01-01 was a Thursday; weeks run from Sunday.
  const std::int64_t sunday = t - ((t + 4) % 7 + 7) % 7;
  const auto days = [&](std::int64_t a, std::int64_t b) -> std::optional<Window> {
    if (!from_day_number(a) || !from_day_number(b)) return std::nullopt;
    return Window{a, b};
  };
  switch (period) {
    case P::Yesterday: return days(t - 1, t - 1);
    case P::Today: return days(t, t);
    case P::Tomorrow: return days(t + 1, t + 1);
    case P::Last7Days: return days(t - 6, t);
    case P::LastWeek: return days(sunday - 7, sunday - 1);
    case P::ThisWeek: return days(sunday, sunday + 6);
    case P::NextWeek: return days(sunday + 7, sunday + 13);
    case P::LastMonth: return month_window(today, -1);
    case P::ThisMonth: return month_window(today, 0);
    case P::NextMonth: return month_window(today, 1);
    case P::LastQuarter: return quarter_window(today, -3);
    case P::ThisQuarter: return quarter_window(today, 0);
    case P::NextQuarter: return quarter_window(today, 3);
    case P::LastYear: return year_window(today, -1);
    case P::ThisYear: return year_window(today, 0);
    case P::NextYear: return year_window(today, 1);
  }
  return std::nullopt;
}

std::uint32_t count_of(const std::unordered_map<std::uint64_t, std::uint32_t>& counts, std::uint64_t key) {
  const auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

bool has_letter_e(std::string_view text) { return text.find_first_of("eE") != std::string_view::npos; }

}  // namespace

std::uint64_t number_key(double x) {
  if (std::isnan(x)) return 0x7ff8000000000000ull;
  if (x == 0) return 0;
  return std::bit_cast<std::uint64_t>(x);
}

CfRangeStats range_stats(std::span<const values::CellValue> cells) {
  CfRangeStats s;
  for (const auto& cell : cells) {
    switch (cell.tag()) {
      case values::ValueTag::Number: {
        const double x = cell.as_number();
        s.sorted_numbers.push_back(x);
        s.sum += x;
        ++s.number_counts[number_key(x)];
        break;
      }
      case values::ValueTag::Text: {
        const std::string_view text = cell.text_view();
        ++s.text_counts[base::to_lower(text)];
        if (!has_letter_e(text))
          if (const auto n = values::parse_number_text(text)) ++s.numeric_text_counts[number_key(*n)];
        break;
      }
      case values::ValueTag::Boolean: ++s.boolean_counts[cell.as_boolean() ? 1 : 0]; break;
      default: break;
    }
  }
  const auto& v = s.sorted_numbers;
  s.count = v.size();
  // The mean as a running update, in the cells' order.
  double mean = 0;
  for (std::size_t i = 0; i < v.size(); ++i) mean += (v[i] - mean) / static_cast<double>(i + 1);
  s.mean = mean;
  if (v.size() >= 2) {
    double squares = 0;
    for (double x : v) squares += (x - mean) * (x - mean);
    s.std_dev = std::sqrt(squares / static_cast<double>(v.size() - 1));
    std::sort(s.sorted_numbers.begin(), s.sorted_numbers.end());
  }
  if (!v.empty()) {
    s.min = v.front();
    s.max = v.back();
  }
  return s;
}

double percentile_inclusive(std::span<const double> sorted, double p) {
  if (sorted.empty()) return 0;
  if (std::isnan(p)) return sorted.front();
  return functions::percentile_inclusive(sorted, std::clamp(p, 0.0, 1.0));
}

std::optional<NaiveDate> shift_date_by_months(NaiveDate date, std::int64_t months) {
  const std::int64_t total = static_cast<std::int64_t>(date.year) * 12 + (date.month - 1) + months;
  const std::int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const auto month = static_cast<std::uint32_t>(total - year * 12 + 1);
  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  const std::uint32_t last = values::days_in_month(static_cast<std::int32_t>(year), month);
  return in_range(year, month, std::min(date.day, last));
}

std::optional<NaiveDate> quarter_end(NaiveDate date) {
  const std::uint32_t last_month = (date.month - 1) / 3 * 3 + 3;
  const std::int64_t year = last_month == 12 ? date.year + 1 : date.year;
  const std::uint32_t next_month = last_month == 12 ? 1 : last_month + 1;
  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  return from_day_number(values::days_from_civil(year, next_month, 1) - 1);
}

namespace internal {

bool top_matches(const CellValue& cell, const cond::Top& c, const CfRangeStats& stats) {
  const auto& sorted = stats.sorted_numbers;
  if (!cell.is_number() || c.rank == 0 || sorted.empty()) return false;
  const double x = cell.as_number();
  const std::size_t n = sorted.size();
  const std::size_t k = std::min<std::size_t>(c.rank, n);
  if (!c.percent) return c.bottom ? x <= sorted[k - 1] : x >= sorted[n - k];
  if (c.bottom) return x <= percentile_inclusive(sorted, std::min<std::uint32_t>(c.rank, 100) / 100.0);
  const double p = c.rank > 100 ? 0 : (100.0 - c.rank) / 100.0;
  return x >= percentile_inclusive(sorted, p);
}

bool average_matches(const CellValue& cell, const cond::Average& c, const CfRangeStats& stats) {
  if (!cell.is_number() || stats.count == 0) return false;
  const double x = cell.as_number();
  double threshold = stats.mean;
  if (c.std_dev >= 1) threshold += (c.above ? 1.0 : -1.0) * c.std_dev * stats.std_dev;
  if (c.above) return c.equal_average ? x >= threshold : x > threshold;
  return c.equal_average ? x <= threshold : x < threshold;
}

// A number and a text that reads as it count as the same value; texts compare
// without case; a text in exponent form never meets a number.
bool duplicates_match(const CellValue& cell, const cond::Duplicates& c, const CfRangeStats& stats) {
  std::uint64_t count = 0;
  switch (cell.tag()) {
    case values::ValueTag::Number: {
      const std::uint64_t key = number_key(cell.as_number());
      count = count_of(stats.number_counts, key) + count_of(stats.numeric_text_counts, key);
      break;
    }
    case values::ValueTag::Text: {
      const std::string lower = base::to_lower(cell.text_view());
      if (const auto it = stats.text_counts.find(lower); it != stats.text_counts.end()) count = it->second;
      if (!has_letter_e(lower))
        if (const auto n = values::parse_number_text(lower)) count += count_of(stats.number_counts, number_key(*n));
      break;
    }
    case values::ValueTag::Boolean: count = stats.boolean_counts[cell.as_boolean() ? 1 : 0]; break;
    default: return false;
  }
  return c.unique ? count < 2 : count >= 2;
}

bool time_period_matches(const CellValue& cell, const cond::TimePeriod& c, NaiveDate today) {
  if (!cell.is_number()) return false;
  const double x = cell.as_number();
  if (!std::isfinite(x) || x < 1 || x > kLastSerial) return false;
  const auto date = values::serial_to_naive_date(x);  // serial 60 is 1900-03-01
  if (!date) return false;
  const auto window = period_window(c.period, today);
  if (!window) return false;
  const std::int64_t d = day_number(*date);
  return window->start <= d && d <= window->end;
}

}  // namespace internal

}  // namespace cf
