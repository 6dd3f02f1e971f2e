// Checking values against column schemas: outcomes, exact messages and their
// order, and user patterns that must answer at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/validation.h"

namespace {

using model::ColumnSchema;
using model::SchemaConstraints;
using schema::SchemaType;
using schema::ValidationCode;
using values::CellValue;

ColumnSchema column(SchemaType type, std::optional<SchemaConstraints> c = std::nullopt) {
  ColumnSchema s;
  s.id = "c1";
  s.name = "Column";
  s.type = type;
  s.constraints = std::move(c);
  return s;
}

struct Issue {
  ValidationCode code;
  std::string message;
};

struct Case {
  const char* name;
  CellValue value;
  ColumnSchema schema;
  std::vector<Issue> issues;
  std::optional<CellValue> coerced = std::nullopt;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto out = schema::validate_schema_value(c.value, c.schema);
    ASSERT_EQ(out.issues.size(), c.issues.size()) << c.name << (out.issues.empty() ? "" : ": " + out.issues[0].message);
    for (std::size_t i = 0; i < c.issues.size(); ++i) {
      EXPECT_EQ(out.issues[i].code, c.issues[i].code) << c.name;
      EXPECT_EQ(out.issues[i].message, c.issues[i].message) << c.name;
      EXPECT_EQ(out.issues[i].severity, schema::ValidationSeverity::Error) << c.name;
    }
    EXPECT_EQ(out.valid, c.issues.empty()) << c.name;
    ASSERT_EQ(out.coerced.has_value(), c.coerced.has_value()) << c.name;
    if (c.coerced) {
      EXPECT_EQ(out.coerced->tag(), c.coerced->tag()) << c.name;
      EXPECT_EQ(out.coerced->display_text(), c.coerced->display_text()) << c.name;
    }
  }
}

SchemaConstraints required(bool on) {
  SchemaConstraints c;
  c.required = on;
  return c;
}

TEST(SchemaValidation, BlankTypeAndCoercion) {
  SchemaConstraints strict = required(true);
  strict.min_length = 5;
  run({
      {"null required", CellValue::null(), column(SchemaType::Number, required(true)),
       {{ValidationCode::Required, "Value is required"}}},
      {"empty text required", CellValue::text(""), column(SchemaType::String, required(true)),
       {{ValidationCode::Required, "Value is required"}}},
      {"null not required", CellValue::null(), column(SchemaType::Number, required(false)), {}},
      {"null no constraints", CellValue::null(), column(SchemaType::Number), {}},
      {"spaces are not blank", CellValue::text("   "), column(SchemaType::String, strict), {}, CellValue::text("   ")},
      {"hello as email", CellValue::text("hello"), column(SchemaType::Email), {}, CellValue::text("hello")},
      {"abc as number", CellValue::text("abc"), column(SchemaType::Number),
       {{ValidationCode::TypeMismatch, "Expected Number, got String"}}},
      {"yes as boolean", CellValue::text("yes"), column(SchemaType::Boolean), {}, CellValue::boolean(true)},
      {"1 as boolean", CellValue::number(1), column(SchemaType::Boolean), {}, CellValue::boolean(true)},
      {"5.5 as integer", CellValue::number(5.5), column(SchemaType::Integer, [] {
         SchemaConstraints c;
         c.min = 100;
         return c;
       }()),
       {{ValidationCode::InvalidInteger, "Value must be a whole number"}}, CellValue::number(6)},
      {"error as number", CellValue::error(values::CellErrorKind::Ref), column(SchemaType::Number),
       {{ValidationCode::TypeMismatch, "Expected Number, got Any"}}},
      {"error as any", CellValue::error(values::CellErrorKind::Ref), column(SchemaType::Any), {}},
      {"time text as string", CellValue::text("09:30"), column(SchemaType::String), {}},
      {"time text as number", CellValue::text("09:30"), column(SchemaType::Number), {}},
      {"date text as number", CellValue::text("2024-01-15"), column(SchemaType::Number),
       {{ValidationCode::TypeMismatch, "Expected Number, got Date"}}},
  });
}

TEST(SchemaValidation, ActualTypeIsReportedOnEveryPath) {
  EXPECT_EQ(schema::validate_schema_value(CellValue::text("abc"), column(SchemaType::Number)).actual_type,
            SchemaType::String);
  EXPECT_EQ(schema::validate_schema_value(CellValue::null(), column(SchemaType::Number)).actual_type, SchemaType::Null);
}

TEST(SchemaValidation, BoundsThenTextThenEnum) {
  auto with = [](auto set) {
    SchemaConstraints c;
    set(c);
    return c;
  };
  run({
      {"date is not numeric", CellValue::number(45000), column(SchemaType::Date, with([](auto& c) { c.min = 50000; })),
       {}},
      {"amount above max", CellValue::text("$1,200"), column(SchemaType::Number, with([](auto& c) { c.max = 1000; })),
       {{ValidationCode::MaxValue, "Value 1200 is greater than maximum 1000"}}},
      {"percent divided", CellValue::text("50%"), column(SchemaType::Number, with([](auto& c) { c.max = 10; })), {}},
      {"exclusive min", CellValue::number(3), column(SchemaType::Number, with([](auto& c) { c.exclusive_min = 3; })),
       {{ValidationCode::MinValue, "Value 3 must be greater than 3"}}},
      {"not between", CellValue::number(3), column(SchemaType::Number, with([](auto& c) {
                                               c.not_between_min = 1;
                                               c.not_between_max = 5;
                                             })),
       {{ValidationCode::MinValue, "Value 3 must not be between 1 and 5"}}},
      {"half a not-between", CellValue::number(3),
       column(SchemaType::Number, with([](auto& c) { c.not_between_min = 1; })), {}},
      {"equal within tolerance", CellValue::number(0.1 + 0.2),
       column(SchemaType::Number, with([](auto& c) { c.equal = 0.3; })), {}},
      {"not equal", CellValue::number(2.5), column(SchemaType::Currency, with([](auto& c) { c.not_equal = 2.5; })),
       {{ValidationCode::MaxValue, "Value 2.5 must not equal 2.5"}}},
      {"every bound in order, then text, then enum", CellValue::text("-0.5"),
       column(SchemaType::Number, with([](auto& c) {
                c.min = 0;
                c.max = -1;
                c.exclusive_min = 0;
                c.exclusive_max = -1;
                c.equal = 7;
                c.not_equal = -0.5;
                c.not_between_min = -1;
                c.not_between_max = 0;
                c.max_length = 2;
                c.pattern = "^\\d";
                c.enum_values = std::vector<std::string>{"1", "2"};
              })),
       {{ValidationCode::MinValue, "Value -0.5 is less than minimum 0"},
        {ValidationCode::MaxValue, "Value -0.5 is greater than maximum -1"},
        {ValidationCode::MinValue, "Value -0.5 must be greater than 0"},
        {ValidationCode::MaxValue, "Value -0.5 must be less than -1"},
        {ValidationCode::MinValue, "Value -0.5 must equal 7"},
        {ValidationCode::MaxValue, "Value -0.5 must not equal -0.5"},
        {ValidationCode::MinValue, "Value -0.5 must not be between -1 and 0"},
        {ValidationCode::MaxLength, "Length 4 exceeds maximum 2"},
        {ValidationCode::Pattern, "Value does not match pattern: ^\\d"},
        {ValidationCode::Enum, "Value '-0.5' is not in allowed values: [1, 2]"}}},
      {"bytes not characters", CellValue::text("\u00e9"),
       column(SchemaType::String, with([](auto& c) { c.max_length = 1; })),
       {{ValidationCode::MaxLength, "Length 2 exceeds maximum 1"}}},
      {"min length", CellValue::text("ab"), column(SchemaType::String, with([](auto& c) { c.min_length = 3; })),
       {{ValidationCode::MinLength, "Length 2 is less than minimum 3"}}},
      {"unanchored pattern", CellValue::text("ab1"), column(SchemaType::String, with([](auto& c) { c.pattern = "\\d"; })),
       {}},
      {"pattern that does not compile", CellValue::text("ab1"),
       column(SchemaType::String, with([](auto& c) { c.pattern = "("; })),
       {{ValidationCode::Pattern, "Invalid regex pattern: ("}}},
      {"dollar is the very end", CellValue::text("a12\n"),
       column(SchemaType::String, with([](auto& c) { c.pattern = "^a\\d+$"; })),
       {{ValidationCode::Pattern, "Value does not match pattern: ^a\\d+$"}}},
      {"unicode digit class", CellValue::text("\u0664\u0662 items"),
       column(SchemaType::String, with([](auto& c) { c.pattern = "^\\d\\d\\b"; })), {}},
      {"enum ignores case", CellValue::text("red"),
       column(SchemaType::String, with([](auto& c) { c.enum_values = std::vector<std::string>{"Red", "Green"}; })), {}},
      {"enum full lower-case mapping", CellValue::text("STRASSE"),
       column(SchemaType::String, with([](auto& c) { c.enum_values = std::vector<std::string>{"strasse"}; })), {}},
      {"enum is not case folding", CellValue::text("STRASSE"),
       column(SchemaType::String, with([](auto& c) { c.enum_values = std::vector<std::string>{"stra\u00dfe"}; })),
       {{ValidationCode::Enum, "Value 'STRASSE' is not in allowed values: [stra\u00dfe]"}}},
      {"enum refuses", CellValue::text("Blue"),
       column(SchemaType::String, with([](auto& c) { c.enum_values = std::vector<std::string>{"Red", "Green"}; })),
       {{ValidationCode::Enum, "Value 'Blue' is not in allowed values: [Red, Green]"}}},
      {"empty enum", CellValue::text("Blue"),
       column(SchemaType::String, with([](auto& c) { c.enum_values = std::vector<std::string>{}; })), {}},
      {"enum number", CellValue::number(5),
       column(SchemaType::Number, with([](auto& c) { c.enum_values = std::vector<std::string>{"5"}; })), {}},
      {"enum number against 5.0", CellValue::number(5),
       column(SchemaType::Number, with([](auto& c) { c.enum_values = std::vector<std::string>{"5.0"}; })),
       {{ValidationCode::Enum, "Value '5' is not in allowed values: [5.0]"}}},
      {"enum boolean", CellValue::boolean(true),
       column(SchemaType::Boolean, with([](auto& c) { c.enum_values = std::vector<std::string>{"TRUE"}; })), {}},
  });
}

TEST(SchemaValidation, HostilePatternsOnLongTextsAnswerAtOnce) {
  // Patterns that make a backtracking matcher run for ages on these texts:
  // the match limits end each check with a pattern issue (or the answer).
  const std::string as = std::string(50'000, 'a');
  struct Hostile {
    std::string pattern;
    std::string text;
    bool matches;
  };
  const Hostile cases[] = {
      {"^(a+)+$", as + "!", false},
      {"(a|aa)+b", as, false},
      {"(a*)*b", as, false},
      {"^(\\w+\\s?)*$", as + " " + as + "!", false},
      {"(x+x+)+y", std::string(50'000, 'x'), false},
      {"a[a-z]*!", as, false},
      {"^(a|b)*$", as, true},  // one group repeated over the whole text
      {"^(([a-z])+.)+[A-Z]([a-z])+$", as, false},
      {"(a+)+b", as + "b", true},
  };
  for (const auto& h : cases) {
    SchemaConstraints c;
    c.pattern = h.pattern;
    const auto out = schema::validate_schema_value(CellValue::text(h.text), column(SchemaType::String, c));
    if (h.matches) {
      EXPECT_TRUE(out.valid) << h.pattern;
    } else {
      ASSERT_EQ(out.issues.size(), 1u) << h.pattern;
      EXPECT_EQ(out.issues[0].code, ValidationCode::Pattern) << h.pattern;
    }
  }
}

TEST(SchemaValidation, BackReferencesStillWorkUnderTheLimits) {
  SchemaConstraints c;
  c.pattern = "(ab)\\1";
  EXPECT_TRUE(schema::validate_schema_value(CellValue::text("xxabab"), column(SchemaType::String, c)).valid);
  EXPECT_FALSE(schema::validate_schema_value(CellValue::text("xxabba"), column(SchemaType::String, c)).valid);
  c.pattern = "^(a+)+\\1$";  // backtracking only: a limit ends it with an issue
  const auto out =
      schema::validate_schema_value(CellValue::text(std::string(5'000, 'a') + "!"), column(SchemaType::String, c));
  ASSERT_EQ(out.issues.size(), 1u);
  EXPECT_EQ(out.issues[0].code, ValidationCode::Pattern);
}

}  // namespace
