#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pivot/item_condition.h"

namespace pivot {
namespace {

using values::CellErrorKind;
using Op = PivotFilterOperator;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

struct Case {
  Op op;
  CellValue operand;
  CellValue item;
  bool matches;
  CellValue operand2 = CellValue::null();
};

TEST(ConditionMatches, Operators) {
  const CellValue na = CellValue::error(CellErrorKind::Na);
  const std::vector<Case> cases = {
      {Op::Equals, txt("Apple"), txt("apple"), true},
      {Op::Equals, txt("Apple"), txt("APPLE"), true},
      {Op::Equals, txt("a*e"), txt("apple"), true},
      {Op::Equals, txt("a*e"), txt("ae"), true},
      {Op::Equals, txt("a*e"), txt("apples"), false},
      {Op::Equals, txt("A?PLE"), txt("apple"), true},
      {Op::Equals, txt("~*"), txt("*"), true},
      {Op::Equals, txt("~*"), txt("x"), false},
      {Op::Equals, txt("~*"), txt("~*"), false},
      {Op::Contains, txt("~?"), txt("why?"), true},
      {Op::Contains, txt("~?"), txt("why"), false},
      {Op::Equals, txt("5"), num(5), false},
      {Op::Equals, num(5), num(5.0000000000001), true},
      {Op::Equals, txt("Ä?"), txt("äx"), true},
      {Op::Equals, txt(""), txt("  "), false},  // two texts: no blank rule
      {Op::Equals, CellValue::null(), txt("  "), true},
      {Op::NotEquals, txt("5"), num(5), true},
      {Op::NotEquals, txt("a*"), txt("ABC"), false},
      {Op::Contains, txt("p?l"), txt("apple"), true},
      {Op::Contains, txt("PL"), txt("apple"), true},
      {Op::Contains, txt(""), txt("anything"), true},
      {Op::Contains, txt(""), num(1), false},
      {Op::Contains, txt("ÄP"), txt("xäpy"), true},
      {Op::NotContains, txt("x"), num(1), true},
      {Op::NotContains, txt("x"), CellValue::boolean(true), true},
      {Op::NotContains, txt("x"), na, true},
      {Op::NotContains, txt("x"), CellValue::null(), true},
      {Op::NotContains, txt("PP"), txt("apple"), false},
      {Op::StartsWith, txt("AP"), txt("apple"), true},
      {Op::StartsWith, txt("p"), txt("apple"), false},
      {Op::StartsWith, txt("a?p"), txt("apple"), true},
      {Op::StartsWith, txt("a"), num(1), false},
      {Op::EndsWith, txt("LE"), txt("apple"), true},
      {Op::EndsWith, txt("*l?"), txt("apple"), true},
      {Op::EndsWith, txt("applex"), txt("apple"), false},
      {Op::GreaterThanOrEqual, num(0), num(-0.0), false},
      {Op::GreaterThanOrEqual, num(0), num(0), true},
      {Op::GreaterThanOrEqual, num(0), txt("5"), false},
      {Op::GreaterThan, txt("a"), txt("b"), false},
      {Op::LessThan, num(10), num(9.5), true},
      {Op::LessThanOrEqual, num(10), num(10), true},
      {Op::Between, num(1), num(1), true, num(10)},
      {Op::Between, num(1), num(10), true, num(10)},
      {Op::Between, num(1), num(11), false, num(10)},
      {Op::Between, num(10), num(5), false, num(1)},  // bounds are not swapped
      {Op::Between, num(1), txt("5"), false, num(10)},
      {Op::NotBetween, num(1), txt("5"), true, num(10)},
      {Op::NotBetween, num(1), num(5), false, num(10)},
      {Op::NotBetween, num(1), num(0), true, num(10)},
      {Op::IsBlank, {}, txt("   "), true},
      {Op::IsBlank, {}, CellValue::null(), true},
      {Op::IsBlank, {}, num(0), false},
      {Op::IsBlank, {}, CellValue::boolean(false), false},
      {Op::IsBlank, {}, na, false},
      {Op::IsNotBlank, {}, num(0), true},
      {Op::IsNotBlank, {}, txt(""), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(condition_matches(c.item, ItemCondition{c.op, c.operand, c.operand2}), c.matches) << "case " << i;
  }
}

TEST(WildcardMatch, PatternsAndEscapes) {
  struct W {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const std::vector<W> cases = {
      {"abc~", "abc~", true},     // a final tilde is itself
      {"xyz~", "*~", true},
      {"~a", "~a", true},         // a tilde before an ordinary character is both characters
      {"a", "~a", false},
      {"~", "~~", true},
      {"?", "~?", true},
      {"x", "~?", false},
      {"", "*", true},
      {"", "?", false},
      {"é", "?", true},           // one character, however many bytes
      {"日本", "??", true},
      {"A", "a", false},          // exact: callers lower-case
      {"a\x01" "b", "ab", true},  // U+0001..U+0003 take no part
      {"aXXb", "a*b*", true},
  };
  for (const W& w : cases) EXPECT_EQ(pivot_wildcard_match(w.text, w.pattern), w.matches) << w.text << " ~ " << w.pattern;
  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_TRUE(has_wildcards("~~*"));
  EXPECT_FALSE(has_wildcards("~*~?"));
  EXPECT_FALSE(has_wildcards("plain~"));
}

TEST(IgnoreCaseTests, AsciiAndUnicode) {
  EXPECT_TRUE(contains_ignore_case("Hello", ""));
  EXPECT_TRUE(contains_ignore_case("", ""));
  EXPECT_FALSE(contains_ignore_case("he", "hello"));
  EXPECT_TRUE(contains_ignore_case("xxHeLLo", "hello"));
  EXPECT_TRUE(contains_ignore_case("STRASSE", "strasse"));
  EXPECT_TRUE(starts_with_ignore_case("ÄPFEL", "äp"));
  EXPECT_TRUE(ends_with_ignore_case("grüN", "ÜN"));
  EXPECT_FALSE(ends_with_ignore_case("ab", "xab"));
}

}  // namespace
}  // namespace pivot
