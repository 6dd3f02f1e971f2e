// Database functions through the registry. Expected values are the published
// edge cases or hand computations noted beside them.
#include <gtest/gtest.h>

#include <vector>

#include "functions/internal/database.h"
#include "support.h"

namespace {

using namespace test_support;

// Name, Amount, Region; records chosen so that sums, products and spreads are
// easy to compute by hand.
CellValue sales() {
  return arr({
      {txt("Name"), txt("Amount"), txt("Region")},
      {txt("ann"), num(120), txt("North")},
      {txt("bob"), num(80), txt("South")},
      {txt("cy"), txt("100"), txt("North")},
      {txt("dee"), num(200), txt("East")},
      {txt("eve"), boolean(true), txt("North")},
  });
}

CellValue criteria(std::initializer_list<std::initializer_list<CellValue>> rows) { return arr(rows); }

TEST(Database, MembersOverOneSelection) {
  // Region = North selects ann (120), cy ("100") and eve (TRUE).
  const CellValue crit = criteria({{txt("Region")}, {txt("North")}});
  const CellValue db = sales();
  EXPECT_TRUE(is_number(call("DSUM", {db, txt("Amount"), crit}), 120));
  EXPECT_TRUE(is_number(call("DCOUNT", {db, txt("amount"), crit}), 1));
  EXPECT_TRUE(is_number(call("DCOUNTA", {db, num(2), crit}), 3));
  EXPECT_TRUE(is_number(call("DAVERAGE", {db, num(2), crit}), 120));
  EXPECT_TRUE(is_number(call("DPRODUCT", {db, num(2), crit}), 120));
  EXPECT_TRUE(is_number(call("DMAX", {db, num(2), crit}), 120));
  EXPECT_TRUE(is_number(call("DMIN", {db, num(2.9), crit}), 120));
  EXPECT_TRUE(is_number(call("DVARP", {db, num(2), crit}), 0));
  EXPECT_TRUE(is_error(call("DVAR", {db, num(2), crit}), CellErrorKind::Div0,
                       "DVAR: need at least 2 numeric values for sample variance"));
  EXPECT_TRUE(is_error(call("DSTDEV", {db, num(2), crit}), CellErrorKind::Div0,
                       "DSTDEV: need at least 2 numeric values for sample standard deviation"));
  EXPECT_TRUE(is_number(call("DSTDEVP", {db, num(2), crit}), 0));
  EXPECT_TRUE(is_error(call("DGET", {db, num(1), crit}), CellErrorKind::Num,
                       "DGET: more than one record matches the criteria"));
}

TEST(Database, Spreads) {
  // Numbers 2 and 4 among a text and an error: mean 3, squared deviations 1 + 1.
  const CellValue db = arr({{txt("v")}, {num(2)}, {num(4)}, {txt("x")}, {err(CellErrorKind::Ref)}});
  const CellValue all = criteria({{txt("v")}});
  EXPECT_TRUE(is_number(call("DVARP", {db, num(1), all}), 1));
  EXPECT_TRUE(is_number(call("DVAR", {db, num(1), all}), 2));
  EXPECT_TRUE(is_near(call("DSTDEV", {db, num(1), all}), std::sqrt(2.0)));
  EXPECT_TRUE(is_number(call("DSTDEVP", {db, num(1), all}), 1));
  EXPECT_TRUE(is_number(call("DAVERAGE", {db, num(1), all}), 3));
  EXPECT_TRUE(is_number(call("DPRODUCT", {db, num(1), all}), 8));
  EXPECT_TRUE(is_number(call("DSUM", {db, num(1), all}), 6));  // #REF! is skipped
  EXPECT_TRUE(is_number(call("DMIN", {db, num(1), all}), 2));
  EXPECT_TRUE(is_number(call("DMAX", {db, num(1), all}), 4));
  EXPECT_TRUE(is_number(call("DCOUNTA", {db, num(1), all}), 4));  // the error counts

  const CellValue twins = arr({{txt("v")}, {num(7)}, {num(7)}});
  EXPECT_TRUE(is_number(call("DSTDEV", {twins, num(1), all}), 0));
  const CellValue zero = arr({{txt("v")}, {num(0)}});
  EXPECT_TRUE(is_number(call("DPRODUCT", {zero, num(1), all}), 0));
  const CellValue negative_zero = arr({{txt("v")}, {num(-0.0)}});
  EXPECT_TRUE(is_number(call("DSUM", {negative_zero, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DMAX", {negative_zero, num(1), all}), 0));
  const CellValue huge = arr({{txt("v")}, {num(1e308)}, {num(1e308)}});
  EXPECT_TRUE(is_error(call("DSUM", {huge, num(1), all}), CellErrorKind::Num));
  EXPECT_TRUE(is_error(call("DPRODUCT", {huge, num(1), all}), CellErrorKind::Num));
}

TEST(Database, NothingSelected) {
  const CellValue header_only = arr({{txt("v"), txt("w")}});
  const CellValue all = criteria({{txt("v")}});
  EXPECT_TRUE(is_number(call("DCOUNT", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DCOUNTA", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DPRODUCT", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DSUM", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DMIN", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DMAX", {header_only, num(1), all}), 0));
  EXPECT_TRUE(is_error(call("DAVERAGE", {header_only, num(1), all}), CellErrorKind::Div0,
                       "DAVERAGE: no numeric values in matching rows"));
  EXPECT_TRUE(is_error(call("DSTDEVP", {header_only, num(1), all}), CellErrorKind::Div0,
                       "DSTDEVP: no numeric values in matching rows"));
  EXPECT_TRUE(is_error(call("DSTDEV", {header_only, num(1), all}), CellErrorKind::Div0,
                       "DSTDEV: need at least 2 numeric values for sample standard deviation"));
  EXPECT_TRUE(is_error(call("DVARP", {header_only, num(1), all}), CellErrorKind::Div0,
                       "DVARP: no numeric values in matching rows"));
  EXPECT_TRUE(is_error(call("DGET", {header_only, num(1), all}), CellErrorKind::Value,
                       "DGET: no records match the criteria"));

  // Matches that hold only texts.
  const CellValue texts = arr({{txt("v")}, {txt("2")}, {txt("a")}});
  EXPECT_TRUE(is_number(call("DMIN", {texts, num(1), all}), 0));
  EXPECT_TRUE(is_number(call("DMAX", {texts, num(1), all}), 0));
}

TEST(Database, Dget) {
  const CellValue db = arr({
      {txt("k"), txt("v")},
      {txt("a"), null()},
      {txt("b"), err(CellErrorKind::Na, "kept")},
      {txt("c"), num(5)},
      {txt("d"), num(5)},
  });
  auto pick = [&](const char* key) { return call("DGET", {db, txt("v"), criteria({{txt("k")}, {txt(key)}})}); };
  EXPECT_TRUE(pick("a").is_null());
  EXPECT_TRUE(is_error(pick("b"), CellErrorKind::Na, "kept"));
  EXPECT_TRUE(is_number(pick("c"), 5));
  EXPECT_TRUE(is_error(call("DGET", {db, txt("v"), criteria({{txt("v")}, {num(5)}})}), CellErrorKind::Num,
                       "DGET: more than one record matches the criteria"));
}

TEST(Database, CriteriaRows) {
  const CellValue db = sales();
  struct Case {
    CellValue crit;
    double dsum;  // of Amount
    const char* why;
  };
  const Case cases[] = {
      {criteria({{txt("Region")}}), 400, "header only selects all"},
      {criteria({{txt("Region")}, {null()}}), 400, "empty criteria row selects all"},
      {criteria({{txt("Region")}, {txt("  ")}}), 400, "blank text is no condition"},
      {criteria({{txt("Nowhere")}, {txt("x")}}), 400, "unknown header is dropped"},
      {criteria({{txt("Region")}, {txt("North")}, {txt("East")}}), 320, "rows are OR-ed"},
      {criteria({{txt("Region"), txt("Amount")}, {txt("North"), txt(">100")}}), 120, "columns are AND-ed"},
      {criteria({{txt("Amount")}, {txt(">100")}}), 320, "operator criterion"},
      {criteria({{txt("Amount")}, {num(100)}}), 0, "a Number selects the text 100 (not a number)"},
      {criteria({{txt("Name")}, {txt("?o?")}}), 80, "wildcard"},
      {criteria({{txt("AMOUNT")}, {txt("<100")}}), 80, "headers match without case"},
      {criteria({{txt("Amount ")}, {txt("<100")}}), 400, "a trailing space is another header"},
      {criteria({{txt("Region"), txt("Region")}, {txt("North"), txt("South")}}), 0, "both on one column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(is_number(call("DSUM", {db, txt("Amount"), c.crit}), c.dsum));
  }
  // The Number criterion 100 selects cy's text "100".
  EXPECT_TRUE(is_number(call("DCOUNTA", {db, txt("Name"), criteria({{txt("Amount")}, {num(100)}})}), 1));
}

TEST(Database, HeadersAndFields) {
  const CellValue db = arr({{num(2020), txt("Amount"), boolean(true)}, {num(1), num(2), num(3)}});
  const CellValue all = criteria({{txt("x")}});
  EXPECT_TRUE(is_number(call("DSUM", {db, txt("2020"), all}), 1));
  EXPECT_TRUE(is_number(call("DSUM", {db, txt("true"), all}), 3));
  EXPECT_TRUE(is_number(call("DSUM", {db, txt("aMOUNT"), all}), 2));
  const char* missing = "field not found in database headers";
  for (const CellValue& field : {num(2020), num(0), num(-1), num(4), num(0.5), boolean(true), null(), txt("Amount "),
                                 num(NAN), num(1e300), arr({{num(1)}})})
    EXPECT_TRUE(is_error(call("DSUM", {db, field, all}), CellErrorKind::Value, missing)) << show(field);
  EXPECT_TRUE(is_number(call("DSUM", {db, num(3.99), all}), 3));

  // Header texts: an error header has the empty text.
  const CellValue odd = arr({{err(CellErrorKind::Ref), txt("\xC3\x89T\xC3\x89")}, {num(1), num(2)}});
  EXPECT_TRUE(is_number(call("DSUM", {odd, txt("\xC3\xA9t\xC3\xA9"), all}), 2));
  EXPECT_TRUE(is_number(call("DSUM", {odd, txt(""), all}), 1));
}

TEST(Database, FrameErrors) {
  const CellValue db = sales();
  const CellValue crit = criteria({{txt("Region")}});
  const char* bad_db = "invalid database range";
  const char* bad_crit = "invalid criteria range";
  for (const char* name : {"DSUM", "DGET", "DMAX", "DMIN", "DVAR", "DVARP", "DCOUNT", "DCOUNTA", "DAVERAGE",
                           "DPRODUCT", "DSTDEV", "DSTDEVP"}) {
    SCOPED_TRACE(name);
    // An error argument wins before any range check and loses its message.
    EXPECT_TRUE(is_error(call(name, {err(CellErrorKind::Ref, "m"), txt("zz"), num(1)}), CellErrorKind::Ref));
    EXPECT_TRUE(is_error(call(name, {num(1), txt("zz"), err(CellErrorKind::Na)}), CellErrorKind::Na));
    EXPECT_TRUE(is_error(call(name, {num(1), txt("Amount"), crit}), CellErrorKind::Value, bad_db));
    EXPECT_TRUE(is_error(call(name, {CellValue::array({}, 1), txt("Amount"), crit}), CellErrorKind::Value, bad_db));
    EXPECT_TRUE(is_error(call(name, {arr({{txt(""), null()}, {num(1), num(2)}}), num(1), crit}),
                         CellErrorKind::Value, bad_db));
    EXPECT_TRUE(is_error(call(name, {db, txt("Amount"), txt("Region")}), CellErrorKind::Value, bad_crit));
    EXPECT_TRUE(is_error(call(name, {db, txt("Amount"), CellValue::array({}, 1)}), CellErrorKind::Value, bad_crit));
    EXPECT_TRUE(is_error(call(name, {db, txt("Nope"), num(1)}), CellErrorKind::Value,
                         "field not found in database headers"));
    EXPECT_TRUE(is_error_kind(call(name, {db, txt("Amount")}), CellErrorKind::Value));
  }
}

TEST(Database, ArgumentsAreWholeRanges) {
  const auto* entry = functions::FunctionRegistry::instance().get("DSUM");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->min_args(), 3u);
  EXPECT_EQ(entry->max_args(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(entry->is_scalar_param(i));
  EXPECT_TRUE(entry->implemented());
}

}  // namespace
