// Date and time functions through the registry. Expected values are the
// published edge cases; date serials were computed independently as days
// after 30 December 1899 with Python's datetime (for dates from March 1900).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "support.h"
#include "values/now.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

// Serials of the dates the cases use.
constexpr double k2024_01_01 = 45292, k2024_01_07 = 45298, k2024_01_12 = 45303, k2024_01_13 = 45304,
                 k2024_01_15 = 45306, k2024_01_31 = 45322, k2024_02_29 = 45351, k2024_03_01 = 45352,
                 k2024_03_15 = 45366, k2024_03_31 = 45382, k2024_12_31 = 45657, k2025_02_10 = 45698,
                 k2023_01_01 = 44927, k2023_02_28 = 44985, k2023_06_01 = 45078, k2021_06_01 = 44348;

TEST(DateValues, Date) {
  run_cases({
      {"DATE", {num(1900), num(1), num(1)}, num(1)},
      {"DATE", {num(1900), num(2), num(29)}, num(60)},
      {"DATE", {num(1900), num(2), num(30)}, num(61)},
      {"DATE", {num(1900), num(3), num(1)}, num(61)},
      {"DATE", {num(1900), num(1), num(61)}, num(61)},
      {"DATE", {num(1900), num(3), num(0)}, num(59)},
      {"DATE", {num(1900), num(1), num(0)}, num(0)},
      {"DATE", {num(1900), num(1), num(-1)}, num(-1)},
      {"DATE", {num(1899), num(12), num(31)}, num(693962)},
      {"DATE", {num(3799), num(12), num(31)}, num(693962)},
      {"DATE", {num(2024), num(14), num(1)}, num(45689)},
      {"DATE", {num(2024), num(0), num(1)}, num(45261)},
      {"DATE", {num(2024), num(1), num(1.9)}, num(k2024_01_01)},
      {"DATE", {num(300000), num(1), num(1)}, err(K::Num, "DATE: resulting date is out of range")},
      {"DATE", {num(2000), num(1), num(1e9)}, err(K::Num, "DATE: resulting date is out of range")},
      {"DATE", {boolean(true), num(1), num(1)}, num(367)},
      {"DATE", {null(), num(1), num(1)}, num(1)},
      {"DATE", {txt("2024"), num(1), num(1)}, num(k2024_01_01)},
      {"DATE", {txt("abc"), num(1), num(1)}, err(K::Value)},
      {"DATE", {txt("abc"), err(K::Na, "m"), num(1)}, err(K::Na, "m")},
  });
}

TEST(DateValues, TimeAndParts) {
  run_cases({
      {"TIME", {num(12), num(0), num(0)}, num(0.5)},
      {"TIME", {num(24), num(0), num(0)}, num(0)},
      {"TIME", {num(1), num(-30), num(0)}, num(1800.0 / 86400)},
      {"TIME", {num(0), num(0), num(59.9)}, num(59.0 / 86400)},
      {"TIME", {num(0), num(0), num(-1)}, err(K::Num, "TIME: total seconds must be non-negative, got -1")},
      {"YEAR", {num(0)}, num(1900)},
      {"MONTH", {num(0)}, num(1)},
      {"DAY", {num(0)}, num(0)},
      {"MONTH", {num(60)}, num(2)},
      {"DAY", {num(60)}, num(29)},
      {"YEAR", {num(5000000)}, num(9999)},
      {"YEAR", {num(-0.5)}, err(K::Num, "YEAR: serial number must be non-negative, got -0.5")},
      {"DAY", {num(-1)}, err(K::Num, "DAY: serial number must be non-negative, got -1")},
      {"YEAR", {num(k2024_02_29 + 0.7)}, num(2024)},
      {"DAY", {txt("2024-02-29")}, num(29)},
      {"YEAR", {arr({{num(1)}}).as_array().data()[0]}, num(1900)},
      {"HOUR", {num(0.75)}, num(18)},
      {"HOUR", {num(-0.25)}, num(18)},
      {"HOUR", {num(0.999999)}, num(24)},
      {"MINUTE", {num(0.999999)}, num(0)},
      {"SECOND", {num(0.999999)}, num(0)},
      {"SECOND", {num(0.5 / 86400)}, num(1)},
      {"MINUTE", {num(14.5 / 24)}, num(30)},
      {"HOUR", {err(K::Ref, "m")}, err(K::Ref, "m")},
  });
}

TEST(DateValues, TextAndShifts) {
  run_cases({
      {"DATEVALUE", {txt("2024-01-15")}, num(k2024_01_15)},
      {"DATEVALUE", {txt("  1/15/2024 14:30  ")}, num(k2024_01_15)},
      {"DATEVALUE", {txt("14:30")}, err(K::Value, "DATEVALUE: could not parse '14:30' as a date")},
      {"DATEVALUE", {num(12)}, err(K::Value, "DATEVALUE: could not parse '12' as a date")},
      {"TIMEVALUE", {txt("14:30")}, num(14.5 / 24)},
      {"TIMEVALUE", {txt("2:30 PM")}, num(14.5 / 24)},
      {"TIMEVALUE", {txt("12:00:00 AM")}, num(0)},
      {"TIMEVALUE", {txt("2:30:15 pm")}, num((14 * 3600 + 30 * 60 + 15) / 86400.0)},
      {"TIMEVALUE", {txt("0:30 AM")}, err(K::Value, "TIMEVALUE: could not parse '0:30 AM' as a time")},
      {"TIMEVALUE", {txt("14:30 PM")}, err(K::Value, "TIMEVALUE: could not parse '14:30 PM' as a time")},
      {"TIMEVALUE", {txt("24:00")}, err(K::Value, "TIMEVALUE: could not parse '24:00' as a time")},
      {"TIMEVALUE", {txt("1/15/2024 14:30")},
       err(K::Value, "TIMEVALUE: could not parse '1/15/2024 14:30' as a time")},
      {"TIMEVALUE", {null()}, err(K::Value, "TIMEVALUE: could not parse '' as a time")},
      {"DAYS", {num(10.9), num(2.1)}, num(8)},
      {"DAYS", {num(1), num(5)}, num(-4)},
      {"EDATE", {num(31), num(1)}, num(59)},
      {"EDATE", {num(60), num(0)}, num(61)},
      {"EDATE", {num(0), num(0)}, err(K::Num, "EDATE: resulting date is before the epoch")},
      {"EDATE", {num(0), num(1)}, num(31)},
      {"EDATE", {num(100), num(-1.9)}, num(69)},
      {"EDATE", {num(100), num(-1)}, num(69)},
      {"EDATE", {num(-1), num(1)}, err(K::Num, "EDATE: invalid start date serial number -1")},
      {"EDATE", {num(1), num(2e9)}, err(K::Num, "EDATE: could not compute date after adding 2000000000 months")},
      {"EDATE", {num(k2024_01_31), num(1)}, num(k2024_02_29)},
      {"EOMONTH", {num(1), num(1)}, num(59)},
      {"EOMONTH", {num(k2024_01_15), num(0)}, num(k2024_01_31)},
      {"EOMONTH", {num(1), num(-1)}, err(K::Num, "EOMONTH: resulting date is before the epoch")},
      {"EOMONTH", {num(1), num(120000000)},
       err(K::Num, "EOMONTH: could not construct end-of-month date for 10001900-1")},
  });
}

TEST(DateValues, ArraysReachingTheBody) {
  // A nested array is mapped by DATE itself; a missing position is #N/A.
  const auto* date = functions::FunctionRegistry::instance().get("DATE");
  ASSERT_NE(date, nullptr);
  std::vector<CellValue> args{arr({{num(2024), num(1900)}, {num(2024), num(2024)}}), arr({{num(1), num(3)}}), num(1)};
  EXPECT_EQ(show(date->eval(args)), "{2x2:45292,61,#N/A,#N/A}");
  EXPECT_EQ(show(call("DATE", {num(2024), arr({{num(1), num(2)}}), num(1)})), "{1x2:45292,45323}");
}

TEST(CalendarArithmetic, Datedif) {
  run_cases({
      {"DATEDIF", {num(1), num(61), txt("D")}, num(60)},
      {"YEARFRAC", {num(1), num(61), num(3)}, num(59.0 / 365)},
      {"DATEDIF", {num(k2024_03_15), num(k2025_02_10), txt("YM")}, num(10)},
      {"DATEDIF", {num(k2024_03_15), num(k2025_02_10), txt("ym")}, num(10)},
      {"DATEDIF", {num(k2024_03_15), num(k2025_02_10), txt("M")}, num(10)},
      {"DATEDIF", {num(k2024_03_15), num(k2025_02_10), txt("Y")}, num(0)},
      {"DATEDIF", {num(k2024_03_15), num(k2025_02_10), txt("x")},
       err(K::Num, "DATEDIF: invalid unit 'X', expected Y, M, D, MD, YM, or YD")},
      {"DATEDIF", {num(10.7), num(10.2), txt("D")}, err(K::Num, "DATEDIF: start date must not be after end date")},
      {"DATEDIF", {num(k2024_01_31), num(k2024_03_01), txt("MD")}, num(-1)},
      // YD: from the start's month and day in the end's year, or the year before
      // (29 February rolling to 1 March); worked in Python's datetime.
      {"DATEDIF", {num(k2021_06_01), num(k2024_02_29), txt("YD")}, num(273)},
      {"DATEDIF", {num(k2023_06_01), num(k2024_02_29), txt("YD")}, num(273)},
      {"DATEDIF", {num(k2023_01_01), num(k2024_02_29), txt("YD")}, num(59)},
      {"DATEDIF", {num(43890), num(44986), txt("YD")}, num(0)},    // 2020-02-29 to 2023-03-01
      {"DATEDIF", {num(43890), num(44985), txt("YD")}, num(364)},  // 2020-02-29 to 2023-02-28
      {"DATEDIF", {num(k2024_02_29), num(45657), txt("YD")}, num(306)},
      {"DATEDIF", {num(44926), num(45656), txt("YD")}, num(365)},  // 2022-12-31 to 2024-12-30
      {"DATEDIF", {num(1), num(61), txt("YD")}, num(60)},          // 29 February 1900 counts, as in D
      {"DATEDIF", {num(-2), num(5), txt("D")}, err(K::Num, "DATEDIF: invalid start date serial number -2")},
      {"DATEDIF", {num(1), num(2), err(K::Na, "u")}, err(K::Na, "u")},
  });
}

TEST(CalendarArithmetic, Days360AndYearfrac) {
  run_cases({
      {"DAYS360", {num(k2024_02_29), num(k2024_03_31)}, num(30)},
      {"DAYS360", {num(k2024_02_29), num(k2024_03_31), boolean(true)}, num(31)},
      {"YEARFRAC", {num(k2024_02_29), num(k2024_03_31), num(0)}, num(32.0 / 360)},
      {"DAYS360", {num(k2023_02_28), num(k2024_02_29 - 1)}, num(358)},
      {"DAYS360", {num(k2023_02_28), num(k2024_02_29 - 1), boolean(true)}, num(360)},
      {"DAYS360", {num(k2024_03_31), num(k2024_02_29)}, num(-31)},
      {"DAYS360", {num(-1), num(5)}, err(K::Num, "DAYS360: invalid start date serial number -1")},
      {"DAYS360", {num(1), num(-5)}, err(K::Num, "DAYS360: invalid end date serial number -5")},
      {"DAYS360", {num(1), num(5), txt("maybe")}, err(K::Value)},
      {"DAYS360", {num(1), num(5), err(K::Na, "m")}, err(K::Na)},
      {"YEARFRAC", {num(k2024_01_01), num(k2024_12_31), num(1)}, num(365.0 / 366)},
      {"YEARFRAC", {num(k2023_01_01), num(k2024_01_01), num(1)}, num(365.0 / 365.5)},
      {"YEARFRAC", {num(k2024_01_01), num(k2023_01_01), num(1)}, num(365.0 / 365.5)},
      {"YEARFRAC", {num(1), num(2), num(5)}, err(K::Num, "YEARFRAC: invalid basis 5, expected 0-4")},
      {"YEARFRAC", {num(-1), num(2), num(5)}, err(K::Num, "YEARFRAC: invalid start date serial number -1")},
      {"YEARFRAC", {num(k2024_01_01), num(k2024_12_31), num(1.9)}, num(365.0 / 366)},
      {"YEARFRAC", {num(k2024_01_01), num(k2024_12_31), num(2)}, num(365.0 / 360)},
      {"YEARFRAC", {num(k2024_01_31), num(k2024_03_31), num(4)}, num(60.0 / 360)},
  });
}

TEST(CalendarArithmetic, Weeks) {
  run_cases({
      {"WEEKDAY", {num(1)}, num(1)},
      {"WEEKDAY", {num(61)}, num(5)},
      {"WEEKDAY", {num(0)}, num(7)},  // serial 0 is a date: the Saturday before serial 1
      {"WEEKDAY", {num(-1)}, err(K::Num, "WEEKDAY: invalid serial number")},
      {"WEEKDAY", {num(-1), num(99)}, err(K::Num, "WEEKDAY: invalid serial number")},
      {"WEEKDAY", {num(k2024_01_01), num(2)}, num(1)},
      {"WEEKDAY", {num(k2024_01_01), num(3)}, num(0)},
      {"WEEKDAY", {num(k2024_01_01), num(16)}, num(3)},
      {"WEEKDAY", {num(k2024_01_01), num(4)}, err(K::Num, "WEEKDAY: invalid return_type 4")},
      {"WEEKDAY", {num(k2024_01_01), err(K::Ref, "m")}, err(K::Ref)},
      {"WEEKNUM", {num(k2024_01_07)}, num(2)},
      {"WEEKNUM", {num(k2024_01_07), num(2)}, num(1)},
      {"WEEKNUM", {num(1)}, num(1)},
      {"WEEKNUM", {num(0)}, num(0)},  // January 0 1900, before the Sunday week of 1 January
      {"WEEKNUM", {null()}, num(0)},
      {"WEEKNUM", {num(0), num(2)}, num(1)},  // the Monday week that holds 1 January
      {"WEEKNUM", {num(-1)}, err(K::Num, "WEEKNUM: invalid date serial number -1")},
      {"WEEKNUM", {num(k2024_01_07), num(9)}, err(K::Num, "WEEKNUM: invalid return_type 9")},
      {"ISOWEEKNUM", {num(44200)}, num(1)},
      {"ISOWEEKNUM", {num(42737)}, num(1)},
      {"ISOWEEKNUM", {num(44564)}, num(1)},
      {"ISOWEEKNUM", {num(44197)}, num(53)},
      {"ISOWEEKNUM", {num(k2024_12_31)}, num(1)},
      {"ISOWEEKNUM", {num(0)}, num(52)},
      {"ISOWEEKNUM", {num(-1)}, err(K::Num, "ISOWEEKNUM: invalid date serial number -1")},
      {"ISOWEEKNUM", {num(1)}, num(52)},
  });
  // Return type 21 is the ISO week, over a span of days and years.
  for (double s = 0; s < 1200; s += 1) {
    double serial = s < 600 ? s : 44900 + s;
    ASSERT_EQ(show(call("WEEKNUM", {num(serial), num(21)})), show(call("ISOWEEKNUM", {num(serial)}))) << serial;
  }
}

TEST(WorkingDays, Workday) {
  const double mon = k2024_01_15, fri = k2024_01_12, sat = k2024_01_13;
  run_cases({
      {"WORKDAY", {num(fri), num(1)}, num(mon)},
      {"WORKDAY", {num(mon), num(-1)}, num(fri)},
      {"WORKDAY", {num(sat), num(0)}, num(sat)},
      {"WORKDAY", {num(fri), num(1), num(mon)}, num(mon + 1)},
      {"WORKDAY", {num(fri), num(1), num(sat)}, num(mon)},
      {"WORKDAY", {num(fri), num(1), arr({{txt("2024-01-15"), err(K::Na)}})}, num(mon + 1)},
      {"WORKDAY", {num(0.5), num(0)}, num(0)},
      {"WORKDAY", {num(-0.5), num(0)}, err(K::Num, "WORKDAY: invalid start date serial number -0.5")},
      {"WORKDAY", {num(10), num(-20)}, err(K::Num, "WORKDAY: could not compute workday after advancing -20 days")},
      {"WORKDAY", {num(59), num(1)}, num(61)},
      {"WORKDAY", {num(fri), num(10)}, num(k2024_01_12 + 14)},
      {"WORKDAY.INTL", {num(fri), num(5), txt("1111111")},
       err(K::Num, "WORKDAY.INTL: could not compute workday after advancing 5 days")},
      {"WORKDAY.INTL", {num(fri), num(5), txt("0000000")}, num(fri + 5)},
      {"WORKDAY.INTL", {num(fri), num(1), num(11)}, num(sat)},
      {"WORKDAY.INTL", {num(fri), num(1), num(1111100)}, num(sat)},
      {"WORKDAY.INTL", {num(fri), num(1), num(8)}, err(K::Num)},
      {"WORKDAY.INTL", {num(fri), num(1), txt("weekend")}, err(K::Value)},
      {"WORKDAY.INTL", {num(fri), num(1), null()}, err(K::Num)},
      {"WORKDAY.INTL", {num(fri), num(1), txt(" 0000011 ")}, num(sat)},
      {"WORKDAY.INTL", {num(-1), num(1), num(8)}, err(K::Num)},
      {"WORKDAY.INTL", {num(fri), num(1), err(K::Ref, "m")}, err(K::Ref)},
  });
}

TEST(WorkingDays, LongWalksMatchTheDayByDayCount) {
  // 2024 runs Monday 1 January to Tuesday 31 December: 262 weekdays, so 261
  // working days after the first reach the last, and back again.
  EXPECT_EQ(show(call("WORKDAY", {num(k2024_01_01), num(261)})), show(num(k2024_12_31)));
  EXPECT_EQ(show(call("WORKDAY", {num(k2024_12_31), num(-261)})), show(num(k2024_01_01)));
  // The largest day count answers at once: far past the last serial the date
  // is 31 December 9999; with one working day a week the walk gives up.
  EXPECT_TRUE(is_error(call("WORKDAY", {num(1), num(1e12)}), K::Num, "WORKDAY: resulting date is after 9999-12-31"));
  EXPECT_TRUE(is_error(call("WORKDAY.INTL", {num(1), num(1e12), txt("1111110")}), K::Num,
                       "WORKDAY.INTL: could not compute workday after advancing 2147483647 days"));
  // Three working days a week just make 3 * d + 1000 examined days; two do not.
  EXPECT_TRUE(call("WORKDAY.INTL", {num(1), num(3000), txt("1111000")}).is_number());
  EXPECT_TRUE(is_error(call("WORKDAY.INTL", {num(1), num(3000), txt("1111100")}), K::Num,
                       "WORKDAY.INTL: could not compute workday after advancing 3000 days"));
}

TEST(WorkingDays, Networkdays) {
  const double mon = k2024_01_15, fri = k2024_01_12, sat = k2024_01_13;
  run_cases({
      {"NETWORKDAYS", {num(fri), num(mon)}, num(2)},
      {"NETWORKDAYS", {num(mon), num(fri)}, num(-2)},
      {"NETWORKDAYS", {num(sat), num(sat)}, num(0)},
      {"NETWORKDAYS", {num(0), num(5)}, num(4)},
      {"NETWORKDAYS", {num(-1), num(5)}, err(K::Num, "NETWORKDAYS: date serial numbers must be >= 0")},
      {"NETWORKDAYS", {num(fri), num(mon), arr({{num(mon), num(mon), num(sat)}})}, num(1)},
      {"NETWORKDAYS", {num(k2024_01_01), num(k2024_12_31)}, num(262)},
      {"NETWORKDAYS.INTL", {num(fri), num(mon), num(11)}, num(3)},
      {"NETWORKDAYS.INTL", {num(-1), num(mon), num(11)}, err(K::Num, "NETWORKDAYS.INTL: date serial numbers must be >= 0")},
      {"NETWORKDAYS.INTL", {num(0), num(mon), num(99)}, err(K::Num)},
      {"NETWORKDAYS", {err(K::Div0, "m"), num(1)}, err(K::Div0, "m")},
  });
}

TEST(CurrentTime, LocalSerial) {
  // The serial follows the local zone: 1970-01-01 00:00 UTC is serial 25569
  // in UTC and 19:00 of the day before five hours west of it.
  const char* saved = std::getenv("TZ");
  std::string old = saved ? saved : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(values::local_serial_of(0), 25569.0);
  EXPECT_EQ(values::local_serial_of(86400 + 43200), 25570.5);
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(values::local_serial_of(0), 25568.0 + 19.0 / 24);
  if (saved) setenv("TZ", old.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  EXPECT_TRUE(std::isfinite(values::now_serial()));
}

}  // namespace
