// Working days: WORKDAY, WORKDAY.INTL, NETWORKDAYS and NETWORKDAYS.INTL.
// Counts over long spans go by whole weeks, so every answer equals the
// day-by-day walk without taking time proportional to the span.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/datetime_common.h"
#include "functions/internal/text_datetime_families.h"
#include "values/coerce.h"
#include "values/number_display.h"

namespace functions::internal {
namespace {

using values::NaiveDate;

// Seven weekend flags, Monday first.
struct WeekendMask {
  std::array<bool, 7> off{false, false, false, false, false, true, true};
  bool is_off(std::int64_t serial) const { return off[static_cast<std::size_t>((serial_weekday(serial) + 6) % 7)]; }
  int working_per_week() const { return static_cast<int>(std::count(off.begin(), off.end(), false)); }
};

std::optional<WeekendMask> mask_from_text(std::string_view s) {
  if (s.size() != 7) return std::nullopt;
  WeekendMask m;
  for (std::size_t i = 0; i < 7; ++i) {
    if (s[i] != '0' && s[i] != '1') return std::nullopt;
    m.off[i] = s[i] == '1';
  }
  return m;
}

std::expected<WeekendMask, CellValue> parse_weekend(const CellValue& v) {
  if (v.is_number()) {
    if (auto m = mask_from_text(values::format_number_display(v.as_number()))) return *m;
  } else if (v.is_text()) {
    if (auto m = mask_from_text(v.text_view())) return *m;
  }
  auto x = values::coerce_to_number(v);
  if (!x) return std::unexpected(CellValue::error(x.error()));
  const std::int32_t code = base::saturating_cast<std::int32_t>(*x);
  WeekendMask m;
  m.off.fill(false);
  if (code >= 1 && code <= 7) {
    // Code 1 is Saturday and Sunday; each next code moves the pair back a day.
    m.off[static_cast<std::size_t>((code + 4) % 7)] = true;
    m.off[static_cast<std::size_t>((code + 5) % 7)] = true;
  } else if (code >= 11 && code <= 17) {
    m.off[static_cast<std::size_t>((code - 11 + 6) % 7)] = true;
  } else {
    return std::unexpected(CellValue::error(CellErrorKind::Num));
  }
  return m;
}

// Whole serials for counting working days. No calendar conversion happens on
// this road, so every whole float up to 2^62 counts exactly (the shared
// 1e15 bound would move later dates and holidays onto 1e15).
std::int64_t counting_serial(double x) { return whole_serial(x, 0x1p62); }

// Distinct whole holiday serials, sorted; errors and unreadable texts skipped.
std::vector<std::int64_t> holiday_serials(const CellValue& arg) {
  std::vector<std::int64_t> out;
  for (const CellValue& v : flatten_value_refs(arg)) {
    if (v.is_error() || v.is_array()) continue;
    auto x = values::coerce_to_number(v);
    if (!x || !std::isfinite(*x)) continue;
    out.push_back(counting_serial(*x));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Working days among the serials lo..hi (both included, clipped to 0 and up).
std::int64_t count_working(std::int64_t lo, std::int64_t hi, const WeekendMask& mask,
                           const std::vector<std::int64_t>& holidays) {
  lo = std::max<std::int64_t>(lo, 0);
  if (hi < lo) return 0;
  const std::int64_t span = hi - lo + 1;
  std::int64_t count = span / 7 * mask.working_per_week();
  for (std::int64_t s = lo + span / 7 * 7; s <= hi; ++s) count += mask.is_off(s) ? 0 : 1;
  auto first = std::lower_bound(holidays.begin(), holidays.end(), lo);
  auto last = std::upper_bound(holidays.begin(), holidays.end(), hi);
  for (auto it = first; it != last; ++it) count -= mask.is_off(*it) ? 0 : 1;
  return count;
}

// The serial reached after `days` working days from `start`, or none when the
// walk would give up after examining 3 * |days| + 1000 days.
std::optional<std::int64_t> advance_workdays(std::int64_t start, std::int32_t days, const WeekendMask& mask,
                                             const std::vector<std::int64_t>& holidays) {
  if (days == 0) return start;
  const std::int64_t want = std::abs(static_cast<std::int64_t>(days));
  const std::int64_t limit = 3 * want + 1000;
  auto working_in_first = [&](std::int64_t k) {
    return days > 0 ? count_working(start + 1, start + k, mask, holidays)
                    : count_working(start - k, start - 1, mask, holidays);
  };
  if (working_in_first(limit) < want) return std::nullopt;
  // The first step count whose prefix holds `want` working days.
  std::int64_t lo = 1, hi = limit;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (working_in_first(mid) >= want) hi = mid;
    else lo = mid + 1;
  }
  return days > 0 ? start + lo : start - lo;
}

// The arguments both kinds share: two numbers (errors first, whole), the
// weekend of the .INTL forms, then the holidays.
struct WorkArgs {
  double first, second;
  WeekendMask mask;
  std::vector<std::int64_t> holidays;
};
std::expected<WorkArgs, CellValue> work_args(Args args, bool intl) {
  auto numbers = two_numbers(args);
  if (!numbers) return std::unexpected(numbers.error());
  WorkArgs w{numbers->a, numbers->b, WeekendMask{}, {}};
  std::size_t holiday_pos = 2;
  if (intl) {
    if (args.size() > 2) {
      auto m = parse_weekend(args[2]);
      if (!m) return std::unexpected(m.error());
      w.mask = *m;
    }
    holiday_pos = 3;
  }
  if (args.size() > holiday_pos) w.holidays = holiday_serials(args[holiday_pos]);
  return w;
}

CellValue workday(Args args, const char* name, bool intl) {
  auto w = work_args(args, intl);
  if (!w) return w.error();
  const std::int32_t d = base::saturating_cast<std::int32_t>(w->second);
  auto start_date = values::serial_to_naive_date(w->first);
  if (!start_date || serial_past_last_date(w->first))
    return fail(CellErrorKind::Num, "{}: invalid start date serial number {}", name, plain_number_text(w->first));
  const auto from = static_cast<std::int64_t>(values::naive_date_to_serial(*start_date));
  auto reached = advance_workdays(from, d, w->mask, w->holidays);
  if (!reached) return fail(CellErrorKind::Num, "{}: could not compute workday after advancing {} days", name, d);
  if (*reached < 0) return fail(CellErrorKind::Num, "{}: resulting date is before the epoch", name);
  // Checked before the calendar, which would clamp it onto the last date.
  if (*reached > kLastDateSerial) return fail(CellErrorKind::Num, "{}: resulting date is after 9999-12-31", name);
  const double serial = values::naive_date_to_serial(*values::serial_to_naive_date(static_cast<double>(*reached)));
  return CellValue::number(serial);
}

CellValue networkdays(Args args, const char* name, bool intl) {
  auto w = work_args(args, intl);
  if (!w) return w.error();
  if (std::floor(w->first) < 0 || std::floor(w->second) < 0)
    return fail(CellErrorKind::Num, "{}: date serial numbers must be >= 0", name);
  const std::int64_t a = counting_serial(w->first), b = counting_serial(w->second);
  const std::int64_t n = count_working(std::min(a, b), std::max(a, b), w->mask, w->holidays);
  return CellValue::number(static_cast<double>(b >= a ? n : -n));
}

}  // namespace

CellValue fn_workday(Args args) { return workday(args, "WORKDAY", false); }
CellValue fn_workday_intl(Args args) { return workday(args, "WORKDAY.INTL", true); }
CellValue fn_networkdays(Args args) { return networkdays(args, "NETWORKDAYS", false); }
CellValue fn_networkdays_intl(Args args) { return networkdays(args, "NETWORKDAYS.INTL", true); }

}  // namespace functions::internal
