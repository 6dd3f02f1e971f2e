#include <gtest/gtest.h>

#include <cmath>

#include "values/compare.h"

using namespace values;

namespace {
CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }
CellValue boolean(bool b) { return CellValue::boolean(b); }
CellValue err(CellErrorKind k) { return CellValue::error(k); }
CellValue null() { return CellValue::null(); }
int lookup(const CellValue& a, const CellValue& b) {
  auto o = lookup_order_compare(a, b);
  return o < 0 ? -1 : (o > 0 ? 1 : 0);
}
int sgn(int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
}  // namespace

TEST(Compare, LowercaseWalkExpandsAndEnds) {
  LowercaseWalk w("A\u0130\u01C5");  // İ lower-cases to i + combining dot
  std::vector<char32_t> got;
  for (char32_t c; (c = next_lowercase_char(w)) != kLowercaseEnd;) got.push_back(c);
  EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'i', 0x307, 0x1C6}));
  EXPECT_EQ(next_lowercase_char(w), kLowercaseEnd);
  LowercaseWalk bad("\xff");
  EXPECT_EQ(next_lowercase_char(bad), 0xFFFDu);
}

TEST(Compare, LookupOrder) {
  struct Case {
    CellValue a, b;
    int expected;
  };
  const Case cases[] = {
      {null(), num(-1e300), -1},
      {num(1e300), txt(""), -1},
      {txt("zzz"), boolean(false), -1},
      {boolean(true), err(CellErrorKind::Div0), -1},
      {err(CellErrorKind::Na), err(CellErrorKind::Div0), 0},
      {txt(""), null(), 1},
      {err(CellErrorKind::Na), CellValue::array({num(1)}, 1), -1},
      {CellValue::array({num(1)}, 1), CellValue::array({num(2)}, 1), 0},
      {null(), null(), 0},
      {num(0.1 + 0.2), num(0.3), 0},
      {num(1.0000000000000002), num(1), 0},
      {num(1e15), num(1e15 + 1), -1},
      {num(0.0000001), num(0.00000010000000000000001), -1},
      {num(std::nan("")), num(5), 0},
      {txt("ABC"), txt("abc"), 0},
      {txt("a"), txt("B"), -1},
      {txt("a"), txt("a "), -1},
      {txt("\u00e4"), txt("z"), 1},
      {txt("\u01C5"), txt("\u01C6"), 0},
      {txt("STRASSE"), txt("stra\u00dfe"), -1},  // s < ß: lower-casing keeps ß
      {boolean(false), boolean(true), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup(c.a, c.b), c.expected) << c.a.display_text() << " vs " << c.b.display_text();
    EXPECT_EQ(lookup(c.b, c.a), -c.expected) << c.b.display_text() << " vs " << c.a.display_text();
  }
}

TEST(Compare, ForEquality) {
  struct Case {
    CellValue x, y;
    int expected;  // sign
  };
  const Case cases[] = {
      {null(), num(0), 0},
      {null(), num(-0.0), 0},
      {null(), num(1), -1},
      {null(), num(-1), 1},
      {null(), txt(""), 0},
      {null(), txt("a"), -1},
      {null(), boolean(false), 0},
      {null(), boolean(true), -1},
      {null(), err(CellErrorKind::Na), -1},
      {num(1), txt("1"), -1},
      {txt("1"), boolean(true), -1},
      {num(1), num(1.0000000000000002), 0},
      {num(0.1 + 0.2), num(0.3), 0},
      {num(std::nan("")), num(std::nan("")), 0},
      {err(CellErrorKind::Div0), err(CellErrorKind::Na), 0},
      {txt("APPLE"), txt("apple"), 0},
      // Full lower-case mapping beyond ASCII, for equality and order alike.
      {txt("\u00c4pfel"), txt("\u00e4pfel"), 0},
      {txt("\u00c4pfel"), txt("\u00e4pfelz"), -1},
      {txt("\u00c4"), txt("b"), 1},           // ä (U+00E4) sorts after every ASCII letter
      {txt("\u0130"), txt("i\u0307"), 0},    // İ lower-cases to two characters
      {txt("\u03a3A"), txt("\u03c3a"), 0},   // Σ maps to σ without context
      {txt("stra\u00dfe"), txt("STRASSE"), 1},  // mapping, not folding: ß stays ß
      {txt("AB\u00c4x"), txt("ab\u00e4X"), 0},  // an ASCII lead, then the full mapping
      {txt("ab"), txt("AB\u00e4"), -1},
      {txt("abz"), txt("AB\u00e4"), -1},
      {txt("aC\u00e4"), txt("Ab\u00e4"), 1},
      {txt("STRASSE"), txt("strasse"), 0},
      {txt("ab"), txt("abc"), -1},
      {boolean(false), boolean(true), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sgn(compare_for_equality(c.x, c.y)), c.expected) << c.x.display_text() << " vs " << c.y.display_text();
    EXPECT_EQ(sgn(compare_for_equality(c.y, c.x)), -c.expected) << c.y.display_text() << " vs " << c.x.display_text();
  }
  // between other kinds the difference of the kind numbers
  EXPECT_EQ(compare_for_equality(num(1), err(CellErrorKind::Na)), 1 - 4);
}

TEST(Compare, SameKind) {
  EXPECT_FALSE(compare_same_kind(num(1), txt("1")));
  EXPECT_FALSE(compare_same_kind(null(), num(0)));
  EXPECT_EQ(compare_same_kind(txt(""), null()), std::weak_ordering::equivalent);  // "" counts as empty
  EXPECT_EQ(compare_same_kind(num(0.1 + 0.2), num(0.3)), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_same_kind(txt("b"), txt("A")), std::weak_ordering::greater);
  EXPECT_EQ(compare_same_kind(boolean(false), boolean(true)), std::weak_ordering::less);
  EXPECT_EQ(compare_same_kind(err(CellErrorKind::Na), err(CellErrorKind::Ref)), std::weak_ordering::equivalent);
}

TEST(Compare, ValuesEqual) {
  struct Case {
    CellValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {txt("STRASSE"), txt("strasse"), true},
      {txt("STRASSE"), txt("Stra\u00dfe"), false},  // lower-casing, not case folding
      {txt("\u01C5"), txt("\u01C6"), true},
      {txt("\u00c4PFEL"), txt("\u00e4pfel"), true},
      {txt("abc"), txt("abcd"), false},
      {num(1), boolean(true), false},
      {num(1), txt("1"), false},
      {null(), txt(""), false},
      {null(), null(), true},
      {num(0), num(-0.0), true},
      {num(std::nan("")), num(std::nan("")), false},
      {num(0.1 + 0.2), num(0.3), false},
      {err(CellErrorKind::Circ), err(CellErrorKind::Ref), false},
      {CellValue::error(CellErrorKind::Na, "x"), err(CellErrorKind::Na), true},
      {CellValue::array({num(1), num(2), num(3), num(4)}, 2), CellValue::array({num(1), num(2), num(3), num(4)}, 4), false},
      {CellValue::array({txt("A"), num(2)}, 2), CellValue::array({txt("a"), num(2)}, 2), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values_equal(c.a, c.b), c.equal) << c.a.display_text() << " vs " << c.b.display_text();
    EXPECT_EQ(values_equal(c.b, c.a), c.equal) << c.b.display_text() << " vs " << c.a.display_text();
  }
  CellValue nan_array = CellValue::array({num(std::nan(""))}, 1);
  EXPECT_FALSE(values_equal(nan_array, nan_array));
}

TEST(Compare, RoundTo15Digits) {
  EXPECT_EQ(round_to_15_significant(0.1 + 0.2), 0.3);
  EXPECT_EQ(round_to_15_significant(1e15 + 1), 1e15 + 1);
  EXPECT_EQ(round_to_15_significant(-2.5e-6), -2.5e-6);
  EXPECT_EQ(round_to_15_significant(0), 0);
  EXPECT_TRUE(std::isinf(round_to_15_significant(HUGE_VAL)));
}
