#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "values/number_display.h"

using namespace values;

TEST(NumberDisplay, GeneralForm) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123.456, "123.456"},
      {100, "100"},
      {-5, "-5"},
      {0, "0"},
      {-0.0, "0"},
      {123456789012345, "123456789012345"},
      {3.14159265358979, "3.14159265358979"},
      // fixed down to an exponent of -4, scientific below
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {-0.00001, "-1E-5"},
      {1.5e-7, "1.5E-7"},
      {-2.5e-300, "-2.5E-300"},
      // integers of 1e15 and above stay plain, digits past the 15th become 0
      {1e15, "1000000000000000"},
      {1.2345678901234568e17, "123456789012345000"},
      {1e20, "100000000000000000000"},
      {-1e20, "-100000000000000000000"},
      // non-integers from 1e15 up switch to scientific, no "+"
      {1234567890123456.5, "1.23456789012346E15"},
      {12345.678901234567, "12345.6789012346"},
      {99999999999999.98, "100000000000000"},
      {100000000000000.5, "100000000000000"},  // a tie at 0 places rounds to even
      {-0.5, "-0.5"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number_display(c.x), c.text) << c.text;
}

TEST(NumberDisplay, ParseNumberText) {
  struct Case {
    const char* text;
    double value;  // NaN: expect a NaN
  };
  const Case ok[] = {
      {"12.5", 12.5}, {"+7", 7},     {"-7", -7},     {"1e3", 1000}, {"1E-2", 0.01}, {".5", 0.5},
      {"5.", 5},      {"0", 0},      {"-0", -0.0},   {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
      {"1e-400", 0},  {"0e999999999999", 0}, {"inf", HUGE_VAL}, {"-Infinity", -HUGE_VAL}, {"NaN", std::nan("")},
      {"0.30000000000000004", 0.30000000000000004},
  };
  for (const Case& c : ok) {
    auto v = parse_number_text(c.text);
    ASSERT_TRUE(v) << c.text;
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(*v)) << c.text;
    else EXPECT_EQ(*v, c.value) << c.text;
  }
  const char* bad[] = {"", "+", "-", ".", "e5", "1e", "1e+", " 1", "1 ", "1,000", "50%", "$5", "1.2.3", "infinit",
                       "nan(1)", "0x10", "++1", "1_000"};
  for (const char* t : bad) EXPECT_FALSE(parse_number_text(t)) << t;
}

TEST(NumberDisplay, MessageAndGroupNumbers) {
  const std::pair<double, const char*> cases[] = {
      {10, "10"}, {0.25, "0.25"}, {-2, "-2"}, {-0.0, "0"}, {1e21, "1000000000000000000000"},
      {1e15, "1000000000000000"}, {999999999999999, "999999999999999"}, {0.1 + 0.2, "0.30000000000000004"},
      {1.5e-7, "0.00000015"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(format_group_number(x), want) << x;
  EXPECT_EQ(plain_number_text(-0.0), "-0");  // messages keep the sign; labels do not
}
