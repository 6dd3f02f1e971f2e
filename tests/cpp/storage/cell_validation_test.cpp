// How the value check reads typed text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "storage/cell_validation.h"

namespace {

using values::CellValue;

TEST(CellValidationInput, TypedTextReadings) {
  enum Kind { Number, Boolean, Text };
  struct Case {
    std::string text;
    Kind kind;
    double number = 0;
  };
  const Case cases[] = {
      {"TRUE", Text},     {"true", Boolean}, {"false", Boolean},    {"False", Text},     {"1e3", Number, 1000},
      {" 5", Text},       {"5 ", Text},      {"1e999", Text},       {"", Text},          {"-0", Number, 0},
      {"+.5", Number, 0.5}, {"5.", Number, 5}, {"-2.5E-1", Number, -0.25}, {"1e", Text},  {".", Text},
      {"inf", Text},      {"nan", Text},     {"1.2.3", Text},       {"1e+", Text},       {"+-1", Text},
      {"0x10", Text},     {"1e-400", Number, 0},
  };
  for (const auto& c : cases) {
    const CellValue v = storage::validation_input_value(c.text);
    switch (c.kind) {
      case Number:
        ASSERT_TRUE(v.is_number()) << c.text;
        EXPECT_EQ(v.as_number(), c.number) << c.text;
        if (c.number == 0) EXPECT_FALSE(std::signbit(v.as_number())) << c.text;
        break;
      case Boolean:
        ASSERT_TRUE(v.is_boolean()) << c.text;
        EXPECT_EQ(v.as_boolean(), c.text == "true");
        break;
      case Text:
        ASSERT_TRUE(v.is_text()) << c.text;
        EXPECT_EQ(v.text_view(), c.text);
        break;
    }
  }
}

}  // namespace
