// Date and time sections: the value is a day serial of the 1900 date system.
#include <cmath>
#include <utility>  // base/saturating_cast.h needs it and lacks it

#include "base/saturating_cast.h"
#include "formats/internal/renderers.h"
#include "formats/internal/rounding.h"
#include "formats/internal/text_util.h"
#include "values/dates.h"

namespace formats::internal {

namespace {

using K = FormatTokenKind;

// 0 is Sunday.
int weekday_of(std::int64_t whole, const values::Ymd& ymd) {
  constexpr int kSaturday = 6, kMonday = 1, kThursday = 4;
  if (whole == 0) return kSaturday;
  if (whole < 0) return kMonday;
  if (whole == 60) return kThursday;  // the fictitious 1900-02-29 takes 1900-03-01's
  if (ymd.month < 1 || ymd.month > 12 || ymd.day < 1 || ymd.day > values::days_in_month(ymd.year, ymd.month))
    return kMonday;
  std::int64_t days = values::days_from_civil(ymd.year, ymd.month, ymd.day);
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

void two_digits(std::string& out, std::uint64_t v) { append_padded(out, v, 2); }

std::string_view first_char(std::string_view s) { return s.empty() ? s : s.substr(0, utf8_len(s, 0)); }

}  // namespace

std::string render_date_time(double x, const FormatSection& sec, const LocaleInfo& loc) {
  auto whole = base::saturating_cast<std::int64_t>(std::floor(x));
  auto t = base::saturating_cast<std::uint64_t>(round_half_away(std::fabs(x - std::trunc(x)) * 86400));
  // A time within half a second of midnight shows midnight of the next day
  // rather than midnight of the same day.
  if (t >= 86400) {
    t = 0;
    if (x >= 0 && whole < INT64_MAX) ++whole;
  }
  values::Ymd ymd = whole == 0 ? values::Ymd{1900, 1, 0} : values::serial_to_ymd(static_cast<double>(whole));

  bool am_pm = false, elapsed_h = false, elapsed_m = false;
  for (const auto& tok : sec.tokens) {
    am_pm = am_pm || tok.kind == K::AmPm;
    elapsed_h = elapsed_h || tok.kind == K::ElapsedHours;
    elapsed_m = elapsed_m || tok.kind == K::ElapsedMinutes;
  }
  const std::uint64_t hour = (t / 3600) % 24, minute = (t % 3600) / 60, second = t % 60;
  std::uint64_t clock_hour = hour;
  if (am_pm) clock_hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  const std::string& designator = hour < 12 ? loc.am_designator : loc.pm_designator;
  const auto total = base::saturating_cast<std::uint64_t>(round_half_away(std::fabs(x) * 86400));
  const bool month_ok = ymd.month >= 1 && ymd.month <= 12;

  std::string out;
  for (const auto& tok : sec.tokens) {
    switch (tok.kind) {
      case K::Literal: out += tok.text; break;
      case K::Space: out.push_back(' '); break;
      case K::Year4:
        if (ymd.year < 0) out.push_back('-');
        append_padded(out, static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(ymd.year))), 4);
        break;
      case K::Year2: two_digits(out, static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(ymd.year)) % 100)); break;
      case K::Month2: two_digits(out, ymd.month); break;
      case K::Month1: append_uint(out, ymd.month); break;
      case K::Day2: two_digits(out, ymd.day); break;
      case K::Day1: append_uint(out, ymd.day); break;
      case K::Hour2: two_digits(out, clock_hour); break;
      case K::Hour1: append_uint(out, clock_hour); break;
      case K::Minute2: two_digits(out, elapsed_h ? (total % 3600) / 60 : minute); break;
      case K::Minute1: append_uint(out, elapsed_h ? (total % 3600) / 60 : minute); break;
      case K::Second2: two_digits(out, elapsed_h || elapsed_m ? total % 60 : second); break;
      case K::Second1: append_uint(out, elapsed_h || elapsed_m ? total % 60 : second); break;
      case K::AmPm:
        if (ascii_upper(tok.text) == "A/P") out += first_char(designator);
        else out += designator;
        break;
      case K::ElapsedHours: append_uint(out, total / 3600); break;
      case K::ElapsedMinutes:
        if (elapsed_h) two_digits(out, (total % 3600) / 60);
        else append_uint(out, total / 60);
        break;
      case K::ElapsedSeconds:
        if (elapsed_h || elapsed_m) two_digits(out, total % 60);
        else append_uint(out, total);
        break;
      case K::DayNameShort: out += loc.short_day_names[static_cast<std::size_t>(weekday_of(whole, ymd))]; break;
      case K::DayNameFull: out += loc.day_names[static_cast<std::size_t>(weekday_of(whole, ymd))]; break;
      case K::MonthNameShort:
        if (month_ok) out += loc.short_month_names[ymd.month - 1];
        break;
      case K::MonthNameFull:
        if (month_ok) out += loc.month_names[ymd.month - 1];
        break;
      case K::MonthLetter:
        if (month_ok) out += first_char(loc.month_names[ymd.month - 1]);
        break;
      default: break;
    }
  }
  return out;
}

}  // namespace formats::internal
