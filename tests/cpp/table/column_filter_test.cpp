// Column criteria over a column's values: values lists, conditions, top and
// bottom, averages, date windows and colours, and the conversion from the
// stored criterion. Expected flags come from the rules of each criterion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/spec.h"
#include "table/column_filter.h"
#include "values/dates.h"

namespace {

using table::ConditionOperator;
using table::ConditionTest;
using values::CellErrorKind;
using values::CellValue;
using Flags = std::vector<std::uint8_t>;

CellValue n(double v) { return CellValue::number(v); }
CellValue t(const char* v) { return CellValue::text(v); }
const CellValue kBlank = CellValue::null();

const values::NaiveDate kToday{2026, 12, 18};  // a Friday

Flags eval(const table::TableColumnFilter& f, const std::vector<CellValue>& column,
           values::NaiveDate today = kToday) {
  return table::evaluate_column_filter(f, column, today);
}
table::TableColumnFilter criteria(const std::string& json) {
  auto f = json::read_text<model::ColumnFilter>(json);
  EXPECT_TRUE(f) << json;
  return table::column_filter_to_criteria(*f);
}
table::ConditionFilter one(ConditionOperator op, CellValue v, std::optional<CellValue> v2 = std::nullopt) {
  return {{ConditionTest{std::move(v), std::move(v2), op}}, model::FilterLogic::And};
}

TEST(ColumnFilter, ValuesLists) {
  struct Case {
    const char* what;
    table::ValueFilter filter;
    std::vector<CellValue> column;
    Flags want;
  };
  const std::vector<Case> cases = {
      {"text by case, not by spaces", {{t("Apple")}}, {t("APPLE"), t("apple"), t(" apple"), n(1)}, {1, 1, 0, 0}},
      {"a listed text 1 is no number", {{t("1")}}, {n(1), t("1")}, {0, 1}},
      {"numbers by value, never a text", {{n(2.5)}}, {n(2.50), t("2.5")}, {1, 0}},
      {"full lower-case mapping", {{t("STRASSE")}}, {t("strasse"), t("Straße")}, {1, 0}},
      {"blanks only through the flag", {{t(""), kBlank}, false}, {kBlank, t("   "), t("")}, {0, 0, 0}},
      {"blanks with the flag", {{}, true}, {kBlank, t(" \t"), n(0)}, {1, 1, 0}},
      {"errors by kind, messages aside",
       {{CellValue::error(CellErrorKind::Na, "one")}},
       {CellValue::error(CellErrorKind::Na, "two"), CellValue::error(CellErrorKind::Na),
        CellValue::error(CellErrorKind::Value)},
       {1, 1, 0}},
      {"a circular reference is #REF!", {{CellValue::error(CellErrorKind::Ref)}}, {CellValue::error(CellErrorKind::Circ)}, {1}},
      {"booleans and -0", {{CellValue::boolean(true), n(-0.0)}}, {CellValue::boolean(true), CellValue::boolean(false), n(0), n(-0.0)}, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.filter, c.column), c.want) << c.what;
  EXPECT_TRUE(eval(table::ValueFilter{}, {}).empty());
}

TEST(ColumnFilter, Conditions) {
  using O = ConditionOperator;
  struct Case {
    const char* what;
    table::ConditionFilter filter;
    std::vector<CellValue> column;
    Flags want;
  };
  const std::vector<CellValue> mixed = {n(15), n(25), t("x"), kBlank};
  const std::vector<Case> cases = {
      {"no conditions pass every row", {{}, model::FilterLogic::And}, mixed, {1, 1, 1, 1}},
      {"and of two", {{{n(10), {}, O::GreaterThan}, {n(20), {}, O::LessThan}}, model::FilterLogic::And}, mixed, {1, 0, 0, 0}},
      {"or of two", {{{n(20), {}, O::GreaterThan}, {t("x"), {}, O::Equals}}, model::FilterLogic::Or}, mixed, {0, 1, 1, 0}},
      {"equals across classes fails", one(O::Equals, n(5)), {t("5"), n(5)}, {0, 1}},
      {"notEquals across classes passes", one(O::NotEquals, n(5)), {t("5"), n(5), kBlank}, {1, 0, 1}},
      {"equals ignores case", one(O::Equals, t("abc")), {t("ABC"), t("abd")}, {1, 0}},
      {"contains with an empty pattern", one(O::Contains, t("")), {t("a"), n(1), kBlank, t("  ")}, {1, 1, 0, 0}},
      {"notContains passes blanks", one(O::NotContains, t("b")), {kBlank, t("abc"), t("xyz")}, {1, 0, 1}},
      {"begins and ends on display text", one(O::BeginsWith, t("TR")), {CellValue::boolean(true), t("tree"), n(12)}, {1, 1, 0}},
      {"endsWith on a number's display", one(O::EndsWith, t(".5")), {n(2.5), t("x.5"), n(25)}, {1, 1, 0}},
      {"between inclusive", one(O::Between, n(1), n(3)), {n(1), n(3), n(3.5), t("2")}, {1, 1, 0, 0}},
      {"between reversed passes nothing", one(O::Between, n(10), n(5)), {n(7), n(10), n(5)}, {0, 0, 0}},
      {"notBetween reversed passes all", one(O::NotBetween, n(10), n(5)), {n(7), n(10), t("a"), kBlank}, {1, 1, 1, 1}},
      {"blank tests", one(O::IsBlank, kBlank), {kBlank, t(" "), n(0)}, {1, 1, 0}},
      {"numbers order below zero", one(O::LessThan, n(0)), {n(-0.0), n(-1), n(0)}, {1, 1, 0}},
      {"errors order by kind", one(O::GreaterThan, CellValue::error(CellErrorKind::Div0)),
       {CellValue::error(CellErrorKind::Na), CellValue::error(CellErrorKind::Null)}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.filter, c.column), c.want) << c.what;
}

TEST(ColumnFilter, TopAndBottom) {
  using D = model::TopBottomDirection;
  using B = model::TopBottomBy;
  struct Case {
    const char* what;
    table::TopBottomFilter filter;
    std::vector<CellValue> column;
    Flags want;
  };
  const std::vector<CellValue> eight = {n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8)};
  const std::vector<Case> cases = {
      {"top 3 with three nines", {3, B::Items, D::Top}, {n(5), n(9), n(9), n(9), n(1)}, {0, 1, 1, 1, 0}},
      {"ties cut by row order", {3, B::Items, D::Top}, {n(9), n(5), n(5), n(5), n(1)}, {1, 1, 1, 0, 0}},
      {"bottom 2", {2, B::Items, D::Bottom}, {n(5), n(1), n(3), n(1)}, {0, 1, 0, 1}},
      {"top 0 items passes nothing", {0, B::Items, D::Top}, {n(1), n(2)}, {0, 0}},
      {"negative count passes nothing", {-3, B::Items, D::Top}, {n(1), n(2)}, {0, 0}},
      {"top 0 percent passes the largest", {0, B::Percent, D::Top}, {n(1), n(3), n(2)}, {0, 1, 0}},
      {"top 12.5 percent of 8", {12.5, B::Percent, D::Top}, eight, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"top 50 sum", {50, B::Sum, D::Top}, {n(10), n(0), n(0)}, {1, 0, 0}},
      {"all zero sums pass", {50, B::Sum, D::Top}, {n(0), n(0), t("1")}, {1, 1, 0}},
      {"texts and booleans never pass", {5, B::Items, D::Top}, {t("9"), CellValue::boolean(true), n(1)}, {0, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.filter, c.column), c.want) << c.what;
}

TEST(ColumnFilter, AveragesAndDates) {
  using R = model::DynamicFilterRule;
  const std::vector<CellValue> col = {n(1), n(2), n(3), t("2")};
  EXPECT_EQ(eval(table::DynamicFilter{R::AboveAverage}, col), (Flags{0, 1, 1, 0}));
  EXPECT_EQ(eval(table::DynamicFilter{R::BelowAverage}, col), (Flags{1, 1, 0, 0}));
  // No number: the reference is #NUM!; only errors at or above it pass.
  EXPECT_EQ(eval(table::DynamicFilter{R::AboveAverage}, {t("a"), CellValue::error(CellErrorKind::Na)}), (Flags{0, 1}));

  auto serial = [](int y, unsigned m, unsigned d) { return n(values::ymd_to_serial(y, m, d)); };
  struct Case {
    const char* what;
    R rule;
    values::NaiveDate today;
    std::vector<CellValue> column;
    Flags want;
  };
  const std::vector<Case> cases = {
      {"today, late in the day, and its text", R::Today, kToday,
       {serial(2026, 12, 18), n(values::ymd_to_serial(2026, 12, 18) + 0.9999), serial(2026, 12, 19), t("2026-12-18")},
       {1, 1, 0, 0}},
      {"week from a Sunday", R::ThisWeek, {2026, 12, 13}, {serial(2026, 12, 13), serial(2026, 12, 19), serial(2026, 12, 12)}, {1, 1, 0}},
      {"week from a Saturday", R::ThisWeek, {2026, 12, 19}, {serial(2026, 12, 13), serial(2026, 12, 19), serial(2026, 12, 20)}, {1, 1, 0}},
      {"last month in January", R::LastMonth, {2027, 1, 10},
       {serial(2026, 12, 1), n(values::ymd_to_serial(2026, 12, 31) + 0.99), serial(2027, 1, 1)}, {1, 1, 0}},
      {"last quarter in February", R::LastQuarter, {2027, 2, 3},
       {serial(2026, 10, 1), serial(2026, 12, 31), serial(2026, 9, 30), serial(2027, 1, 1)}, {1, 1, 0, 0}},
      {"next quarter", R::NextQuarter, kToday, {serial(2027, 1, 1), serial(2027, 3, 31), serial(2027, 4, 1)}, {1, 1, 0}},
      {"this year", R::ThisYear, kToday, {serial(2026, 1, 1), serial(2027, 1, 1)}, {1, 0}},
      {"yesterday and tomorrow windows", R::Yesterday, kToday, {serial(2026, 12, 17), serial(2026, 12, 18)}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(table::DynamicFilter{c.rule}, c.column, c.today), c.want) << c.what;
  EXPECT_EQ(eval(table::ColorFilter{}, {n(1), kBlank}), (Flags{1, 1}));
}

TEST(ColumnFilter, ConversionFromTheStoredCriterion) {
  auto values = std::get<table::ValueFilter>(criteria(R"({"type":"values","values":["a",1,2.5,true,null,[1],{},-0.0]})"));
  ASSERT_EQ(values.values.size(), 8u);
  EXPECT_EQ(values.values[0].text_view(), "a");
  EXPECT_EQ(values.values[1].as_number(), 1);
  EXPECT_EQ(values.values[2].as_number(), 2.5);
  EXPECT_TRUE(values.values[3].as_boolean());
  for (int i : {4, 5, 6}) EXPECT_TRUE(values.values[i].is_null()) << i;
  EXPECT_FALSE(std::signbit(values.values[7].as_number()));

  EXPECT_EQ(std::get<table::DynamicFilter>(criteria(R"({"type":"condition","logic":"and","conditions":[{"operator":"aboveAverage"}]})")).rule,
            model::DynamicFilterRule::AboveAverage);
  auto two = std::get<table::ConditionFilter>(criteria(
      R"({"type":"condition","logic":"or","conditions":[{"operator":"belowAverage"},{"operator":"equals","value":5}]})"));
  ASSERT_EQ(two.conditions.size(), 2u);
  EXPECT_EQ(two.conditions[0].op, ConditionOperator::IsNotBlank);
  EXPECT_EQ(two.conditions[1].op, ConditionOperator::Equals);
  EXPECT_EQ(two.conditions[1].value.as_number(), 5);
  EXPECT_EQ(two.logic, model::FilterLogic::Or);
  EXPECT_TRUE(std::get<table::ConditionFilter>(criteria(R"({"type":"condition","logic":"and","conditions":[]})")).conditions.empty());
  auto range = std::get<table::ConditionFilter>(criteria(
      R"({"type":"condition","logic":"and","conditions":[{"operator":"between","value":1,"value2":10},{"operator":"isBlank"}]})"));
  EXPECT_EQ(range.conditions[0].value2->as_number(), 10);
  EXPECT_TRUE(range.conditions[1].value.is_null());
  EXPECT_FALSE(range.conditions[1].value2);
  auto top = std::get<table::TopBottomFilter>(criteria(R"({"type":"topBottom","direction":"bottom","count":7,"by":"percent"})"));
  EXPECT_EQ(top.count, 7);
  EXPECT_EQ(top.by, model::TopBottomBy::Percent);
  EXPECT_EQ(top.direction, model::TopBottomDirection::Bottom);
  EXPECT_EQ(std::get<table::DynamicFilter>(criteria(R"({"type":"dynamic","rule":"lastWeek"})")).rule,
            model::DynamicFilterRule::LastWeek);
  EXPECT_TRUE(std::holds_alternative<table::ColorFilter>(criteria(R"({"type":"color","color":"red","by_font":false})")));
}

}  // namespace
