// The JSON form of cell values as every report writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/spec.h"
#include "values/cell_value_json.h"

namespace {

using values::CellErrorKind;
using values::CellValue;

struct Case {
  const char* name;
  CellValue value;
  const char* json;
};

TEST(CellValueJson, WritesEachVariant) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"whole number", CellValue::number(3), "3.0"},
      {"fraction", CellValue::number(0.1), "0.1"},
      {"big", CellValue::number(1e16), "1e+16"},
      {"small", CellValue::number(1.5e-7), "1.5e-7"},
      {"smallest positional", CellValue::number(0.00001), "0.00001"},
      {"negative zero", CellValue::number(-0.0), "-0.0"},
      {"nan", CellValue::number(std::nan("")), "null"},
      {"infinity", CellValue::number(-inf), "null"},
      {"text", CellValue::text("a\"b\\c\n\x01é"), R"("a\"b\\c\n\u0001é")"},
      {"error display text stays text", CellValue::text("#N/A"), R"("#N/A")"},
      {"true", CellValue::boolean(true), "true"},
      {"false", CellValue::boolean(false), "false"},
      {"null", CellValue::null(), "null"},
      {"error", CellValue::error(CellErrorKind::Div0), R"({"type":"error","value":"Div0"})"},
      {"error with message", CellValue::error(CellErrorKind::Na, "x"), R"({"type":"error","value":"Na","message":"x"})"},
      {"circular", CellValue::error(CellErrorKind::Circ), R"({"type":"error","value":"Circ"})"},
      {"getting data", CellValue::error(CellErrorKind::GettingData), R"({"type":"error","value":"GettingData"})"},
      {"array", CellValue::array({CellValue::number(1), CellValue::text("a"), CellValue::null(), CellValue::boolean(true)}, 2),
       R"([[1.0,"a"],[null,true]])"},
      {"empty array", CellValue::array({}, 0), "[]"},
      {"nested array", CellValue::array({CellValue::array({CellValue::number(2)}, 1), CellValue::error(CellErrorKind::Ref)}, 2),
       R"([[[[2.0]],{"type":"error","value":"Ref"}]])"},
  };
  for (const auto& c : cases) EXPECT_EQ(values::cell_value_to_json(c.value), c.json) << c.name;
}

TEST(CellValueJson, ErrorKindNamesFollowTheKindOrder) {
  const std::vector<std::string> names = {"Div0", "Na",    "Name",  "Null", "Num",         "Ref",
                                          "Value", "Spill", "Calc", "GettingData", "Circ"};
  for (int i = 0; i < values::kErrorKindCount; ++i) {
    const auto kind = static_cast<CellErrorKind>(i);
    EXPECT_EQ(values::error_kind_json_name(kind), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(json::to_json(kind), "\"" + names[static_cast<std::size_t>(i)] + "\"");
  }
}

// Arrays nested past the writer's depth are written as null with one line
// on stderr, never by exhausting the stack.
TEST(CellValueJson, DeepNestingBecomesNull) {
  CellValue v = CellValue::number(1);
  for (int i = 0; i < 200; ++i) v = CellValue::array({v}, 1);
  testing::internal::CaptureStderr();
  const std::string text = values::cell_value_to_json(v);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, std::string(256, '[') + "null" + std::string(256, ']'));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// The kind read out of a value tree: a name, or a one-key object with null.
TEST(CellValueJson, ErrorKindFromValueTree) {
  auto tree = [](const char* text) { return *json::parse_value(text); };
  EXPECT_EQ(values::read_error_kind(tree(R"("Circ")")), CellErrorKind::Circ);
  EXPECT_EQ(values::read_error_kind(tree(R"({"Circ":null})")), CellErrorKind::Circ);
  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {R"("circ")", "unknown variant `circ`, expected one of `Div0`, `Na`, `Name`, `Null`, `Num`, `Ref`, `Value`, "
                    "`Spill`, `Calc`, `GettingData`, `Circ`"},
      {R"({"Circ":1})", "invalid type: integer `1`, expected unit"},
      {R"({"Circ":{}})", "invalid type: map, expected unit"},
      {"3", "invalid type: integer `3`, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"Na":null,"Ref":null})", "invalid value: map, expected map with a single key"},
  };
  for (const auto& b : bad) {
    auto r = values::read_error_kind(tree(b.text));
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().message, b.message) << b.text;
    EXPECT_FALSE(r.error().position.has_value());
  }
}

}  // namespace
