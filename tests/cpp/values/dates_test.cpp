#include <gtest/gtest.h>

#include <cmath>

#include "base/fault.h"
#include "values/dates.h"

using namespace values;

TEST(Dates, SerialsAroundTheFictitiousLeapDay) {
  EXPECT_EQ(ymd_to_serial(1900, 1, 1), 1);
  EXPECT_EQ(ymd_to_serial(1900, 2, 28), 59);
  EXPECT_EQ(ymd_to_serial(1900, 3, 1), 61);
  EXPECT_EQ(ymd_to_serial(2024, 1, 1), 45292);
  EXPECT_EQ(date_serial_from_ymd(2024, 1, 0), 45291);   // day 0 is the month's eve
  EXPECT_EQ(date_serial_from_ymd(2024, 2, 30), 45352);  // 1 March 2024
  EXPECT_EQ(date_serial_from_ymd(1900, 1, 0), 0);
  EXPECT_THROW(date_serial_from_ymd(2024, 13, 1), base::Fault);

  EXPECT_EQ(serial_to_ymd(60), (Ymd{1900, 2, 29}));
  EXPECT_EQ(serial_to_ymd(0), (Ymd{1900, 1, 0}));
  EXPECT_EQ(serial_to_ymd(-5), (Ymd{9999, 12, 31}));
  EXPECT_EQ(serial_to_ymd(3000001), (Ymd{9999, 12, 31}));
  EXPECT_EQ(serial_to_ymd(45292.75), (Ymd{2024, 1, 1}));
  EXPECT_EQ(serial_to_ymd(59), (Ymd{1900, 2, 28}));
  EXPECT_EQ(serial_to_ymd(31), (Ymd{1900, 1, 31}));
  EXPECT_EQ(serial_to_ymd(32), (Ymd{1900, 2, 1}));
  EXPECT_EQ(serial_to_ymd(61), (Ymd{1900, 3, 1}));
  EXPECT_EQ(serial_to_ymd(2958465), (Ymd{9999, 12, 31}));
  EXPECT_EQ(serial_to_ymd(std::nan("")), (Ymd{1900, 1, 0}));

  EXPECT_EQ(serial_to_naive_date(60), (NaiveDate{1900, 3, 1}));
  EXPECT_EQ(serial_to_naive_date(61), (NaiveDate{1900, 3, 1}));
  EXPECT_EQ(serial_to_naive_date(0), (NaiveDate{1899, 12, 31}));
  EXPECT_FALSE(serial_to_naive_date(-1));
  EXPECT_EQ(naive_date_to_serial({1900, 3, 1}), 61);
  EXPECT_EQ(naive_date_to_serial({1899, 12, 31}), 0);
  EXPECT_EQ(naive_date_to_serial({1899, 12, 30}), -1);

  EXPECT_TRUE(validated_ymd_to_serial(2024, 2, 29));
  EXPECT_FALSE(validated_ymd_to_serial(2023, 2, 29));
  EXPECT_FALSE(validated_ymd_to_serial(1900, 2, 29));
  EXPECT_FALSE(validated_ymd_to_serial(1899, 12, 31));
  EXPECT_FALSE(validated_ymd_to_serial(10000, 1, 1));
  EXPECT_FALSE(validated_ymd_to_serial(2024, 0, 1));
  EXPECT_EQ(days_in_month(2000, 2), 29u);
  EXPECT_EQ(days_in_month(2100, 2), 28u);
  EXPECT_THROW(days_in_month(2024, 0), base::Fault);
}

TEST(Dates, CivilArithmeticRoundTripsOverTheWholeRange) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1899, 12, 31), -25568);
  for (std::int64_t y : {-262142LL, -1LL, 0LL, 1LL, 1600LL, 1900LL, 2000LL, 262142LL}) {
    for (std::uint32_t m : {1u, 2u, 3u, 12u}) {
      std::uint32_t last = days_in_month(static_cast<std::int32_t>(y), m);
      for (std::uint32_t d : {1u, last}) {
        NaiveDate back = civil_from_days(days_from_civil(y, m, d));
        EXPECT_EQ(back, (NaiveDate{static_cast<std::int32_t>(y), m, d})) << y << "-" << m << "-" << d;
      }
    }
  }
  // consecutive days stay consecutive across a negative century boundary
  EXPECT_EQ(days_from_civil(-100, 3, 1) - days_from_civil(-100, 2, 28), 1);  // -100 is not a leap year
  EXPECT_EQ(days_from_civil(-400, 3, 1) - days_from_civil(-400, 2, 28), 2);  // -400 is
  EXPECT_EQ(naive_date_to_serial({262142, 12, 31}) - naive_date_to_serial({262142, 1, 1}), 364);
}

TEST(Dates, DateTexts) {
  const char* jan2[] = {"1/2/2024", "2024-01-02", "2-Jan-24", "1-2-24", "Jan 2, 2024", "January 2 2024",
                        "  Jan2 24  ", "jan 2,2024", "2-JANUARY-2024"};
  for (const char* t : jan2) {
    auto v = parse_date_text(t);
    ASSERT_TRUE(v) << t;
    EXPECT_EQ(*v, 45293) << t;
  }
  EXPECT_EQ(parse_date_text("15-Jan-30"), ymd_to_serial(1930, 1, 15));
  EXPECT_EQ(parse_date_text("1/1/29"), ymd_to_serial(2029, 1, 1));
  EXPECT_EQ(parse_date_text("1/1/0"), ymd_to_serial(2000, 1, 1));
  EXPECT_EQ(parse_date_text("Janxyz 5 2024"), ymd_to_serial(2024, 1, 5));
  const char* no_date[] = {"2024/01/02", "29-Feb-23", "45293", "Jan. 2, 2024", "Jan", "Jan 2", "Jan 2,", "Ja 2 2024",
                           "Foo 2 2024", "1/2", "1/2/", "13/1/2024", "1/2/2024x", "2024-1", "99999999999/1/1",
                           "1/1/10000", "1/1/1899", "", "-1/2/2024", "2-Jan", "2 Jan 2024"};
  for (const char* t : no_date) EXPECT_FALSE(parse_date_text(t)) << t;
  EXPECT_TRUE(parse_date_text("2024-01-02 "));  // trimmed

  auto err = parse_date_text_result("nope");
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error(), (DateTextError{"nope", "date"}));
}

TEST(Dates, TimeTexts) {
  struct Case {
    const char* text;
    double seconds;  // -1: fails
  };
  const Case cases[] = {
      {"12:30 PM", 12 * 3600 + 30 * 60}, {"12:00 AM", 0}, {"12:00am", 0}, {"1:00 pm", 13 * 3600},
      {"9:5", 9 * 3600 + 5 * 60},         {"23:59:59", 86399}, {"0:00", 0}, {"10:30:15 am", 10 * 3600 + 30 * 60 + 15},
      {"0:00 PM", -1},  {"13:00 PM", -1}, {"24:00", -1}, {"10:30:60", -1}, {"10:60", -1}, {"10:", -1},
      {":30", -1},      {"10:30:", -1},   {"10:30 a.m.", -1}, {"10:30:15.5", -1}, {"10:30 UTC", -1}, {"10", -1},
  };
  for (const Case& c : cases) {
    auto v = parse_time_text(c.text);
    if (c.seconds < 0) {
      EXPECT_FALSE(v) << c.text;
      if (!v) {
        EXPECT_EQ(v.error().expected, "time");
      }
    } else {
      ASSERT_TRUE(v) << c.text;
      EXPECT_DOUBLE_EQ(*v, c.seconds / 86400.0) << c.text;
    }
  }
}

TEST(Dates, DateTimeAndEitherTexts) {
  auto a = parse_datetime_text("Jan 15, 2024 10:30 PM");
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(*a, ymd_to_serial(2024, 1, 15) + 22.5 / 24);
  auto b = parse_datetime_text("2024-01-15 13:45:10");
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(*b, ymd_to_serial(2024, 1, 15) + (13 * 3600 + 45 * 60 + 10) / 86400.0);
  EXPECT_FALSE(parse_datetime_text("2024-01-15"));
  EXPECT_EQ(parse_datetime_text("x 1:00").error().expected, "datetime");

  EXPECT_EQ(parse_date_or_time_text("2024-01-02"), 45293);
  EXPECT_DOUBLE_EQ(*parse_date_or_time_text("1/2/2024 12:00"), 45293.5);
  EXPECT_DOUBLE_EQ(*parse_date_or_time_text("6:00"), 0.25);
  EXPECT_FALSE(parse_date_or_time_text("1,000"));
  EXPECT_FALSE(parse_date_or_time_text("a-b"));
}

TEST(Dates, DayCounts) {
  double jan31 = ymd_to_serial(2024, 1, 31), mar31 = ymd_to_serial(2024, 3, 31);
  EXPECT_EQ(days360(0, jan31, mar31), 60);
  EXPECT_EQ(days360(0, ymd_to_serial(2023, 2, 28), ymd_to_serial(2023, 3, 31)), 30);
  EXPECT_EQ(days360(0, ymd_to_serial(2024, 2, 29), ymd_to_serial(2025, 2, 28)), 360);  // both last of February
  EXPECT_EQ(days360(0, ymd_to_serial(2024, 2, 28), ymd_to_serial(2024, 3, 31)), 33);  // 28 Feb 2024 is not the last
  EXPECT_EQ(days360(0, ymd_to_serial(2024, 1, 15), ymd_to_serial(2024, 3, 31)), 76);  // d1 < 30 keeps 31
  EXPECT_EQ(days360(4, ymd_to_serial(2024, 1, 15), ymd_to_serial(2024, 3, 31)), 75);
  EXPECT_EQ(days360(4, ymd_to_serial(2023, 2, 28), ymd_to_serial(2023, 3, 31)), 32);
  EXPECT_EQ(days360(0, mar31, jan31), -60);

  double a = ymd_to_serial(2023, 7, 1), b = ymd_to_serial(2025, 7, 1);
  EXPECT_DOUBLE_EQ(year_fraction(1, a, b), 731 / 365.5);
  EXPECT_DOUBLE_EQ(year_fraction(-3, a, b), 731 / 365.5);
  EXPECT_EQ(year_fraction(1, b, a), 0);  // end year earlier
  EXPECT_DOUBLE_EQ(year_fraction(1, ymd_to_serial(2024, 1, 1), ymd_to_serial(2024, 7, 1)), 182 / 366.0);
  EXPECT_DOUBLE_EQ(year_fraction(0, jan31, mar31), 60 / 360.0);
  EXPECT_DOUBLE_EQ(year_fraction(2, a, b), 731 / 360.0);
  EXPECT_DOUBLE_EQ(year_fraction(3, a, b), 731 / 365.0);
  EXPECT_DOUBLE_EQ(year_fraction(7, ymd_to_serial(2023, 2, 28), ymd_to_serial(2023, 3, 31)), 32 / 360.0);
}
