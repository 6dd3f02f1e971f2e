#include <gtest/gtest.h>

#include <cmath>

#include "values/coerce.h"
#include "values/dates.h"

using namespace values;

namespace {
CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }
CellValue err(CellErrorKind k) { return CellValue::error(k); }
constexpr auto kValue = CellErrorKind::Value;
}  // namespace

TEST(Coerce, ToNumber) {
  struct Case {
    CellValue v;
    double expected;
  };
  const Case ok[] = {
      {num(3.5), 3.5},
      {CellValue::boolean(true), 1},
      {CellValue::boolean(false), 0},
      {CellValue::null(), 0},
      {txt(" 12.5 "), 12.5},
      {txt("\u00a012.5\u3000"), 12.5},  // Unicode white space is trimmed too
      {txt("1e3"), 1000},
      {txt("+7"), 7},
      {txt("-inf"), -HUGE_VAL},
      {txt("2024-01-15"), ymd_to_serial(2024, 1, 15)},
      {txt("12:00"), 0.5},
      {txt("1/2/2024 6:00"), 45293.25},
  };
  for (const Case& c : ok) {
    auto r = coerce_to_number(c.v);
    ASSERT_TRUE(r) << c.v.display_text();
    EXPECT_EQ(*r, c.expected) << c.v.display_text();
  }
  EXPECT_TRUE(std::isnan(*coerce_to_number(txt("nan"))));
  EXPECT_TRUE(std::isnan(*coerce_to_number(num(std::nan("")))));

  const CellValue fails[] = {txt(""),    txt("   "),  txt("50%"), txt("abc"), txt("$5"), txt("1,000"),
                             txt("1 2"), txt("TRUE"), txt("2024-02-30"),
                             CellValue::array({num(1)}, 1)};
  for (const CellValue& v : fails) {
    auto r = coerce_to_number(v);
    ASSERT_FALSE(r) << v.display_text();
    EXPECT_EQ(r.error(), kValue);
  }
  // an error keeps its kind; the message does not travel
  EXPECT_EQ(coerce_to_number(CellValue::error(CellErrorKind::Div0, "why")).error(), CellErrorKind::Div0);
}

TEST(Coerce, ToBool) {
  struct Case {
    CellValue v;
    bool expected;
  };
  const Case ok[] = {
      {txt("TRUE"), true},  {txt("true"), true}, {txt("tRuE"), true}, {txt("FaLsE"), false},
      {num(0.0), false},    {num(-0.0), false},  {num(2), true},      {num(std::nan("")), true},
      {CellValue::null(), false}, {CellValue::boolean(true), true},
  };
  for (const Case& c : ok) {
    auto r = coerce_to_bool(c.v);
    ASSERT_TRUE(r) << c.v.display_text();
    EXPECT_EQ(*r, c.expected) << c.v.display_text();
  }
  const CellValue fails[] = {txt(" TRUE"), txt("1"), txt(""), txt("yes"), txt("TRU\u0130"), CellValue::array({num(1)}, 1)};
  for (const CellValue& v : fails) EXPECT_EQ(coerce_to_bool(v).error(), kValue) << v.display_text();
  EXPECT_EQ(coerce_to_bool(err(CellErrorKind::Na)).error(), CellErrorKind::Na);
}

TEST(Coerce, ToTextBorrowsAllButNumbers) {
  CellValue t = txt("hello");
  auto r = t.to_text();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->is_owned());
  EXPECT_EQ(r->view().data(), t.text_view().data());
  EXPECT_EQ(CellValue::boolean(true).to_text()->view(), "TRUE");
  EXPECT_EQ(CellValue::boolean(false).to_text()->view(), "FALSE");
  EXPECT_EQ(CellValue::null().to_text()->view(), "");
  auto n = num(0.1 + 0.2).to_text();
  EXPECT_TRUE(n->is_owned());
  EXPECT_EQ(n->view(), "0.3");
  CowText moved = std::move(*n);  // an owned short text survives the move
  EXPECT_EQ(moved.view(), "0.3");
  EXPECT_EQ(err(CellErrorKind::Na).to_text().error(), CellErrorKind::Na);
  EXPECT_EQ(CellValue::array({num(1)}, 1).to_text().error(), kValue);
}

TEST(Coerce, Wildcards) {
  struct Case {
    CellValue v;
    bool expected;
  };
  const Case cases[] = {
      {txt("a*b"), true}, {txt("a~*b"), false}, {txt("~"), false},  {txt("?"), true},  {txt(""), false},
      {txt("~~*"), true}, {txt("~ä*"), true},  {txt("~~~?x"), false}, {txt("x~"), false}, {num(5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_unescaped_wildcards(c.v), c.expected) << c.v.display_text();
}

TEST(Coerce, ElementHelpers) {
  std::vector<CellValue> in = {num(1), CellValue::error(CellErrorKind::Div0, "m"), err(CellErrorKind::Na)};
  EXPECT_EQ(CellValue::array(replace_error_elements(in, num(0)), 3).display_text(), "{1,0,0}");
  EXPECT_EQ(CellValue::array(replace_na_elements(in, num(0)), 3).display_text(), "{1,#DIV/0!,0}");
  auto with_array = replace_error_elements(in, CellValue::array({num(7)}, 1));
  EXPECT_TRUE(with_array[1].is_array());

  std::vector<std::optional<CellValue>> partial;
  partial.push_back(num(1));
  partial.push_back(std::nullopt);
  auto filled = fill_missing_with_na(std::move(partial));
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[1].error_kind(), CellErrorKind::Na);
  EXPECT_FALSE(filled[1].has_error_message());

  CellValue nots = logical_not_value(CellValue::array({num(0), txt("x"), CellValue::boolean(true)}, 3));
  EXPECT_EQ(nots.display_text(), "{TRUE,#VALUE!,FALSE}");
  EXPECT_EQ(nots.as_array().cols(), 3u);
  CellValue e = logical_not_value(CellValue::error(CellErrorKind::Ref, "gone"));
  EXPECT_EQ(e.error_kind(), CellErrorKind::Ref);
  EXPECT_FALSE(e.has_error_message());
  EXPECT_TRUE(logical_not_value(CellValue::null()).as_boolean());
}
