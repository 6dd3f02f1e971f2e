// The built-in schema patterns and type inference. Expected answers come from
// the pattern texts and the inference order the engine is specified with.
#include <gtest/gtest.h>

#include <string>

#include "schema/patterns.h"

namespace {

using schema::SchemaType;
using values::CellValue;

struct TextCase {
  const char* text;
  bool expected;
};

void check(const char* name, bool (*test)(std::string_view), std::initializer_list<TextCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(test(c.text), c.expected) << name << ": " << c.text;
}

TEST(SchemaPatterns, TextTestsAcceptAndRefuse) {
  check("time", schema::is_time_text,
        {{"09:30", true}, {"9:30", false}, {"9:30 am", true}, {"0930", true}, {"093015", true}, {"2430", false},
         {"23:59:59.123", true}, {"12:15 p.m.", true}, {"1:00PM", true}, {"13:00 pm", false}, {" 09:30 ", true}});
  check("date", schema::is_date_text,
        {{"15/1/2024", true}, {"1/15/2024", true}, {"15.01.2024", true}, {"2024/01/15", false},
         {"2024-01-15T08:30:00Z", true}, {"2024-01-15", true}, {"2024-01-15T08:30:00.123+0530", true},
         {"13/13/2024", false}});
  check("phone", schema::is_phone_text,
        {{"(555) 123-4567", true}, {"555.123.4567", true}, {"+1 555 123 4567", true}, {"+4915112345678", true},
         {"555-123-4567", false}, {"5551234567", false}, {"+0123456789", false}});
  check("percentage", schema::is_percentage_text,
        {{"0.25", true}, {".5", true}, {"12.5%", true}, {"-3%", true}, {"1.5", false}, {"%", false}});
  check("currency", schema::is_currency_text,
        {{"$1,234.56", true}, {"1,234 \u20ac", true}, {"-$5", true}, {"$1234.567", false}, {"\u00a3 12", true},
         {"$12,34", false}});
  check("ticker", schema::is_ticker_text,
        {{"AAPL", true}, {"NYSE:IBM", true}, {"BRK.B", true}, {"aapl", false}, {"TOOLONG", false}});
  check("company", schema::is_company_text,
        {{"Acme Inc.", true}, {"Pizza Co", true}, {"Example GmbH", true}, {"Mesa", false}, {"acme llc  ", true},
         {"Caf\u00e9AG", false}});
  check("integer", schema::is_integer_text, {{"+42", true}, {"-7", true}, {"4 2", false}, {"\u0664\u0662", true}});
  check("email", schema::is_email_text,
        {{"a.b+c@example.co.uk", true}, {"no-at.example.com", false}, {"x@-bad.com", false}, {"x@y", true}});
  check("url", schema::is_url_text,
        {{"hello.world", true}, {"https://example.com/a/b?q=1#top", true}, {"word", false},
         {"example.com/a path/", true}});
}

TEST(SchemaPatterns, InferenceOrderAndNumbers) {
  struct Case {
    CellValue value;
    SchemaType expected;
  };
  const Case cases[] = {
      {CellValue::text("TRUE"), SchemaType::Boolean},
      {CellValue::text("False"), SchemaType::Boolean},
      {CellValue::text("   "), SchemaType::Null},
      {CellValue::text("3.14"), SchemaType::Number},
      {CellValue::text("3.140"), SchemaType::String},
      {CellValue::text("1e5"), SchemaType::String},
      {CellValue::text("42"), SchemaType::Integer},
      {CellValue::text(" 42\n"), SchemaType::Integer},
      {CellValue::text("2024"), SchemaType::Time},  // 20:24 in compact form
      {CellValue::text("1999"), SchemaType::Integer},
      {CellValue::text("5551234567"), SchemaType::Integer},
      {CellValue::text("0.25"), SchemaType::Percentage},
      {CellValue::text("AG"), SchemaType::Stock},  // the ticker test comes first
      {CellValue::text("Acme Inc."), SchemaType::Company},
      {CellValue::text("hello.world"), SchemaType::Url},
      {CellValue::text("bob@example.com"), SchemaType::Email},
      {CellValue::text("(555) 123-4567"), SchemaType::Phone},
      {CellValue::text("$1,234.56"), SchemaType::Currency},
      {CellValue::text("15/1/2024"), SchemaType::Date},
      {CellValue::text("hello world"), SchemaType::String},
      {CellValue::number(42.0), SchemaType::Integer},
      {CellValue::number(42.5), SchemaType::Number},
      {CellValue::number(1.0 / 0.0), SchemaType::Number},
      {CellValue::boolean(true), SchemaType::Boolean},
      {CellValue::null(), SchemaType::Null},
      {CellValue::error(values::CellErrorKind::Div0), SchemaType::Any},
  };
  for (const auto& c : cases)
    EXPECT_EQ(schema::infer_schema_type(c.value), c.expected) << c.value.display_text();
}

TEST(SchemaPatterns, LongTextsBuiltToBacktrackStillAnswer) {
  // Long runs that a nested or overlapping repetition could split every way.
  const std::string dots = "a" + std::string(200'000, '.') + "!";
  EXPECT_FALSE(schema::is_url_text(dots));
  const std::string path = "a.bc/" + std::string(200'000, 'a') + "!";
  EXPECT_FALSE(schema::is_url_text(path));
  const std::string labels = "x@" + std::string(100'000, 'a') + "-";
  EXPECT_FALSE(schema::is_email_text(labels));
  EXPECT_EQ(schema::infer_schema_type(CellValue::text(path)), SchemaType::String);
}

}  // namespace
