// Date and time values: DATE, TIME, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND,
// DATEVALUE, TIMEVALUE, DAYS, EDATE and EOMONTH.
#include <cmath>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/datetime_common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"

namespace functions::internal {
namespace {

using values::NaiveDate;

// Errors first in argument order, then every argument as a date number.
template <std::size_t N>
std::expected<std::array<double, N>, CellValue> date_numbers(Args args) {
  if (const CellValue* e = first_error(args.first(N))) return std::unexpected(*e);
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto x = to_number(args[i]);
    if (!x) return std::unexpected(x.error());
    out[i] = *x;
  }
  return out;
}

CellValue date_body(Args args) {
  auto v = date_numbers<3>(args);
  if (!v) return v.error();
  std::int64_t y = base::saturating_cast<std::int32_t>((*v)[0]);
  if (y >= 0 && y < 1900) y += 1900;
  const std::int64_t m = static_cast<std::int64_t>(base::saturating_cast<std::int32_t>((*v)[1])) - 1;
  y += floor_div(m, 12);
  const auto month = static_cast<std::uint32_t>(floor_mod(m, 12) + 1);
  auto out_of_range = [] { return fail(CellErrorKind::Num, "DATE: resulting date is out of range"); };
  if (!year_in_calendar(y)) return out_of_range();
  const NaiveDate first{static_cast<std::int32_t>(y), month, 1};
  const std::int64_t day =
      values::days_from_civil(y, month, 1) + base::saturating_cast<std::int32_t>((*v)[2]) - 1;
  if (day < first_calendar_day() || day > last_calendar_day()) return out_of_range();
  const NaiveDate date = values::civil_from_days(day);
  double serial = values::naive_date_to_serial(date);
  // Counting forward over February 1900 passes the fictitious 29th.
  constexpr NaiveDate kMarch1900{1900, 3, 1};
  if (first < kMarch1900 && date >= kMarch1900) serial -= 1;
  return CellValue::number(serial);
}

// YEAR, MONTH and DAY.
template <typename Part>
CellValue ymd_part(const CellValue& arg, const char* name, Part part) {
  if (arg.is_error()) return arg;
  auto x = to_number(arg);
  if (!x) return x.error();
  if (*x < 0) return fail(CellErrorKind::Num, "{}: serial number must be non-negative, got {}", name, plain_number_text(*x));
  return CellValue::number(static_cast<double>(part(values::serial_to_ymd(*x))));
}

// HOUR, MINUTE and SECOND: seconds into the day, 0..86400.
std::expected<std::uint32_t, CellValue> day_seconds(const CellValue& arg) {
  if (arg.is_error()) return std::unexpected(arg);
  auto x = to_number(arg);
  if (!x) return std::unexpected(x.error());
  return base::saturating_cast<std::uint32_t>(std::round((*x - std::floor(*x)) * 86400.0));
}

// DATEVALUE and TIMEVALUE: the argument as trimmed text.
std::expected<std::string, CellValue> trimmed_text(const CellValue& arg) {
  auto t = text_arg(arg);
  if (!t) return std::unexpected(t.error());
  return std::string(base::trim_white_space(t->view()));
}

CellValue month_shift(Args args, bool end_of_month) {
  const char* name = end_of_month ? "EOMONTH" : "EDATE";
  auto v = date_numbers<2>(args);
  if (!v) return v.error();
  const std::int32_t months = base::saturating_cast<std::int32_t>((*v)[1]);
  if (std::floor((*v)[0]) < 0)
    return fail(CellErrorKind::Num, "{}: invalid start date serial number {}", name, plain_number_text((*v)[0]));
  const NaiveDate start = *values::serial_to_naive_date((*v)[0]);
  const std::int64_t total = static_cast<std::int64_t>(start.year) * 12 + (start.month - 1) + months;
  const std::int64_t year = floor_div(total, 12);
  const auto month = static_cast<std::uint32_t>(floor_mod(total, 12) + 1);
  if (!year_in_calendar(year)) {
    if (end_of_month)
      return fail(CellErrorKind::Num, "EOMONTH: could not construct end-of-month date for {}-{}", year, month);
    return fail(CellErrorKind::Num, "EDATE: could not compute date after adding {} months", months);
  }
  const std::uint32_t last = values::days_in_month(static_cast<std::int32_t>(year), month);
  const NaiveDate date{static_cast<std::int32_t>(year), month, end_of_month ? last : std::min(start.day, last)};
  const double serial = values::naive_date_to_serial(date);
  if (serial <= 0) return fail(CellErrorKind::Num, "{}: resulting date is before the epoch", name);
  return CellValue::number(serial);
}

CellValue edate_body(Args args) { return month_shift(args, false); }
CellValue eomonth_body(Args args) { return month_shift(args, true); }

}  // namespace

CellValue fn_date(Args args) { return any_array(args) ? map_over_arrays(args, date_body) : date_body(args); }
CellValue fn_edate(Args args) { return any_array(args) ? map_over_arrays(args, edate_body) : edate_body(args); }
CellValue fn_eomonth(Args args) { return any_array(args) ? map_over_arrays(args, eomonth_body) : eomonth_body(args); }

CellValue fn_time(Args args) {
  auto v = date_numbers<3>(args);
  if (!v) return v.error();
  // Two's-complement wrapping, done in unsigned arithmetic.
  auto u = [](double x) { return static_cast<std::uint64_t>(base::saturating_cast<std::int64_t>(x)); };
  const auto total = static_cast<std::int64_t>(u((*v)[0]) * 3600u + u((*v)[1]) * 60u + u((*v)[2]));
  if (total < 0) return fail(CellErrorKind::Num, "TIME: total seconds must be non-negative, got {}", total);
  return CellValue::number(static_cast<double>(total % 86400) / 86400.0);
}

CellValue fn_year(Args args) {
  return ymd_part(args[0], "YEAR", [](const values::Ymd& d) { return static_cast<std::int64_t>(d.year); });
}
CellValue fn_month(Args args) {
  return ymd_part(args[0], "MONTH", [](const values::Ymd& d) { return static_cast<std::int64_t>(d.month); });
}
CellValue fn_day(Args args) {
  return ymd_part(args[0], "DAY", [](const values::Ymd& d) { return static_cast<std::int64_t>(d.day); });
}

CellValue fn_hour(Args args) {
  auto s = day_seconds(args[0]);
  if (!s) return s.error();
  return CellValue::number(*s / 3600);
}
CellValue fn_minute(Args args) {
  auto s = day_seconds(args[0]);
  if (!s) return s.error();
  return CellValue::number(*s % 3600 / 60);
}
CellValue fn_second(Args args) {
  auto s = day_seconds(args[0]);
  if (!s) return s.error();
  return CellValue::number(*s % 60);
}

CellValue fn_datevalue(Args args) {
  auto text = trimmed_text(args[0]);
  if (!text) return text.error();
  if (auto d = values::parse_date_text(*text)) return CellValue::number(*d);
  if (auto dt = values::parse_datetime_text(*text)) return CellValue::number(std::floor(*dt));
  return fail(CellErrorKind::Value, "DATEVALUE: could not parse '{}' as a date", *text);
}

CellValue fn_timevalue(Args args) {
  auto text = trimmed_text(args[0]);
  if (!text) return text.error();
  auto t = values::parse_time_text(*text);
  if (!t) return fail(CellErrorKind::Value, "TIMEVALUE: could not parse '{}' as a time", *text);
  return CellValue::number(*t);
}

CellValue fn_days(Args args) {
  auto v = date_numbers<2>(args);
  if (!v) return v.error();
  const double d = std::floor((*v)[0]) - std::floor((*v)[1]);
  if (!std::isfinite(d)) return CellValue::error(CellErrorKind::Num);
  return number_result(d);
}

}  // namespace functions::internal
