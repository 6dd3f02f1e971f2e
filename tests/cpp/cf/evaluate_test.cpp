// Per-cell evaluation of every rule kind. Expected values are worked out by
// hand from the rules' definitions (percentiles, windows, interpolation).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cf/evaluate.h"
#include "json/record_io.h"
#include "values/dates.h"

namespace {

using namespace cf;
using values::CellValue;
using values::NaiveDate;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

CfEvalRule make(CfCondition c) {
  CfEvalRule r;
  r.condition = std::move(c);
  r.style = CfRenderStyle{.bold = true};
  return r;
}

CfRangeStats stats_of(const std::vector<CellValue>& cells) { return range_stats(cells); }
CfRangeStats numbers(std::initializer_list<double> xs) {
  std::vector<CellValue> cells;
  for (double x : xs) cells.push_back(num(x));
  return range_stats(cells);
}

const NaiveDate kToday{2024, 5, 15};  // a Wednesday

bool applies(const CellValue& cell, const CfCondition& c, const CfRangeStats& s = {},
             std::optional<CellValue> formula = std::nullopt, NaiveDate today = kToday) {
  const auto r = evaluate_rule_for_cell(cell, make(c), s, formula, today);
  if (r.applies && !r.color_scale && !r.data_bar && !r.icon) EXPECT_EQ(r.style->bold, true);
  if (!r.applies) EXPECT_FALSE(r.style.has_value());
  return r.applies;
}

double next_up(double x) { return std::nextafter(x, INFINITY); }

TEST(CfStatistics, RangeStats) {
  const auto s = stats_of({num(4), txt("5"), num(2), txt("ABC"), CellValue::boolean(true), txt("5e0"), num(-0.0),
                           CellValue::null(), CellValue::error(values::CellErrorKind::Na)});
  EXPECT_EQ(s.sorted_numbers, (std::vector<double>{-0.0, 2, 4}));
  EXPECT_EQ(s.count, 3u);
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.max, 4);
  EXPECT_EQ(s.sum, 6);
  EXPECT_EQ(s.mean, 2);
  EXPECT_DOUBLE_EQ(s.std_dev, 2);
  EXPECT_EQ(s.number_counts.at(number_key(0.0)), 1u);
  EXPECT_EQ(s.numeric_text_counts.at(number_key(5)), 1u);
  EXPECT_EQ(s.numeric_text_counts.size(), 1u);  // "5e0" is not counted
  EXPECT_EQ(s.text_counts.at("abc"), 1u);
  EXPECT_EQ(s.boolean_counts[1], 1u);
  EXPECT_EQ(number_key(std::nan("1")), number_key(-std::nan("2")));
  EXPECT_EQ(number_key(-0.0), number_key(0.0));
  EXPECT_NE(number_key(1.0), number_key(-1.0));

  EXPECT_EQ(percentile_inclusive(std::vector<double>{1, 2, 3, 4}, 0.5), 2.5);
  EXPECT_EQ(percentile_inclusive(std::vector<double>{1, 2, 3, 4}, 2), 4);
  EXPECT_EQ(percentile_inclusive(std::vector<double>{1, 2, 3, 4}, -1), 1);
  EXPECT_EQ(percentile_inclusive(std::vector<double>{}, 0.5), 0);
  EXPECT_EQ(percentile_inclusive(std::vector<double>{7}, 0.9), 7);
}

TEST(CfStatistics, TopAndBottom) {
  const auto ten = numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  struct Case {
    cond::Top rule;
    std::vector<double> matching;
  };
  const std::vector<Case> cases = {
      {{3, false, false}, {8, 9, 10}},
      {{3, false, true}, {1, 2, 3}},
      {{10, true, false}, {10}},  // threshold 9.1
      {{10, true, true}, {1}},    // threshold 1.9
      {{15, false, false}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{0, false, false}, {}},
      {{150, true, false}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{150, true, true}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    std::vector<double> got;
    for (double x = 1; x <= 10; ++x)
      if (applies(num(x), c.rule, ten)) got.push_back(x);
    EXPECT_EQ(got, c.matching) << c.rule.rank << " " << c.rule.percent << " " << c.rule.bottom;
  }
  const auto ties = numbers({5, 5, 5, 1});
  EXPECT_TRUE(applies(num(5), cond::Top{1, false, false}, ties));
  EXPECT_FALSE(applies(num(1), cond::Top{1, false, false}, ties));
  EXPECT_FALSE(applies(CellValue::boolean(true), cond::Top{3, false, false}, ten));
  EXPECT_FALSE(applies(num(std::nan("")), cond::Top{15, false, false}, ten));
  EXPECT_FALSE(applies(num(5), cond::Top{3, false, false}, CfRangeStats{}));
}

TEST(CfStatistics, Average) {
  const auto s = numbers({2, 4, 6, 8});
  EXPECT_NEAR(s.std_dev, 2.5819888974716112, 1e-15);
  auto matching = [&](cond::Average rule) {
    std::vector<double> got;
    for (double x : {2.0, 4.0, 5.0, 6.0, 8.0})
      if (applies(num(x), rule, s)) got.push_back(x);
    return got;
  };
  EXPECT_EQ(matching({0, true, false}), (std::vector<double>{6, 8}));
  EXPECT_EQ(matching({1, true, false}), (std::vector<double>{8}));
  EXPECT_EQ(matching({0, true, true}), (std::vector<double>{5, 6, 8}));
  EXPECT_EQ(matching({0, false, false}), (std::vector<double>{2, 4}));
  EXPECT_EQ(matching({1, false, false}), (std::vector<double>{2}));  // below 2.418
  EXPECT_EQ(matching({-3, false, true}), (std::vector<double>{2, 4, 5}));
  EXPECT_FALSE(applies(num(9), cond::Average{}, CfRangeStats{}));
  EXPECT_FALSE(applies(txt("9"), cond::Average{}, s));
}

TEST(CfStatistics, Duplicates) {
  const std::vector<CellValue> cells = {num(5), txt("5"), txt("ABC"), txt("abc")};
  const auto s = stats_of(cells);
  for (const auto& c : cells) {
    EXPECT_TRUE(applies(c, cond::Duplicates{false}, s)) << c.display_text();
    EXPECT_FALSE(applies(c, cond::Duplicates{true}, s)) << c.display_text();
  }
  const std::vector<CellValue> exponent = {num(5), txt("5e0")};
  const auto e = stats_of(exponent);
  for (const auto& c : exponent) EXPECT_FALSE(applies(c, cond::Duplicates{false}, e)) << c.display_text();

  const auto b = stats_of({CellValue::boolean(true), CellValue::boolean(false), CellValue::boolean(false)});
  EXPECT_TRUE(applies(CellValue::boolean(true), cond::Duplicates{true}, b));
  EXPECT_TRUE(applies(CellValue::boolean(false), cond::Duplicates{false}, b));
  EXPECT_TRUE(applies(CellValue::boolean(true), cond::Duplicates{true}, numbers({1})));  // no booleans: count 0
  EXPECT_FALSE(applies(CellValue::null(), cond::Duplicates{false}, s));
  EXPECT_FALSE(applies(CellValue::null(), cond::Duplicates{true}, s));
  EXPECT_FALSE(applies(CellValue::error(values::CellErrorKind::Na), cond::Duplicates{true}, s));
}

double serial(int y, unsigned m, unsigned d) { return values::ymd_to_serial(y, m, d); }

TEST(CfStatistics, TimePeriods) {
  using P = CFDatePeriodWire;
  struct Case {
    NaiveDate today;
    P period;
    NaiveDate first, last;
  };
  const std::vector<Case> cases = {
      {kToday, P::Yesterday, {2024, 5, 14}, {2024, 5, 14}},
      {kToday, P::Today, {2024, 5, 15}, {2024, 5, 15}},
      {kToday, P::Tomorrow, {2024, 5, 16}, {2024, 5, 16}},
      {kToday, P::Last7Days, {2024, 5, 9}, {2024, 5, 15}},
      {kToday, P::ThisWeek, {2024, 5, 12}, {2024, 5, 18}},
      {kToday, P::LastWeek, {2024, 5, 5}, {2024, 5, 11}},
      {kToday, P::NextWeek, {2024, 5, 19}, {2024, 5, 25}},
      {{2024, 5, 12}, P::ThisWeek, {2024, 5, 12}, {2024, 5, 18}},  // a Sunday starts its own week
      {{2024, 5, 18}, P::ThisWeek, {2024, 5, 12}, {2024, 5, 18}},
      {{2024, 3, 31}, P::LastMonth, {2024, 2, 1}, {2024, 2, 29}},
      {{2024, 3, 31}, P::ThisMonth, {2024, 3, 1}, {2024, 3, 31}},
      {{2024, 3, 31}, P::NextMonth, {2024, 4, 1}, {2024, 4, 30}},
      {{2024, 3, 31}, P::ThisQuarter, {2024, 1, 1}, {2024, 3, 31}},
      {{2024, 3, 31}, P::NextQuarter, {2024, 4, 1}, {2024, 6, 30}},
      {{2024, 3, 31}, P::LastQuarter, {2023, 10, 1}, {2023, 12, 31}},
      {{2024, 12, 31}, P::NextMonth, {2025, 1, 1}, {2025, 1, 31}},
      {{2024, 11, 2}, P::NextQuarter, {2025, 1, 1}, {2025, 3, 31}},
      {{2024, 1, 9}, P::LastMonth, {2023, 12, 1}, {2023, 12, 31}},
      {kToday, P::LastYear, {2023, 1, 1}, {2023, 12, 31}},
      {kToday, P::ThisYear, {2024, 1, 1}, {2024, 12, 31}},
      {kToday, P::NextYear, {2025, 1, 1}, {2025, 12, 31}},
  };
  for (const auto& c : cases) {
    const double first = serial(c.first.year, c.first.month, c.first.day);
    const double last = serial(c.last.year, c.last.month, c.last.day);
    const cond::TimePeriod rule{c.period};
    const std::string what = std::to_string(static_cast<int>(c.period)) + " on " + std::to_string(c.today.month) +
                             "/" + std::to_string(c.today.day);
    EXPECT_FALSE(applies(num(first - 1), rule, {}, {}, c.today)) << what;
    EXPECT_TRUE(applies(num(first), rule, {}, {}, c.today)) << what;
    EXPECT_TRUE(applies(num(last + 0.99), rule, {}, {}, c.today)) << what;
    EXPECT_FALSE(applies(num(last + 1), rule, {}, {}, c.today)) << what;
  }
  const cond::TimePeriod today{P::Today};
  EXPECT_TRUE(applies(num(serial(2024, 5, 15) + 0.75), today));
  for (const CellValue& c : {num(0.5), num(-3), txt("2024-05-15"), num(2958466), num(INFINITY)})
    EXPECT_FALSE(applies(c, cond::TimePeriod{P::ThisYear}, {}, {}, NaiveDate{1900, 6, 1})) << c.display_text();
  EXPECT_TRUE(applies(num(60), today, {}, {}, NaiveDate{1900, 3, 1}));
  EXPECT_TRUE(applies(num(2958465), today, {}, {}, NaiveDate{9999, 12, 31}));

  EXPECT_EQ(shift_date_by_months({2024, 1, 31}, 1), (NaiveDate{2024, 2, 29}));
  EXPECT_EQ(shift_date_by_months({2024, 1, 31}, -13), (NaiveDate{2022, 12, 31}));
  EXPECT_EQ(shift_date_by_months({262142, 12, 1}, 1), std::nullopt);
  EXPECT_EQ(quarter_end({2023, 11, 5}), (NaiveDate{2023, 12, 31}));
  EXPECT_EQ(quarter_end({2024, 2, 5}), (NaiveDate{2024, 3, 31}));
  EXPECT_EQ(quarter_end({262142, 11, 5}), std::nullopt);
}

cond::CellValue compare(CFOperatorWire op, double x) { return {op, cond::NumberOperand{x, ""}}; }

TEST(CfConditions, CellValue) {
  using O = CFOperatorWire;
  const auto gt5 = compare(O::GreaterThan, 5);
  EXPECT_FALSE(applies(num(5), gt5));
  EXPECT_FALSE(applies(num(next_up(5)), gt5));
  EXPECT_TRUE(applies(num(5.00001), gt5));
  EXPECT_TRUE(applies(txt("6"), gt5));
  EXPECT_FALSE(applies(txt(" 6"), gt5));
  EXPECT_TRUE(applies(CellValue::boolean(true), compare(O::GreaterThan, 0.5)));
  EXPECT_TRUE(applies(num(0.1 + 0.2), compare(O::Equal, 0.3)));
  EXPECT_TRUE(applies(num(next_up(5)), compare(O::LessThanOrEqual, 5)));
  EXPECT_TRUE(applies(num(next_up(5)), compare(O::Equal, 5)));
  EXPECT_FALSE(applies(num(4), compare(O::LessThan, next_up(4))));
  EXPECT_TRUE(applies(num(0), compare(O::Equal, 0)));  // both zero: no ratio
  for (const CellValue& c : {CellValue::null(), CellValue::error(values::CellErrorKind::Div0), txt("ABC")}) {
    EXPECT_TRUE(applies(c, compare(O::NotEqual, 5))) << c.display_text();
    EXPECT_FALSE(applies(c, compare(O::Equal, 5))) << c.display_text();
  }
  EXPECT_FALSE(applies(num(std::nan("")), compare(O::NotEqual, 5)));
  EXPECT_FALSE(applies(num(5), compare(O::NotEqual, 5)));

  const cond::CellValue yes{O::Equal, cond::TextOperand{"Yes"}};
  EXPECT_TRUE(applies(txt("yes"), yes));
  EXPECT_TRUE(applies(txt("YES"), yes));
  EXPECT_FALSE(applies(num(1), yes));
  EXPECT_FALSE(applies(txt("yes"), cond::CellValue{O::GreaterThan, cond::TextOperand{"Yes"}}));
  EXPECT_TRUE(applies(num(1), cond::CellValue{O::NotEqual, cond::TextOperand{"Yes"}}));
  EXPECT_FALSE(applies(CellValue::boolean(true), cond::CellValue{O::NotEqual, cond::TextOperand{"Yes"}}));
  EXPECT_TRUE(applies(CellValue::null(), cond::CellValue{O::Equal, cond::TextOperand{""}}));
  EXPECT_TRUE(applies(num(1e20), cond::CellValue{O::Equal, cond::TextOperand{"100000000000000000000"}}));
  EXPECT_TRUE(applies(txt("STRASSE"), cond::CellValue{O::Equal, cond::TextOperand{"strasse"}}));
  EXPECT_FALSE(applies(txt("Straße"), cond::CellValue{O::Equal, cond::TextOperand{"strasse"}}));

  const cond::CellValue in{O::Between, cond::Between{1, 10}};
  const cond::CellValue out{O::NotBetween, cond::NotBetween{1, 10}};
  for (double x : {1.0, 10.0, next_up(10)}) EXPECT_TRUE(applies(num(x), in)) << x;
  EXPECT_FALSE(applies(num(10.001), in));
  for (double x : {0.5, 11.0}) EXPECT_TRUE(applies(num(x), out)) << x;
  for (double x : {1.0, 10.0, next_up(10), 5.0}) EXPECT_FALSE(applies(num(x), out)) << x;
  EXPECT_FALSE(applies(CellValue::null(), in));
  EXPECT_FALSE(applies(CellValue::null(), out));
  EXPECT_FALSE(applies(num(std::nan("")), out));
}

TEST(CfConditions, TextBlanksErrorsFormulas) {
  using T = CFTextOperatorWire;
  EXPECT_TRUE(applies(txt("xaBy"), cond::Text{T::Contains, "ab"}));
  EXPECT_TRUE(applies(CellValue::boolean(true), cond::Text{T::BeginsWith, "t"}));
  EXPECT_FALSE(applies(CellValue::boolean(true), cond::Text{T::BeginsWith, "f"}));
  EXPECT_TRUE(applies(num(12.5), cond::Text{T::EndsWith, ".5"}));
  EXPECT_TRUE(applies(CellValue::null(), cond::Text{T::NotContains, "x"}));
  EXPECT_FALSE(applies(txt(" x "), cond::Text{T::NotContains, "x"}));
  for (const CellValue& c : {CellValue::null(), num(0), txt("a"), CellValue::boolean(false)})
    EXPECT_TRUE(applies(c, cond::Text{T::Contains, ""})) << c.display_text();
  EXPECT_FALSE(applies(CellValue::error(values::CellErrorKind::Value), cond::Text{T::Contains, ""}));
  EXPECT_FALSE(applies(CellValue::error(values::CellErrorKind::Value), cond::Text{T::NotContains, "x"}));

  EXPECT_TRUE(applies(CellValue::null(), cond::Blanks{true}));
  EXPECT_TRUE(applies(txt("   "), cond::Blanks{true}));
  EXPECT_TRUE(applies(txt("\xe2\x80\x83"), cond::Blanks{true}));  // an em space
  EXPECT_TRUE(applies(num(0), cond::Blanks{false}));
  EXPECT_TRUE(applies(CellValue::boolean(false), cond::Blanks{false}));
  EXPECT_FALSE(applies(CellValue::error(values::CellErrorKind::Na), cond::Blanks{true}));

  EXPECT_TRUE(applies(CellValue::error(values::CellErrorKind::Na), cond::Errors{true}));
  EXPECT_FALSE(applies(num(1), cond::Errors{true}));
  EXPECT_TRUE(applies(num(1), cond::Errors{false}));

  const cond::Formula f{"=A1"};
  EXPECT_TRUE(applies(num(0), f, {}, num(2)));
  EXPECT_TRUE(applies(num(0), f, {}, num(std::nan(""))));
  EXPECT_TRUE(applies(num(0), f, {}, CellValue::boolean(true)));
  EXPECT_FALSE(applies(num(0), f, {}, num(0)));
  EXPECT_FALSE(applies(num(0), f, {}, txt("TRUE")));
  EXPECT_FALSE(applies(num(0), f, {}, CellValue::error(values::CellErrorKind::Ref)));
  EXPECT_FALSE(applies(num(0), f, {}, std::nullopt));

  // A rule without a style still applies.
  CfEvalRule bare;
  bare.condition = cond::Errors{false};
  const auto r = evaluate_rule_for_cell(num(1), bare, {}, {}, kToday);
  EXPECT_TRUE(r.applies);
  EXPECT_FALSE(r.style.has_value());

  const auto red = RgbaColor::from_channels(255, 0, 0, 255), blue = RgbaColor::from_channels(0, 0, 255, 255);
  const auto merged = merge_cf_styles(CfRenderStyle{.font_color = red, .bold = true},
                                      CfRenderStyle{.font_color = blue, .number_format = "0.0"});
  EXPECT_EQ(merged.font_color, blue);
  EXPECT_EQ(merged.bold, true);
  EXPECT_EQ(merged.number_format, "0.0");
  EXPECT_FALSE(merged.italic.has_value());
}

const RgbaColor kRed = RgbaColor::from_channels(255, 0, 0, 255);
const RgbaColor kGreen = RgbaColor::from_channels(0, 255, 0, 255);
const RgbaColor kBlue = RgbaColor::from_channels(0, 0, 255, 255);

CfThresholdPoint point(CFValueType kind, std::optional<double> value, RgbaColor color = {}) {
  return {kind, value, color};
}

std::optional<RgbaColor> scale_color(double v, const cond::ColorScale& c, const CfRangeStats& s) {
  return evaluate_rule_for_cell(num(v), make(c), s, {}, kToday).color_scale;
}

TEST(CfVisuals, ColorScales) {
  const cond::ColorScale two{point(CFValueType::Min, {}, kRed), {}, point(CFValueType::Max, {}, kGreen)};
  const auto s = numbers({0, 100});
  EXPECT_EQ(scale_color(50, two, s), RgbaColor::from_channels(128, 128, 0, 255));  // 127.5 rounds up
  EXPECT_EQ(scale_color(150, two, s), kGreen);
  EXPECT_EQ(scale_color(-5, two, s), kRed);
  EXPECT_EQ(scale_color(50, two, numbers({7, 7})), kRed);
  EXPECT_EQ(evaluate_rule_for_cell(CellValue::boolean(true), make(two), s, {}, kToday).color_scale,
            RgbaColor::from_channels(252, 3, 0, 255));  // TRUE is 1: 255 - 2.55, 2.55
  const auto text = evaluate_rule_for_cell(txt("50"), make(two), s, {}, kToday);
  EXPECT_FALSE(text.applies || text.color_scale || text.style);

  const cond::ColorScale three{point(CFValueType::Min, {}, kRed), point(CFValueType::Percentile, 50, kBlue),
                               point(CFValueType::Max, {}, kGreen)};
  const auto q = numbers({1, 2, 3, 4});
  EXPECT_EQ(scale_color(2.5, three, q), kBlue);
  EXPECT_EQ(scale_color(1.75, three, q), RgbaColor::from_channels(128, 0, 128, 255));
  EXPECT_EQ(scale_color(4, three, q), kGreen);
  // Alpha is interpolated too.
  const cond::ColorScale fade{point(CFValueType::Number, 0, RgbaColor::from_channels(0, 0, 0, 0)), {},
                              point(CFValueType::Percent, 100, RgbaColor::from_channels(0, 0, 0, 255))};
  EXPECT_EQ(scale_color(2, fade, q), RgbaColor::from_channels(0, 0, 0, 128));
}

CfDataBarResult bar_of(double v, const CfDataBarSettings& bar, const CfRangeStats& s) {
  const auto r = evaluate_rule_for_cell(num(v), make(cond::DataBar{bar}), s, {}, kToday);
  EXPECT_TRUE(r.applies);
  EXPECT_FALSE(r.style.has_value());
  return r.data_bar.value_or(CfDataBarResult{});
}

TEST(CfVisuals, DataBars) {
  CfDataBarSettings bar{.min_point = point(CFValueType::Min, {}), .max_point = point(CFValueType::Max, {}),
                        .positive_color = kGreen, .negative_color = kRed};
  const auto sym = numbers({-50, 50});
  const auto neg = bar_of(-25, bar, sym);
  EXPECT_EQ(neg.axis_position, 50);
  EXPECT_EQ(neg.fill_percent, 25);
  EXPECT_TRUE(neg.is_negative);
  EXPECT_TRUE(neg.show_axis);
  EXPECT_EQ(neg.color, kRed);
  EXPECT_EQ(bar_of(0, bar, sym).fill_percent, 0);  // on the axis, despite min length 10
  EXPECT_EQ(bar_of(50, bar, sym).fill_percent, 50);
  bar.match_positive_fill_color = true;
  EXPECT_EQ(bar_of(-25, bar, sym).color, kGreen);

  CfDataBarSettings plain{.min_point = point(CFValueType::Min, {}), .max_point = point(CFValueType::Max, {}),
                          .positive_color = kGreen, .min_length = 10, .max_length = 90};
  const auto up = numbers({0, 200});
  EXPECT_EQ(bar_of(0, plain, up).fill_percent, 10);
  EXPECT_EQ(bar_of(200, plain, up).fill_percent, 90);
  EXPECT_EQ(bar_of(100, plain, up).fill_percent, 50);
  EXPECT_FALSE(bar_of(100, plain, up).show_axis);
  EXPECT_EQ(bar_of(100, plain, up).axis_position, 0);
  plain.axis_position = CFDataBarAxisPosition::Midpoint;
  EXPECT_EQ(bar_of(200, plain, up).fill_percent, 50);
  EXPECT_TRUE(bar_of(200, plain, up).show_axis);

  CfDataBarSettings down{.min_point = point(CFValueType::Min, {}), .max_point = point(CFValueType::Max, {}),
                         .positive_color = kGreen, .border_color = kBlue, .negative_border_color = kRed,
                         .min_length = 0, .max_length = 100};
  const auto below = numbers({-10, -2});
  EXPECT_EQ(bar_of(-10, down, below).axis_position, 100);
  EXPECT_TRUE(bar_of(-10, down, below).show_axis);
  EXPECT_EQ(bar_of(-10, down, below).fill_percent, 100);
  EXPECT_EQ(bar_of(-2, down, below).fill_percent, 20);
  EXPECT_EQ(bar_of(-2, down, below).negative_border_color, kRed);
  down.match_positive_border_color = true;
  EXPECT_EQ(bar_of(-2, down, below).negative_border_color, kBlue);
  down.axis_position = CFDataBarAxisPosition::None;
  EXPECT_EQ(bar_of(-2, down, below).fill_percent, 100);
  EXPECT_FALSE(bar_of(-2, down, below).show_axis);
  EXPECT_EQ(bar_of(-5, down, numbers({3, 3})).fill_percent, 50);  // a flat range gives half a bar

  const auto inf = bar_of(INFINITY, bar, sym);
  EXPECT_EQ(inf.fill_percent, 0);
  EXPECT_FALSE(inf.is_negative || inf.show_axis);
  EXPECT_EQ(inf.color, kGreen);
  EXPECT_EQ(inf.negative_color, kRed);
  EXPECT_FALSE(evaluate_rule_for_cell(CellValue::null(), make(cond::DataBar{bar}), sym, {}, kToday).applies);
}

std::optional<CfIconResult> icon_of(const CellValue& cell, const cond::IconSet& set, const CfRangeStats& s) {
  return evaluate_rule_for_cell(cell, make(set), s, {}, kToday).icon;
}

CfIconThreshold th(CFValueType kind, std::optional<double> value, bool ge = true) { return {kind, value, ge, {}}; }

TEST(CfVisuals, IconSets) {
  cond::IconSet arrows{.icon_set = CFIconSetNameWire::Arrows3,
                       .thresholds = {th(CFValueType::Percent, 33), th(CFValueType::Percent, 67)}};
  const auto s = numbers({0, 100});
  EXPECT_EQ(icon_of(num(80), arrows, s)->icon_index, 0u);
  EXPECT_EQ(icon_of(num(50), arrows, s)->icon_index, 1u);
  EXPECT_EQ(icon_of(num(10), arrows, s)->icon_index, 2u);
  EXPECT_EQ(icon_of(num(67), arrows, s)->icon_index, 0u);
  EXPECT_EQ(icon_of(num(INFINITY), arrows, s)->icon_index, 2u);
  EXPECT_TRUE(icon_of(num(10), arrows, s)->show_value);
  arrows.reverse = true;
  arrows.show_icon_only = true;
  EXPECT_EQ(icon_of(num(80), arrows, s)->icon_index, 2u);
  EXPECT_EQ(icon_of(num(INFINITY), arrows, s)->icon_index, 0u);
  EXPECT_FALSE(icon_of(num(80), arrows, s)->show_value);
  EXPECT_EQ(icon_of(num(80), arrows, s)->icon_set, CFIconSetNameWire::Arrows3);

  // A number threshold compares the raw value.
  for (bool ge : {true, false}) {
    const cond::IconSet raw{.icon_set = CFIconSetNameWire::Arrows3,
                            .thresholds = {th(CFValueType::Min, {}), th(CFValueType::Number, 5, ge)}};
    EXPECT_EQ(icon_of(num(5), raw, numbers({0, 1000}))->icon_index, ge ? 0u : 1u);
  }
  // Percentile thresholds sit where the percentile lies in the range.
  const cond::IconSet pct{.icon_set = CFIconSetNameWire::Flags3,
                          .thresholds = {th(CFValueType::Percentile, 0), th(CFValueType::Percentile, 50)}};
  const auto skew = numbers({0, 1, 2, 100});  // the median 1.5 lies at 1.5 %
  EXPECT_EQ(icon_of(num(2), pct, skew)->icon_index, 0u);
  EXPECT_EQ(icon_of(num(1), pct, skew)->icon_index, 1u);
  // A custom icon wins, unreversed.
  cond::IconSet custom = arrows;
  custom.thresholds[1].custom_icon = model::CustomIcon{CFIconSetNameWire::Boxes5, 4};
  const auto c = icon_of(num(90), custom, s);
  EXPECT_EQ(c->icon_set, CFIconSetNameWire::Boxes5);
  EXPECT_EQ(c->icon_index, 4u);

  // The thresholds must fit the set; NoIcons takes any number up to ten.
  const cond::IconSet wrong{.icon_set = CFIconSetNameWire::Arrows3,
                            .thresholds = {th(CFValueType::Min, {}), th(CFValueType::Min, {}), th(CFValueType::Min, {})}};
  EXPECT_FALSE(evaluate_rule_for_cell(num(5), make(wrong), s, {}, kToday).applies);
  cond::IconSet none{.icon_set = CFIconSetNameWire::NoIcons, .thresholds = wrong.thresholds};
  EXPECT_EQ(icon_of(num(5), none, s)->icon_index, 0u);
  none.thresholds.resize(11, th(CFValueType::Min, {}));
  EXPECT_FALSE(icon_of(num(5), none, s).has_value());
  EXPECT_FALSE(icon_of(txt("5"), arrows, s).has_value());
  EXPECT_EQ(icon_of(num(5), arrows, numbers({5, 5}))->icon_index, 1u);  // a flat range puts cells at 50
}

}  // namespace
