// Criteria reading, matching and wildcards. Expected answers are the
// published criteria rules and their listed edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "functions/criteria.h"
#include "functions/criteria_key.h"
#include "functions/wildcard.h"
#include "support.h"

namespace {

using namespace test_support;
using functions::CriteriaMatcher;
using functions::parse_criteria;
using Kind = CriteriaMatcher::Kind;

TEST(ParseCriteria, Kinds) {
  struct Case {
    CellValue criterion;
    Kind kind;
    double number;  // numeric kinds
    const char* text;  // text kinds
  };
  const Case cases[] = {
      {num(3), Kind::NumEq, 3, nullptr},
      {txt("50%"), Kind::NumEq, 0.5, nullptr},
      {txt(">=50%"), Kind::NumGe, 0.5, nullptr},
      {txt("50 %"), Kind::TextEq, 0, "50 %"},
      {txt("= 5"), Kind::NumEq, 5, nullptr},
      {txt(" 5"), Kind::TextEq, 0, " 5"},
      {txt("=<5"), Kind::TextEq, 0, "<5"},
      {txt(">>1"), Kind::TextGt, 0, ">1"},
      {txt("<>"), Kind::NonEmpty, 0, nullptr},
      {txt("  <>  "), Kind::NonEmpty, 0, nullptr},
      {txt("<>abc"), Kind::TextNe, 0, "abc"},
      {txt("<> 7 "), Kind::NumNe, 7, nullptr},
      {txt("<=-2e1"), Kind::NumLe, -20, nullptr},
      {txt("="), Kind::TextEq, 0, ""},
      {txt(""), Kind::TextEq, 0, ""},
      {txt("=a*"), Kind::TextEq, 0, "a*"},
      {txt("a~b"), Kind::TextEq, 0, "a~b"},
      {txt("~*"), Kind::Wildcard, 0, nullptr},
      {txt("TRUE"), Kind::TextEq, 0, "TRUE"},
      {txt("=#N/A"), Kind::TextEq, 0, "#N/A"},
      {txt(">2024-01-31"), Kind::TextGt, 0, "2024-01-31"},
      {boolean(true), Kind::Bool, 0, nullptr},
      {err(CellErrorKind::Na), Kind::Error, 0, nullptr},
      {null(), Kind::Empty, 0, nullptr},
      {arr({{txt(">4"), num(1)}}), Kind::NumGt, 4, nullptr},
      {CellValue::array({}, 1), Kind::Empty, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.criterion));
    CriteriaMatcher m = parse_criteria(c.criterion);
    EXPECT_EQ(m.kind(), c.kind);
    if (c.text) EXPECT_EQ(m.text(), c.text);
    if (c.kind <= Kind::NumGe) EXPECT_EQ(m.number(), c.number);
  }
  EXPECT_TRUE(std::isnan(parse_criteria(txt("nan")).number()));
}

TEST(ParseCriteria, NumberCriterionText) {
  using functions::parse_number_criterion;
  EXPECT_EQ(parse_number_criterion("12.5"), 12.5);
  EXPECT_EQ(parse_number_criterion("-50%"), -0.5);
  EXPECT_EQ(parse_number_criterion(" 5"), std::nullopt);
  EXPECT_EQ(parse_number_criterion("5%%"), std::nullopt);
  EXPECT_EQ(parse_number_criterion("%"), std::nullopt);
  EXPECT_EQ(parse_number_criterion(""), std::nullopt);
}

TEST(CriteriaMatcher, Table) {
  struct Case {
    CellValue criterion;
    CellValue value;
    bool expected;
  };
  const CellValue na = err(CellErrorKind::Na);
  const Case cases[] = {
      // The empty text and "=" match Null and empty Texts only.
      {txt(""), null(), true},
      {txt(""), txt(""), true},
      {txt(""), num(0), false},
      {txt(""), txt(" "), false},
      {txt("="), null(), true},
      {txt("="), txt(""), true},
      {txt("="), boolean(false), false},
      // "<>" matches everything but Null and errors.
      {txt("<>"), txt(""), true},
      {txt("<>"), boolean(false), true},
      {txt("<>"), num(0), true},
      {txt("<>"), arr({{num(1)}}), true},
      {txt("<>"), null(), false},
      {txt("<>"), na, false},
      // Leading blank without operator is a text; with "=" the operand trims.
      {txt(" 5"), txt(" 5"), true},
      {txt(" 5"), num(5), false},
      {txt(" 5"), txt("5"), false},
      {txt("= 5"), num(5), true},
      // Percentages.
      {txt("50%"), num(0.5), true},
      {txt(">=50%"), num(0.6), true},
      {txt(">=50%"), num(0.4), false},
      {txt("50 %"), txt("50 %"), true},
      {txt("50 %"), num(0.5), false},
      // Operator texts that are not numbers stay literal texts.
      {txt("=<5"), txt("<5"), true},
      {txt("=<5"), num(4), false},
      {txt(">>1"), txt(">2"), true},
      {txt(">>1"), txt(">1"), false},
      {txt("=a*"), txt("a*"), true},
      {txt("=a*"), txt("ab"), false},
      // Texts against the numeric kinds.
      {txt(">5"), txt("10"), false},
      {txt(">=5"), txt("10"), false},
      {txt("<20"), txt("10"), true},
      {txt("<=10"), txt("10"), true},
      {txt("=10"), txt(" 10 "), true},
      {txt("10"), txt("10"), true},
      {txt("=45306"), txt("2024-01-15"), true},  // the date's serial
      {txt("<45307"), txt("2024-01-15"), true},
      {txt("=10"), txt("ten"), false},
      {txt("<>10"), txt("ten"), true},
      {txt("<>10"), txt(""), true},
      {txt("<>10"), txt("   "), true},
      {txt("<>10"), txt("10"), false},
      {txt("<10"), txt(""), false},
      // Numbers within 1e-10.
      {num(1), num(1.00000000001), true},
      {num(1), num(1.0000000002), false},
      {num(1), txt("1"), true},
      // "<>n" takes every value "=n" refuses, errors excepted.
      {txt("<>1"), boolean(true), true},
      {txt("<>0"), boolean(false), true},
      {txt("<>1"), null(), true},
      {txt("<>0"), null(), true},
      {txt("<>1"), na, false},
      {txt("<>1"), err(CellErrorKind::Na, "msg"), false},
      {txt("<>1"), num(2), true},
      {txt("<>1"), num(1.00000000001), false},
      {txt("<>1"), txt("x"), true},
      {txt("<>1"), txt(" 1 "), false},
      {txt("<>1"), arr({{num(1)}}), true},
      {num(1), boolean(true), false},
      {num(0), null(), false},
      // "<>abc".
      {txt("<>abc"), null(), true},
      {txt("<>abc"), num(5), true},
      {txt("<>abc"), boolean(true), true},
      {txt("<>abc"), txt("ABC"), false},
      {txt("<>abc"), txt("abcd"), true},
      {txt("<>abc"), na, false},
      {txt("<>abc"), arr({{txt("x")}}), false},
      // Equality kinds fold ASCII letters only; the text form of values.
      {txt("true"), boolean(true), true},
      {txt("true"), txt("TRUE"), true},
      {txt("true"), txt("True"), true},
      {txt("5"), num(5), true},
      {txt("=abc"), num(5), false},
      {txt("=1.5"), txt("1.50"), true},
      {txt("=abc"), txt("ABC"), true},
      {txt("\xC3\xA9t\xC3\xA9"), txt("\xC3\x89T\xC3\x89"), false},  // été vs ÉTÉ
      {txt("=\xC3\xA9"), txt("\xC3\x89"), false},
      {txt("abc"), na, false},
      {txt("abc"), null(), false},
      // Ordering kinds fold by the full mapping and read Texts only.
      {txt(">\xC3\xA9"), txt("\xC3\x89z"), true},
      {txt("<=\xC3\xA9"), txt("\xC3\x89"), true},
      {txt(">b"), txt("C"), true},
      {txt(">b"), txt("b"), false},
      {txt(">=b"), txt("B"), true},
      {txt("<b"), txt("a"), true},
      {txt("<b"), txt(""), true},
      {txt("<ab"), txt("a"), true},  // a prefix is smaller
      {txt(">a"), txt("ab"), true},
      {txt("<b"), null(), false},
      {txt("<b"), num(1), false},
      // Wildcards.
      {txt("~*"), txt("*"), true},
      {txt("~*"), txt("a"), false},
      {txt("~*"), txt("**"), false},
      {txt("*a~"), txt("xa~"), true},
      {txt("*a~"), txt("xa"), false},
      {txt("a~b"), txt("a~b"), true},
      {txt("a~b"), txt("ab"), false},
      // An escaped "*", "?" or "~" is that character, literally.
      {txt("x~?y"), txt("x?y"), true},
      {txt("x~?y"), txt("xzy"), false},
      {txt("x~*y"), txt("X*Y"), true},
      {txt("x~*y"), txt("xzzy"), false},
      {txt("a~~b"), txt("a~b"), true},
      {txt("a~~b"), txt("a~~b"), false},
      {txt("~~"), txt("~"), true},
      {txt("*"), txt(""), true},
      {txt("*"), txt("anything"), true},
      {txt("*"), num(1), false},
      {txt("*"), null(), false},
      {txt("??"), txt("ab"), true},
      {txt("??"), txt("a"), false},
      {txt("??"), txt("abc"), false},
      {txt("??"), txt("\xC3\xA9\xC3\xA9"), true},  // two characters, four bytes
      {txt("a*c"), txt("ABBC"), true},
      {txt("\xC3\xA9*"), txt("\xC3\x89t\xC3\xA9"), true},  // é* matches Été
      {txt(" a*"), txt("ab"), false},  // the untrimmed text is the pattern
      // Booleans, errors, Null.
      {boolean(true), boolean(true), true},
      {boolean(true), num(1), false},
      {boolean(false), txt("FALSE"), false},
      {na, na, true},
      {na, err(CellErrorKind::Na, "lookup failed"), false},
      {na, err(CellErrorKind::Value), false},
      {txt("#N/A"), na, false},
      {txt("#N/A"), txt("#N/A"), true},
      {null(), null(), true},
      {null(), txt(""), false},
      {CellValue::array({}, 1), null(), true},
      {CellValue::array({}, 1), txt(""), false},
      {arr({{num(3), num(4)}}), num(3), true},
      {arr({{num(3), num(4)}}), num(4), false},
      // Operands are never dates, booleans or error texts.
      {txt("=TRUE"), boolean(true), true},  // by its text form
      {txt(">TRUE"), boolean(true), false},
      {txt("nan"), num(0), false},
      {txt("nan"), txt("nan"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.criterion) + " against " + show(c.value));
    EXPECT_EQ(parse_criteria(c.criterion)(c.value), c.expected);
  }
}

TEST(Wildcard, MatchingRules) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"**", "", true},
      {"*?", "", false},
      {"*?", "x", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"a*a", "a", false},
      {"*~?", "what?", true},
      {"*~?", "whatx", false},
      {"~~", "~", true},
      {"~~", "~~", false},
      {"~a", "~a", true},
      {"~", "~", true},
      {"~", "", false},
      {"?~*?", "x*y", true},
      {"~*x", "*x", true},
      {"~*x", "abx", false},
      {"A*", "abc", true},
      {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", true},
      {"*\xC3\xA9", "caf\xC3\x89", true},
      {"?", "\xC3\xA9", true},
      {"a?c", "a\xC3\xA9" "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + c.text);
    EXPECT_EQ(functions::wildcard_matches(functions::compile_wildcard(c.pattern), c.text), c.expected);
  }
  auto p = functions::compile_wildcard("\xC3\x89*");
  EXPECT_FALSE(p.all_ascii);
  EXPECT_EQ(p.chars, (std::vector<char32_t>{0xE9, U'*'}));
}

// Would take far longer than any test run if star matching backtracked
// exponentially; the bounded matcher answers at once.
TEST(Wildcard, ManyStarsAgainstLongText) {
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "*b";
  std::string text(100'000, 'a');
  auto compiled = functions::compile_wildcard(pattern);
  EXPECT_FALSE(functions::wildcard_matches(compiled, text));
  EXPECT_TRUE(functions::wildcard_matches(compiled, text + "b"));

  // The same through the code-point path and through a criterion.
  std::string wide = "\xC3\xA9" + text;
  EXPECT_FALSE(functions::wildcard_matches(compiled, wide));
  std::string stars(40, '*');
  EXPECT_FALSE(parse_criteria(txt((stars + "?c").c_str()))(CellValue::text(text)));
  EXPECT_TRUE(parse_criteria(txt((stars + "?").c_str()))(CellValue::text(text)));
}

TEST(CriteriaKey, Normalisation) {
  using functions::criteria_key;
  using functions::CriteriaKey;
  EXPECT_EQ(criteria_key(num(5)), criteria_key(txt("5")));
  EXPECT_EQ(criteria_key(num(5)), criteria_key(txt(" 5 ")));
  EXPECT_EQ(criteria_key(num(0.1 + 0.2)), criteria_key(num(0.3)));
  EXPECT_EQ(criteria_key(num(0.3)).payload(), 3'000'000'000);
  EXPECT_EQ(criteria_key(num(1)), criteria_key(num(1.00000000004)));
  EXPECT_NE(criteria_key(num(1)), criteria_key(num(1.00000000006)));
  EXPECT_NE(criteria_key(num(2e9)), criteria_key(num(2000000000.000001)));
  EXPECT_EQ(criteria_key(num(-0.0)), criteria_key(num(0)));
  EXPECT_EQ(criteria_key(num(-2.5e-10)).payload(), -3);  // halves away from zero
  EXPECT_EQ(criteria_key(num(9e8)).payload(), 9'000'000'000'000'000'000);
  EXPECT_EQ(criteria_key(txt("ABC")), criteria_key(txt("abc")));
  EXPECT_NE(criteria_key(txt("abc ")), criteria_key(txt("abc")));
  EXPECT_EQ(criteria_key(txt("STRASSE")), criteria_key(txt("strasse")));
  EXPECT_NE(criteria_key(boolean(true)), criteria_key(txt("TRUE")));
  EXPECT_EQ(criteria_key(txt("inf")).kind(), CriteriaKey::Kind::Text);
  EXPECT_EQ(criteria_key(txt("1e400")).kind(), CriteriaKey::Kind::Text);
  EXPECT_EQ(criteria_key(arr({{num(7)}})), criteria_key(num(7)));
  EXPECT_EQ(criteria_key(arr({{num(7), num(8)}})), criteria_key(null()));
  EXPECT_EQ(criteria_key(null()).kind(), CriteriaKey::Kind::Empty);
  EXPECT_EQ(criteria_key(err(CellErrorKind::Na, "msg")), criteria_key(err(CellErrorKind::Na)));
  EXPECT_NE(criteria_key(err(CellErrorKind::Na)), criteria_key(err(CellErrorKind::Ref)));
  EXPECT_EQ(criteria_key(txt("ABC")).hash(), criteria_key(txt("abc")).hash());
  EXPECT_NE(criteria_key(txt("abc")).hash(), criteria_key(txt("abd")).hash());
  EXPECT_NE(criteria_key(num(0)).hash(), criteria_key(boolean(false)).hash());
}

TEST(CriteriaKey, PlainValues) {
  using functions::criterion_is_plain_value;
  const std::pair<CellValue, bool> cases[] = {
      {num(5), true},
      {txt("apple"), true},
      {txt(""), true},
      {txt("a~*b"), false},  // an escaped wildcard still needs the matcher
      {txt("a~~b"), false},
      {txt("a~b"), true},
      {null(), true},
      {err(CellErrorKind::Na), true},
      {boolean(true), true},
      {CellValue::array({}, 1), true},
      {txt("<5"), false},
      {txt(" =5"), false},
      {txt("a*"), false},
      {txt("a?"), false},
      {txt("~~*"), false},
      {txt("TRUE"), false},
      {txt(" False "), false},
      {arr({{txt("<1"), num(2)}}), false},
      {arr({{num(1), txt("<1")}}), true},
  };
  for (const auto& [criterion, expected] : cases) {
    SCOPED_TRACE(show(criterion));
    EXPECT_EQ(criterion_is_plain_value(criterion), expected);
  }
}

}  // namespace
