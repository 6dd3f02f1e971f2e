// Coercion of values to a schema's declared type: results and failure texts.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "schema/coercion.h"

namespace {

using schema::SchemaType;
using values::CellValue;

struct Fails {
  std::string message;
};
using Expected = std::variant<CellValue, Fails>;

struct Case {
  CellValue value;
  SchemaType type;
  Expected expected;
};

CellValue text(const char* s) { return CellValue::text(s); }
CellValue num(double x) { return CellValue::number(x); }

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto got = schema::coerce_to_schema_type(c.value, c.type);
    const std::string label = c.value.display_text() + " as type " + std::to_string(static_cast<int>(c.type));
    if (const auto* f = std::get_if<Fails>(&c.expected)) {
      ASSERT_FALSE(got.has_value()) << label << " gave " << got->display_text();
      EXPECT_EQ(got.error(), f->message) << label;
    } else {
      const auto& want = std::get<CellValue>(c.expected);
      ASSERT_TRUE(got.has_value()) << label << ": " << got.error();
      EXPECT_EQ(got->tag(), want.tag()) << label;
      if (want.is_number()) EXPECT_DOUBLE_EQ(got->as_number(), want.as_number()) << label;
      else EXPECT_EQ(got->display_text(), want.display_text()) << label;
    }
  }
}

TEST(SchemaCoercion, BooleansAndNumbers) {
  const auto T = CellValue::boolean(true), F = CellValue::boolean(false);
  run({
      {text(" yes "), SchemaType::Boolean, T},
      {text("ON"), SchemaType::Boolean, T},
      {text("1"), SchemaType::Boolean, T},
      {text("True"), SchemaType::Boolean, T},
      {text("no"), SchemaType::Boolean, F},
      {text("Off"), SchemaType::Boolean, F},
      {text("0"), SchemaType::Boolean, F},
      {text("false"), SchemaType::Boolean, F},
      {text("   "), SchemaType::Boolean, F},
      {text("maybe"), SchemaType::Boolean, Fails{"Cannot coerce \"maybe\" to boolean"}},
      {num(0.0001), SchemaType::Boolean, T},
      {num(-0.0), SchemaType::Boolean, F},
      {CellValue::error(values::CellErrorKind::Na), SchemaType::Boolean, Fails{"Cannot coerce value to boolean"}},
      {text("$1,234.50"), SchemaType::Number, num(1234.5)},
      {text("12%"), SchemaType::Number, num(0.12)},
      {text("1e5"), SchemaType::Number, num(100000)},
      {text("inf"), SchemaType::Number, Fails{"Cannot parse \"inf\" as number"}},
      {text("\u20ac 5"), SchemaType::Number, num(5)},
      {text("1 234"), SchemaType::Number, num(1234)},
      {CellValue::boolean(true), SchemaType::Distribution, num(1)},
      {CellValue::error(values::CellErrorKind::Value), SchemaType::Number, Fails{"Cannot coerce value to number"}},
  });
}

TEST(SchemaCoercion, AmountsPercentagesIntegers) {
  run({
      {text("(1,234.50)"), SchemaType::Currency, num(-1234.5)},
      {text("-$5"), SchemaType::Currency, num(-5)},
      {text("5-"), SchemaType::Currency, Fails{"Cannot parse \"5-\" as number"}},
      {text("12%"), SchemaType::Currency, num(0.12)},  // falls through to the number coercion
      {CellValue::boolean(false), SchemaType::Currency, num(0)},
      {num(50), SchemaType::Percentage, num(0.5)},
      {num(0.5), SchemaType::Percentage, num(0.5)},
      {num(1), SchemaType::Percentage, num(1)},
      {num(-3), SchemaType::Percentage, num(-0.03)},
      {text("150%"), SchemaType::Percentage, num(1.5)},
      {text("2"), SchemaType::Percentage, num(0.02)},
      {text("50 %"), SchemaType::Percentage, num(0.5)},
      {text("half"), SchemaType::Percentage, Fails{"Cannot coerce \"half\" to percentage"}},
      {num(7.5), SchemaType::Integer, num(8)},
      {num(-7.5), SchemaType::Integer, num(-8)},
      {CellValue::boolean(true), SchemaType::Integer, num(1)},
      {text("2.5"), SchemaType::Integer, num(3)},
      {text("x"), SchemaType::Integer, Fails{"Cannot parse \"x\" as number"}},
  });
}

TEST(SchemaCoercion, TimesOfDay) {
  run({
      {text("2:30 PM"), SchemaType::Time, num(14.5 / 24)},
      {text("12:00 am"), SchemaType::Time, num(0)},
      {text("12:15 p.m."), SchemaType::Time, num(12.25 / 24)},
      {text("1:05:30 A.M."), SchemaType::Time, num((1 + 5.0 / 60 + 30.0 / 3600) / 24)},
      {text("13:00 pm"), SchemaType::Time, Fails{"Cannot coerce \"13:00 pm\" to time"}},
      {text("23:59:59"), SchemaType::Time, num((23 + 59.0 / 60 + 59.0 / 3600) / 24)},
      {text("24:00"), SchemaType::Time, Fails{"Cannot coerce \"24:00\" to time"}},
      {text("10 : 30"), SchemaType::Time, Fails{"Cannot coerce \"10 : 30\" to time"}},
      {text("1230"), SchemaType::Time, num(12.5 / 24)},
      {text("123045"), SchemaType::Time, num((12 + 30.0 / 60 + 45.0 / 3600) / 24)},
      {text("1260"), SchemaType::Time, num(0)},  // no compact time: read as a whole number
      {text("0.75"), SchemaType::Time, num(0.75)},
      {text("12"), SchemaType::Time, num(0)},
      {text("  noon "), SchemaType::Time, Fails{"Cannot coerce \"noon\" to time"}},  // the trimmed text
      {num(1.25), SchemaType::Time, num(0.25)},
      {num(-0.25), SchemaType::Time, num(0.75)},
      {CellValue::boolean(true), SchemaType::Time, Fails{"Cannot coerce value to time"}},
  });
}

TEST(SchemaCoercion, DatesNullsTextsAndAny) {
  run({
      {text(" 2024-01-15 "), SchemaType::Date, text("2024-01-15")},
      {text("45000"), SchemaType::Date, num(45000)},
      {text("tomorrow"), SchemaType::Date, Fails{"Cannot coerce \"tomorrow\" to date"}},
      {CellValue::boolean(true), SchemaType::Date, Fails{"Cannot coerce value to date"}},
      {num(0), SchemaType::Null, CellValue::null()},
      {text(""), SchemaType::Null, CellValue::null()},
      {CellValue::boolean(false), SchemaType::Null, CellValue::null()},
      {num(1), SchemaType::Null, Fails{"Value is not empty"}},
      {text(" "), SchemaType::Null, Fails{"Value is not empty"}},
      {num(5), SchemaType::String, text("5")},
      {num(2.5), SchemaType::Email, text("2.5")},
      {num(1e20), SchemaType::String, text("100000000000000000000")},
      {num(-0.0), SchemaType::String, text("0")},
      {CellValue::error(values::CellErrorKind::Div0, "why"), SchemaType::String, text("#DIV/0!")},
      {CellValue::boolean(false), SchemaType::Location, text("false")},
      {text(" keep "), SchemaType::Person, text(" keep ")},
      {CellValue::null(), SchemaType::Date, Fails{"Cannot coerce null to non-null type"}},
      {CellValue::null(), SchemaType::Email, text("")},
      {CellValue::null(), SchemaType::Any, CellValue::null()},
      {CellValue::column_array({num(1)}), SchemaType::Any, text("[Array]")},
      {CellValue::error(values::CellErrorKind::Div0), SchemaType::Any, Fails{"Cannot coerce error value: #DIV/0!"}},
      {text(" as is "), SchemaType::Any, text(" as is ")},
  });
}

}  // namespace
