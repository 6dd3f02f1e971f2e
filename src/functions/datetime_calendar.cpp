// Calendar arithmetic: DATEDIF, DAYS360, YEARFRAC, WEEKDAY, WEEKNUM and
// ISOWEEKNUM. Dates come from serials through the calendar (serial 0 is
// 31 December 1899, serial 60 is 1 March 1900).
#include <cmath>
#include <string>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/datetime_common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"

namespace functions::internal {
namespace {

using values::NaiveDate;

bool is_last_of_february(NaiveDate d) { return d.month == 2 && d.day == values::days_in_month(d.year, 2); }

double thirty_360(NaiveDate a, std::int64_t d1, NaiveDate b, std::int64_t d2) {
  return static_cast<double>((static_cast<std::int64_t>(b.year) - a.year) * 360 +
                             (static_cast<std::int64_t>(b.month) - static_cast<std::int64_t>(a.month)) * 30 + d2 - d1);
}

// The return type of WEEKDAY and WEEKNUM, 1 when absent.
std::expected<std::int32_t, CellValue> return_type(Args args) {
  if (args.size() < 2) return 1;
  auto x = to_number(args[1]);
  if (!x) return std::unexpected(x.error());
  return base::saturating_cast<std::int32_t>(*x);
}

// First weekday (0 Sunday .. 6 Saturday) of a WEEKNUM return type; -1 for 21
// (ISO weeks); nullopt for an unknown type.
std::optional<int> week_start(std::int32_t type) {
  switch (type) {
    case 1: case 17: return 0;
    case 2: case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    case 15: return 5;
    case 16: return 6;
    case 21: return -1;
    default: return std::nullopt;
  }
}

// The ISO week of a serial from 0 (31 December 1899, a Saturday) to the last
// date; none outside.
std::optional<double> iso_week(double serial) {
  if (std::isnan(serial) || serial_past_last_date(serial)) return std::nullopt;
  const std::int64_t n = whole_serial(serial);
  if (n < 0) return std::nullopt;
  const int b = serial_weekday(n);
  const std::int64_t thursday = b == 0 ? n - 3 : n + (4 - b);
  if (thursday <= 0) return 52;
  const NaiveDate t = *values::serial_to_naive_date(static_cast<double>(thursday));
  const auto jan1 = static_cast<std::int64_t>(values::naive_date_to_serial(NaiveDate{t.year, 1, 1}));
  return static_cast<double>(floor_div(thursday - jan1, 7) + 1);
}

}  // namespace

CellValue fn_datedif(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  auto dates = two_numbers(args);
  if (!dates) return dates.error();
  const auto [start, end] = *dates;
  auto unit_text = text_arg(args[2]);
  if (!unit_text) return unit_text.error();
  const std::string unit = base::to_upper(unit_text->view());
  if (start > end) return fail(CellErrorKind::Num, "DATEDIF: start date must not be after end date");
  auto sd = values::serial_to_naive_date(start);
  if (!sd) return fail(CellErrorKind::Num, "DATEDIF: invalid start date serial number {}", plain_number_text(start));
  const NaiveDate a = *sd, b = *values::serial_to_naive_date(end);
  const std::int64_t y1 = a.year, y2 = b.year, m1 = a.month, m2 = b.month, d1 = a.day, d2 = b.day;
  std::int64_t r = 0;
  if (unit == "D") {
    return number_result(std::floor(end) - std::floor(start));
  } else if (unit == "M") {
    r = (y2 - y1) * 12 + (m2 - m1) - (d2 < d1 ? 1 : 0);
  } else if (unit == "Y") {
    r = y2 - y1 - ((m2 < m1 || (m2 == m1 && d2 < d1)) ? 1 : 0);
  } else if (unit == "MD") {
    r = d2 - d1;
    if (r < 0) {
      const bool january = m2 == 1;
      r += values::days_in_month(static_cast<std::int32_t>(january ? y2 - 1 : y2),
                                 static_cast<std::uint32_t>(january ? 12 : m2 - 1));
    }
  } else if (unit == "YM") {
    r = m2 - m1 - (d2 < d1 ? 1 : 0);
    if (r < 0) r += 12;
  } else if (unit == "YD") {
    // From the start's month and day in the end's year (the year before when
    // that lies after the end) to the end: never a year or more.
    auto anchor_in = [&](std::int32_t y) {
      if (a.month == 2 && a.day == 29 && !values::is_leap_year(y)) return NaiveDate{y, 3, 1};
      return NaiveDate{y, a.month, a.day};
    };
    NaiveDate anchor = anchor_in(b.year);
    if (b < anchor) anchor = anchor_in(b.year - 1);
    // Serials, so that the 29 February 1900 of this calendar counts.
    r = static_cast<std::int64_t>(values::naive_date_to_serial(b) - values::naive_date_to_serial(anchor));
  } else {
    return fail(CellErrorKind::Num, "DATEDIF: invalid unit '{}', expected Y, M, D, MD, YM, or YD", unit);
  }
  return CellValue::number(static_cast<double>(r));
}

CellValue fn_days360(Args args) {
  auto dates = two_numbers(args);
  if (!dates) return dates.error();
  const auto [start, end] = *dates;
  bool european = false;
  if (args.size() > 2) {
    auto m = values::coerce_to_bool(args[2]);
    if (!m) return CellValue::error(m.error());
    european = *m;
  }
  auto sd = values::serial_to_naive_date(start);
  if (!sd) return fail(CellErrorKind::Num, "DAYS360: invalid start date serial number {}", plain_number_text(start));
  auto ed = values::serial_to_naive_date(end);
  if (!ed) return fail(CellErrorKind::Num, "DAYS360: invalid end date serial number {}", plain_number_text(end));
  std::int64_t d1 = sd->day, d2 = ed->day;
  if (european) {
    if (d1 == 31) d1 = 30;
    if (d2 == 31) d2 = 30;
    return CellValue::number(thirty_360(*sd, d1, *ed, d2));
  }
  if (is_last_of_february(*sd)) {
    d1 = 30;
    if (is_last_of_february(*ed)) return CellValue::number(thirty_360(*sd, d1, *ed, 30));
  }
  if (d1 == 31) d1 = 30;
  if (d2 == 31 && d1 >= 30) d2 = 30;
  return CellValue::number(thirty_360(*sd, d1, *ed, d2));
}

CellValue fn_yearfrac(Args args) {
  auto dates = two_numbers(args);
  if (!dates) return dates.error();
  std::int32_t basis = 0;
  if (args.size() > 2) {
    auto b = to_number(args[2]);
    if (!b) return b.error();
    basis = base::saturating_cast<std::int32_t>(*b);
  }
  const double lo = std::min(dates->a, dates->b), hi = std::max(dates->a, dates->b);
  auto lo_date = values::serial_to_naive_date(lo);
  if (!lo_date) return fail(CellErrorKind::Num, "YEARFRAC: invalid start date serial number {}", plain_number_text(lo));
  const NaiveDate a = *lo_date, b = *values::serial_to_naive_date(hi);
  const auto days = static_cast<double>(calendar_days_between(a, b));
  std::int64_t d1 = a.day, d2 = b.day;
  switch (basis) {
    case 0:
      if (d1 == 31) d1 = 30;
      if (d2 == 31 && d1 >= 30) d2 = 30;
      return number_result(thirty_360(a, d1, b, d2) / 360);
    case 1: {
      if (a.year == b.year) return number_result(days / (values::is_leap_year(a.year) ? 366 : 365));
      double total = 0;
      for (std::int64_t y = a.year; y <= b.year; ++y) total += values::is_leap_year(y) ? 366 : 365;
      return number_result(days / (total / static_cast<double>(b.year - a.year + 1)));
    }
    case 2: return number_result(days / 360);
    case 3: return number_result(days / 365);
    case 4:
      if (d1 == 31) d1 = 30;
      if (d2 == 31) d2 = 30;
      return number_result(thirty_360(a, d1, b, d2) / 360);
    default: return fail(CellErrorKind::Num, "YEARFRAC: invalid basis {}, expected 0-4", basis);
  }
}

CellValue fn_weekday(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  auto type = return_type(args);
  if (!type) return type.error();
  // No calendar conversion here: far serials keep their own weekday.
  const std::int64_t n = whole_serial(*x, 0x1p62);
  if (n < 0) return fail(CellErrorKind::Num, "WEEKDAY: invalid serial number");
  const int t = serial_weekday(n);
  int shift = 0, base_value = 1;  // value = ((t - shift) mod 7) + base_value
  switch (*type) {
    case 1: case 17: break;
    case 2: case 11: shift = 1; break;
    case 3: shift = 1; base_value = 0; break;
    case 12: shift = 2; break;
    case 13: shift = 3; break;
    case 14: shift = 4; break;
    case 15: shift = 5; break;
    case 16: shift = 6; break;
    default: return fail(CellErrorKind::Num, "WEEKDAY: invalid return_type {}", *type);
  }
  return CellValue::number(static_cast<double>(floor_mod(t - shift, 7) + base_value));
}

CellValue fn_weeknum(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  auto type = return_type(args);
  if (!type) return type.error();
  auto date = values::serial_to_naive_date(*x);
  auto invalid_date = [&] {
    return fail(CellErrorKind::Num, "WEEKNUM: invalid date serial number {}", plain_number_text(*x));
  };
  if (!date || serial_past_last_date(*x)) return invalid_date();
  auto first_day = week_start(*type);
  if (!first_day) return fail(CellErrorKind::Num, "WEEKNUM: invalid return_type {}", *type);
  if (*first_day < 0) {
    auto week = iso_week(*x);
    if (!week) return invalid_date();
    return CellValue::number(*week);
  }
  // Serial 0 is day 0 of January 1900, in the week before that year's first.
  const bool day_zero = std::floor(*x) == 0;
  const std::int32_t year = day_zero ? 1900 : date->year;
  const auto jan1 = static_cast<std::int64_t>(values::naive_date_to_serial(NaiveDate{year, 1, 1}));
  const std::int64_t offset = floor_mod(serial_weekday(jan1) - *first_day, 7);
  const std::int64_t day = day_zero ? 0 : day_of_year(*date);
  return CellValue::number(static_cast<double>(floor_div(offset + day - 1, 7) + 1));
}

CellValue fn_isoweeknum(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  auto week = iso_week(*x);
  if (!week) return fail(CellErrorKind::Num, "ISOWEEKNUM: invalid date serial number {}", plain_number_text(*x));
  return CellValue::number(*week);
}

}  // namespace functions::internal
