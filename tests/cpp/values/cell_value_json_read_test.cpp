// Reading cell values from their JSON form: text, buffered content, rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/cursor.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace {

using values::CellErrorKind;
using values::CellValue;

// Each input read, then written back: the written form shows tag, kind,
// message and shape at once.
TEST(CellValueJsonRead, ReadsEachShape) {
  struct Case {
    const char* text;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"null", "null"},
      {R"("")", R"("")"},
      {"true", "true"},
      {" false ", "false"},
      {"3", "3.0"},
      {"-0", "0.0"},
      {"-0.0", "0.0"},
      {"1e16", "1e+16"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {R"("#N/A")", R"("#N/A")"},
      {R"("=A1")", R"("=A1")"},
      {"[]", "[]"},
      {"[[],[]]", "[]"},
      {"[[1],[2,3]]", "[[1.0,null],[2.0,3.0]]"},
      {"[[1],[2,3,4],[5,6]]", "[[1.0,null,null],[2.0,3.0,4.0],[5.0,6.0,null]]"},
      {R"([[{"type":"error","value":"Ref"},"a"]])", R"([[{"type":"error","value":"Ref"},"a"]])"},
      {"[[[[1]]]]", "[[[[1.0]]]]"},
      {R"({"type":"error","value":"Div0"})", R"({"type":"error","value":"Div0"})"},
      {R"({"value":"Na","type":"error","message":"m"})", R"({"type":"error","value":"Na","message":"m"})"},
      {R"({"type":"error","value":"#DIV/0!"})", R"({"type":"error","value":"Calc"})"},
      {R"({"type":"error","value":"div0"})", R"({"type":"error","value":"Calc"})"},
      {R"({"type":"error"})", R"({"type":"error","value":"Calc"})"},
      {R"({"value":"Na"})", R"({"type":"error","value":"Calc"})"},
      {R"({"message":"only"})", R"({"type":"error","value":"Calc","message":"only"})"},
      {"{}", R"({"type":"error","value":"Calc"})"},
      {R"({"type":"error","value":"Num","foo":[1,{"a":null}]})", R"({"type":"error","value":"Num"})"},
      {R"({"type":"error","type":"other","value":"Na"})", R"({"type":"error","value":"Calc"})"},
      {R"({"type":"x","type":"error","value":"GettingData"})", R"({"type":"error","value":"GettingData"})"},
  };
  for (const auto& c : cases) {
    auto v = values::read_cell_value_text(c.text);
    ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error().text();
    EXPECT_EQ(values::cell_value_to_json(*v), c.written) << c.text;
  }
}

TEST(CellValueJsonRead, RefusesWithPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"[1,2]", "invalid type: integer `1`, expected a sequence at line 1 column 2"},
      {"[[[1]]]", "invalid type: integer `1`, expected a sequence at line 1 column 4"},
      {R"({"type":"error","value":null})", "invalid type: null, expected a string at line 1 column 28"},
      {R"({"message":5})", "invalid type: integer `5`, expected a string at line 1 column 12"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"nux", "expected ident at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[[1],\n [2,]]", "trailing comma at line 2 column 5"},
  };
  for (const auto& c : cases) {
    auto v = values::read_cell_value_text(c.text);
    ASSERT_FALSE(v.has_value()) << c.text;
    EXPECT_EQ(v.error().text(), c.message) << c.text;
  }
}

TEST(CellValueJsonRead, NestingLimitCountsRowsToo) {
  // 63 array values nest 126 levels; one more array value reaches 128.
  auto nest = [](int values_deep) {
    std::string s;
    for (int i = 0; i < values_deep; ++i) s += "[[";
    s += "1";
    for (int i = 0; i < values_deep; ++i) s += "]]";
    return s;
  };
  EXPECT_TRUE(values::read_cell_value_text(nest(63)).has_value());
  auto deep = values::read_cell_value_text(nest(64));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

// One long row and many empty rows would pad to rows x cols cells: refused
// before any padding is built, also when spread over nested values.
TEST(CellValueJsonRead, PaddedArraysAreCapped) {
  std::string text = "[[";
  for (int i = 0; i < 2000; ++i) text += i ? ",0" : "0";
  text += "]";
  for (int i = 0; i < 999; ++i) text += ",[]";
  text += "]";
  auto ok = values::read_cell_value_text(text);
  ASSERT_TRUE(ok.has_value()) << ok.error().text();
  EXPECT_EQ(ok->as_array().size(), 2'000'000u);
  EXPECT_TRUE(ok->as_array().at(999, 1999).is_null());

  const std::string big = text.substr(0, text.size() - 1) + ",[]]";  // 1001 rows
  auto refused = values::read_cell_value_text(big);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "invalid length 2002000, expected an array value of at most 2000000 cells");

  // Two nested values of 1.2 million cells each share one budget.
  std::string half = "[[";
  for (int i = 0; i < 1200; ++i) half += i ? ",0" : "0";
  half += "]";
  for (int i = 0; i < 999; ++i) half += ",[]";
  half += "]";
  auto one = values::read_cell_value_text("[[" + half + "]]");
  ASSERT_TRUE(one.has_value());
  auto two = values::read_cell_value_text("[[" + half + "," + half + "]]");
  ASSERT_FALSE(two.has_value());
  EXPECT_NE(two.error().message.find("at most 2000000 cells"), std::string::npos);
}

TEST(CellValueJsonRead, BufferedRowsAndOptionalRows) {
  // Buffered content takes the same shapes; its errors sit at the given place.
  auto tree = json::read_text<json::Value>(R"({"type":"error","value":"Spill","x":1})");
  ASSERT_TRUE(tree.has_value());
  auto v = values::read_cell_value_content(*tree);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->error_kind(), CellErrorKind::Spill);
  auto flat = json::read_text<json::Value>("[1,2]");
  auto bad = values::read_cell_value_content(*flat, json::Position{3, 7});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "invalid type: integer `1`, expected a sequence at line 3 column 7");

  json::Cursor row(R"([1, "a", null, [[true]]])");
  auto r = values::read_cell_value_vec(row);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 4u);
  EXPECT_TRUE((*r)[2].is_null());
  EXPECT_TRUE((*r)[3].is_array());

  json::Cursor null_row("null");
  EXPECT_FALSE(values::read_cell_value_vec(null_row).has_value());
  json::Cursor opt("null");
  auto none = values::read_option_cell_value_vec(opt);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
