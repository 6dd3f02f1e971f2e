// Date and time functions through the evaluator: dates in cells (numbers,
// date texts, blanks), holiday ranges with errors in them, broadcasts over
// ranges and empty arguments. Serials are of the 1900 system, computed
// independently as days since 1899-12-30 (Python's datetime).
#include <gtest/gtest.h>

#include <cmath>

#include "common/eval_tables.h"
#include "values/now.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::show;
using eval_test::Workbook;

TEST(DateTimeFamily, DatesFromCells) {
  // A1 Friday 2024-01-12 (45303); A2 the text 2024-01-15; A3 TRUE; A4 "abc"; A5 blank.
  Workbook wb({{"A1", "45303"}, {"A2", "'2024-01-15"}, {"A3", "TRUE"}, {"A4", "abc"}, {"B1", "2024"},
               {"B2", "1"}, {"B3", "31"}});
  expect_table(wb, {
                       {"=DATE(B1,B2,B3)", "45322"},          // 2024-01-31
                       {"=DATE(A5,1,1)", "1"},                // empty year is 1900
                       {"=DATE(A3,1,1)", "367"},              // TRUE is year 1901
                       {"=DATE(\"2024\",1,1)", "45292"},
                       {"=DATE(A4,1,1)", "#VALUE!"},
                       {"=DAY(A2)", "15"},                    // a date text reads as its serial
                       {"=YEAR(B1:B3)", "{1905;1900;1900}"},  // serial 2024 is 1905-07-16
                       {"=MONTH({31,60,61})", "{1,2,3}"},     // 60 is the fictitious 1900-02-29
                       {"=DAYS(A2,A1)", "3"},
                       {"=EDATE(A1,B2:B3)", "{45334;46246}"},  // 2024-02-12, 2026-08-12
                       {"=EOMONTH(A1,0)", "45322"},
                       {"=WEEKDAY(A1)", "6"},                 // Friday
                       {"=WEEKDAY(A1,)", "6"},                // the empty return type defaults to 1
                       {"=WEEKDAY(A1,2)", "5"},
                       {"=WEEKNUM(A5)", "0"},                 // an empty cell is serial 0, January 0 1900
                       {"=TIMEVALUE(A5)", "#VALUE!"},
                       {"=DATEDIF(45366,45698,\"ym\")", "10"},  // 2024-03-15 to 2025-02-10
                       {"=YEARFRAC(45292,45657,1)", "0.997267759562842"},  // 365/366
                   });
  EXPECT_EQ(wb.value_of("=TIMEVALUE(A5)").error_message(), "TIMEVALUE: could not parse '' as a time");
}

TEST(DateTimeFamily, WorkingDaysWithHolidayRanges) {
  // Friday 2024-01-12 = 45303; H1 Monday 45306; H2 the text of Tuesday 2024-01-16; H3 #N/A;
  // H4 blank; H5 Saturday 45304.
  Workbook wb({{"A1", "45303"}, {"H1", "45306"}, {"H2", "'2024-01-16"}, {"H3", "#N/A"}, {"H5", "45304"}});
  expect_table(wb, {
                       {"=WORKDAY(A1,1)", "45306"},
                       {"=WORKDAY(A1,1,H1)", "45307"},
                       {"=WORKDAY(A1,1,H1:H5)", "45308"},       // both holidays skipped, #N/A ignored
                       {"=WORKDAY(A1,{1,2},H1:H2)", "{45308,45309}"},  // holidays read whole
                       {"=NETWORKDAYS(A1,45306)", "2"},
                       {"=NETWORKDAYS(45306,A1)", "-2"},
                       {"=NETWORKDAYS(A1,45310,H1:H5)", "4"},   // six days Fri 12 to Fri 19, less Mon and Tue
                       {"=NETWORKDAYS(A1,45310,H5)", "6"},      // a Saturday holiday changes nothing
                       {"=WORKDAY.INTL(A1,1,11)", "45304"},     // Sunday-only weekend: Saturday works
                       {"=WORKDAY.INTL(A1,1,,H1:H5)", "#NUM!"}, // weekend written empty
                       {"=WORKDAY.INTL(A1,1,\"0000000\")", "45304"},
                       {"=NETWORKDAYS(0,5)", "4"},  // serial 0 is a Saturday
                   });
}

// Serial 0 (31 December 1899, a Saturday in this calendar, as a blank cell
// reads) is a date; serials past 2958465 (9999-12-31) are refused where a
// calendar would clamp them. Weeks and weekdays worked in Python's datetime.
TEST(DateTimeFamily, SerialZeroAndTheLastDate) {
  Workbook wb({{"A1", "2958465"}});
  expect_table(wb, {
                       {"=WEEKDAY(0)", "7"},
                       {"=WEEKDAY(A5)", "7"},
                       {"=WEEKDAY(0,2)", "6"},
                       {"=WEEKDAY(-1)", "#NUM!"},
                       {"=ISOWEEKNUM(0)", "52"},
                       {"=ISOWEEKNUM(A5)", "52"},
                       {"=ISOWEEKNUM(-1)", "#NUM!"},
                       {"=WEEKNUM(0,2)", "1"},  // the Monday week that holds 1 January
                       {"=NETWORKDAYS(-1,5)", "#NUM!"},
                       {"=NETWORKDAYS.INTL(0,0,\"0000000\")", "1"},  // serial 0 counts as a working day
                       {"=WORKDAY.INTL(1,-1,\"0000000\")", "0"},
                       {"=WORKDAY.INTL(0,-1,\"0000000\")", "#NUM!"},
                       {"=ISOWEEKNUM(A1)", "52"},                      // 9999-12-31, a Friday
                       {"=ISOWEEKNUM(A1+1)", "#NUM!"},
                       {"=ISOWEEKNUM(3000001)", "#NUM!"},
                       {"=WEEKNUM(A1)", "53"},
                       {"=WEEKNUM(A1+1)", "#NUM!"},
                       {"=WEEKNUM(A1+1,21)", "#NUM!"},
                       {"=WORKDAY(2958460,3)", "2958463"},
                       {"=WORKDAY(2958460,10)", "#NUM!"},              // the result is past the last date
                       {"=WORKDAY(A1+1,-1)", "#NUM!"},                  // so is the start
                       {"=WORKDAY.INTL(2958464,1,\"0000000\")", "2958465"},
                       {"=WORKDAY.INTL(A1,1,\"0000000\")", "#NUM!"},
                   });
  EXPECT_EQ(wb.value_of("=WORKDAY(2958460,10)").error_message(), "WORKDAY: resulting date is after 9999-12-31");
}

TEST(DateTimeFamily, FarSerialsCountExactly) {
  // Counts worked in Python over whole serials, serial 1 a Sunday: Monday to Friday
  // among 1..9e15, and among the last seven days up to 1e15 (a Friday).
  Workbook wb;
  const auto far = wb.value_of("=NETWORKDAYS(1,9E15)");
  ASSERT_TRUE(far.is_number()) << show(far);
  EXPECT_EQ(far.as_number(), 6428571428571429.0);
  expect_table(wb, {
                       {"=NETWORKDAYS(9E15-10,9E15)", "9"},
                       {"=NETWORKDAYS(1E15-6,1E15,3E15)", "5"},  // a later holiday is not moved onto 1e15
                       {"=NETWORKDAYS(1E15-6,1E15,1E15)", "4"},
                       {"=WEEKDAY(1E16)", "4"},                  // (1e16 - 1) mod 7 = 3: a Wednesday
                       {"=WEEKDAY(1E15)", "6"},
                   });
}

TEST(DateTimeFamily, ClockThroughNowSerial) {
  Workbook wb({{"A1", "=TODAY()"}, {"A2", "=NOW()-TODAY()"}});
  const double before = values::now_serial();
  wb.recalc();
  const double after = values::now_serial();
  const auto today = wb.value("A1");
  ASSERT_TRUE(today.is_number());
  EXPECT_TRUE(today.as_number() == std::floor(before) || today.as_number() == std::floor(after));
  const auto fraction = wb.value("A2");
  ASSERT_TRUE(fraction.is_number());
  EXPECT_GE(fraction.as_number(), 0.0);
  EXPECT_LT(fraction.as_number(), 1.0);
  // Dates of the clock feed the calendar functions like any serial.
  const auto year = wb.value_of("=YEAR(TODAY())");
  ASSERT_TRUE(year.is_number());
  EXPECT_GE(year.as_number(), 2024);
  // TODAY never looks at its arguments.
  EXPECT_EQ(show(wb.value_of("=ISNUMBER(TODAY(1/0))")), "TRUE");
}

}  // namespace
