// A sheet's stored formats turned into rules and evaluated against a mirror:
// rectangles, fallbacks, priority and stop-if-true, shared statistics, sparse
// whole columns, and formula rules moved per cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cf/sheet_eval.h"
#include "cf/sheet_rules.h"
#include "common/workbook_fixture.h"
#include "json/record_io.h"

namespace {

using namespace cf;
using eval_test::SheetCells;
using eval_test::Workbook;

const values::NaiveDate kToday{2026, 12, 18};
const std::string kBold = R"({"bold":true,"backgroundColor":"#ff0000"})";

model::ConditionalFormat format(const std::string& text) {
  auto r = json::read_text<model::ConditionalFormat>(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : model::ConditionalFormat{};
}

std::string sheet_text(const Workbook& wb, std::size_t i = 0) { return base::uuid_hyphenated(wb.sheet(i).v); }
std::string cell_text(Workbook& wb, std::string_view ref) { return base::uuid_hyphenated(wb.cell_at(ref)->v); }

// A format over `ranges` (JSON list of SheetRangeRaw) holding `rules`.
std::string entry(const std::string& sheet, const std::string& ranges, const std::string& rules,
                  const std::string& identities = "") {
  return R"({"id":"cf-1","sheetId":")" + sheet + R"(","ranges":)" + ranges +
         (identities.empty() ? "" : R"(,"rangeIdentities":)" + identities) + R"(,"rules":)" + rules + "}";
}
std::string range(int r1, int c1, int r2, int c2) {
  return R"({"startRow":)" + std::to_string(r1) + R"(,"startCol":)" + std::to_string(c1) + R"(,"endRow":)" +
         std::to_string(r2) + R"(,"endCol":)" + std::to_string(c2) + "}";
}
std::string greater(int priority, const std::string& value, const std::string& style, bool stop = false) {
  return R"({"type":"cellValue","id":"r)" + std::to_string(priority) + R"(","priority":)" + std::to_string(priority) +
         (stop ? R"(,"stop_if_true":true)" : "") + R"(,"operator":"greaterThan","value1":)" + value +
         R"(,"style":)" + style + "}";
}
std::string formula_rule(int priority, const std::string& text) {
  return R"({"type":"formula","id":"f","priority":)" + std::to_string(priority) + R"(,"formula":")" + text +
         R"(","style":{"bold":true}})";
}
std::string data_bar(int priority, bool stop = false) {
  return R"({"type":"dataBar","id":"d","priority":)" + std::to_string(priority) +
         (stop ? R"(,"stop_if_true":true)" : "") +
         R"(,"data_bar":{"minPoint":{"type":"min","color":"#000"},"maxPoint":{"type":"max","color":"#000"},)"
         R"("positiveColor":"#0000ff"}})";
}

struct Run {
  std::vector<CfPositionResult> results;
  const CfPositionResult* at(std::uint32_t row, std::uint32_t col) const {
    auto it = std::find_if(results.begin(), results.end(),
                           [&](const CfPositionResult& r) { return r.row == row && r.col == col; });
    return it == results.end() ? nullptr : &*it;
  }
  bool bold(std::uint32_t row, std::uint32_t col) const {
    const auto* r = at(row, col);
    return r && r->style && r->style->bold.value_or(false);
  }
};

Run evaluate(Workbook& wb, const std::vector<std::string>& entries) {
  std::vector<model::ConditionalFormat> formats;
  for (const auto& e : entries) formats.push_back(format(e));
  auto rules = convert_sheet_cf_rules(formats, wb.mirror(), wb.sheet());
  CfEvalOptions options;
  options.today = kToday;
  return Run{evaluate_conditional_formats(wb.mirror(), wb.sheet(), rules, options)};
}

std::vector<model::RangePos> rects_of(Workbook& wb, const std::string& e) {
  const std::vector<model::ConditionalFormat> formats{format(e)};
  auto rules = convert_sheet_cf_rules(formats, wb.mirror(), wb.sheet());
  return rules.empty() ? std::vector<model::RangePos>{} : rules.front().ranges;
}

TEST(SheetCfRules, RectanglesFromIdentitiesOrRanges) {
  Workbook wb({{"A1", "1"}, {"C4", "2"}, {"B2", "3"}});
  const std::string s = sheet_text(wb);
  const std::string rules = "[" + greater(1, "0", kBold) + "]";
  const std::string fallback = "[" + range(9, 9, 9, 9) + "]";
  const std::string a1 = cell_text(wb, "A1"), c4 = cell_text(wb, "C4"), b2 = cell_text(wb, "B2");
  const auto ids = [](const std::string& a, const std::string& b) {
    return R"({"topLeftCellId":")" + a + R"(","bottomRightCellId":")" + b + R"("})";
  };
  const std::string unknown = "00000000-0000-0000-0000-00000000beef";
  // Resolved identities, reversed corners ordered.
  auto full = rects_of(wb, entry(s, fallback, rules, "[" + ids(c4, a1) + "]"));
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0], (model::RangePos{wb.sheet(), 0, 0, 3, 2}));
  // Partly resolved: only the resolved ones, the ranges ignored.
  auto partly = rects_of(wb, entry(s, fallback, rules, "[" + ids(a1, unknown) + "," + ids(b2, b2) + "]"));
  ASSERT_EQ(partly.size(), 1u);
  EXPECT_EQ(partly[0], (model::RangePos{wb.sheet(), 1, 1, 1, 1}));
  // None resolves: the ranges, reversed ones ordered.
  auto none = rects_of(wb, entry(s, "[" + range(5, 4, 2, 1) + "]", rules, "[" + ids(unknown, a1) + "]"));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0], (model::RangePos{wb.sheet(), 2, 1, 5, 4}));
  // A sheet id that is no UUID: the refreshed sheet, and identities never resolve.
  auto bad_sheet = rects_of(wb, entry("nope", fallback, rules, "[" + ids(a1, a1) + "]"));
  ASSERT_EQ(bad_sheet.size(), 1u);
  EXPECT_EQ(bad_sheet[0], (model::RangePos{wb.sheet(), 9, 9, 9, 9}));
  // Neither: no rules.
  EXPECT_TRUE(rects_of(wb, entry(s, "[]", rules)).empty());
}

TEST(SheetCfRules, IconSetsValuesAndColourFallbacks) {
  Workbook wb;
  const std::string s = sheet_text(wb);
  const auto icon_rule = [&](const std::string& name) {
    const std::vector<model::ConditionalFormat> formats{
        format(entry(s, "[" + range(0, 0, 3, 0) + "]",
                     R"([{"type":"iconSet","id":"i","priority":1,"icon_set":{"iconSetName":")" + name +
                         R"(","thresholds":[{"type":"number","value":"7","gte":false}]}}])"))};
    auto rules = convert_sheet_cf_rules(formats, wb.mirror(), wb.sheet());
    EXPECT_EQ(rules.size(), 1u) << name;
    return rules.empty() ? cond::IconSet{} : std::get<cond::IconSet>(rules[0].condition);
  };
  const auto values_of = [](const cond::IconSet& set) {
    std::vector<double> out;
    for (const auto& t : set.thresholds) {
      EXPECT_EQ(t.kind, CFValueType::Percent);
      EXPECT_TRUE(t.greater_or_equal);
      out.push_back(t.value.value_or(-1));
    }
    return out;
  };
  EXPECT_EQ(values_of(icon_rule("4Symbols2")), (std::vector<double>{25, 50, 75}));
  EXPECT_EQ(icon_rule("5Boxes").thresholds.size(), 4u);
  EXPECT_EQ(icon_rule("Custom").thresholds.size(), 0u);
  const cond::IconSet wrong_case = icon_rule("3arrows");
  EXPECT_EQ(wrong_case.icon_set, CFIconSetNameWire::Arrows3);
  EXPECT_EQ(values_of(wrong_case), (std::vector<double>{33, 67}));

  model::CFStyle style;
  style.font_color = "#abc";
  style.background_color = "red";
  style.bold = true;
  style.underline = false;
  const CfRenderStyle r = cf_style_to_render_style(style);
  EXPECT_EQ(r.font_color, values::RgbaColor::from_channels(0xaa, 0xbb, 0xcc, 255));
  EXPECT_FALSE(r.background_color.has_value());
  EXPECT_EQ(r.bold, true);
  EXPECT_EQ(r.underline_type, model::UnderlineStyle::None);

  EXPECT_EQ(json_value_to_text(json::Value()), "");
  EXPECT_EQ(json_value_to_text(json::Value::string("x")), "x");
  model::CFColorPoint number_point;
  number_point.type = "number";
  number_point.value = json::Value::string("5");
  number_point.color = "red";
  EXPECT_EQ(cf_color_point_to_wire(number_point).type, CFValueType::Number);
  EXPECT_EQ(cf_color_point_to_wire(number_point).color, "red");
}

TEST(SheetCfEval, StylesMergeAndStopPerGroup) {
  Workbook wb({{"A1", "5"}, {"A2", "50"}, {"A3", "-1"}});
  const std::string s = sheet_text(wb);
  const std::string area = "[" + range(0, 0, 2, 0) + "]";
  // Higher priority bold red; lower italic blue: bold, italic and red.
  auto merged = evaluate(wb, {entry(s, area, "[" + greater(1, "0", kBold) + "," +
                                                  greater(2, "0", R"({"italic":true,"backgroundColor":"#0000ff"})") +
                                                  "]")});
  const auto* a1 = merged.at(0, 0);
  ASSERT_TRUE(a1 && a1->style);
  EXPECT_EQ(a1->style->bold, true);
  EXPECT_EQ(a1->style->italic, true);
  EXPECT_EQ(a1->style->background_color, values::RgbaColor::from_channels(255, 0, 0, 255));
  EXPECT_EQ(merged.at(2, 0), nullptr);  // -1 matches neither

  // A matching stop-if-true style rule stops the lower style rule, not the lower bar.
  auto stopped = evaluate(wb, {entry(s, area, "[" + greater(1, "10", kBold, true) + "," +
                                                   greater(2, "0", R"({"italic":true})") + "," + data_bar(3) + "]")});
  const auto* a2 = stopped.at(1, 0);
  ASSERT_TRUE(a2 && a2->style);
  EXPECT_FALSE(a2->style->italic.has_value());
  EXPECT_TRUE(a2->data_bar.has_value());
  EXPECT_EQ(stopped.at(0, 0)->style->italic, true);  // 5 is not above 10: nothing stopped

  // A stop-if-true bar stops nothing of the styles below it.
  auto bar_first = evaluate(wb, {entry(s, area, "[" + data_bar(1, true) + "," + greater(2, "0", kBold) + "]")});
  EXPECT_TRUE(bar_first.bold(1, 0));
}

TEST(SheetCfEval, EqualPrioritiesKeepListOrder) {
  Workbook wb({{"A1", "5"}});
  const std::string s = sheet_text(wb);
  const std::string area = "[" + range(0, 0, 0, 0) + "]";
  auto run = evaluate(wb, {entry(s, area, "[" + greater(4, "0", R"({"backgroundColor":"#00ff00"})") + "]"),
                           entry(s, area, "[" + greater(4, "0", R"({"backgroundColor":"#0000ff"})") + "]")});
  ASSERT_TRUE(run.at(0, 0));
  EXPECT_EQ(run.at(0, 0)->style->background_color, values::RgbaColor::from_channels(0, 255, 0, 255));
}

TEST(SheetCfEval, RectanglesShareStatistics) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"C1", "30"}, {"C2", "4"}});
  const std::string s = sheet_text(wb);
  const std::string top1 = R"([{"type":"top10","id":"t","priority":1,"rank":1,"style":{"bold":true}}])";
  auto run = evaluate(wb, {entry(s, "[" + range(0, 0, 1, 0) + "," + range(0, 2, 1, 2) + "]", top1)});
  EXPECT_TRUE(run.bold(0, 2));
  EXPECT_FALSE(run.bold(1, 0));  // the first rectangle's own top value is not the rule's
  EXPECT_EQ(run.results.size(), 1u);
}

TEST(SheetCfEval, ClippingAndSparseWholeColumns) {
  const std::string blanks = R"([{"type":"containsBlanks","id":"b","priority":1,"blanks":true,"style":{"bold":true}}])";
  {
    Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "x"}, {"A5", "y"}}, 1'048'576, 26}});
    const std::string s = sheet_text(wb);
    // A whole column: its empty cells are not evaluated.
    EXPECT_TRUE(evaluate(wb, {entry(s, "[" + range(0, 0, 1'048'575, 0) + "]", blanks)}).results.empty());
    // A small rectangle evaluates its empty cells; a huge one then covers them too.
    auto both = evaluate(wb, {entry(s, "[" + range(0, 1, 9, 1) + "]", blanks),
                              entry(s, "[" + range(0, 0, 1'048'575, 3) + "]",
                                    R"([{"type":"containsBlanks","id":"c","priority":2,"blanks":true,)"
                                    R"("style":{"italic":true}}])")});
    EXPECT_EQ(both.results.size(), 10u);
    ASSERT_TRUE(both.at(3, 1));
    EXPECT_EQ(both.at(3, 1)->style->italic, true);
  }
  {
    Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "x"}}, 1000, 4}});
    const std::string s = sheet_text(wb);
    EXPECT_EQ(evaluate(wb, {entry(s, "[" + range(0, 0, 5000, 0) + "]", blanks)}).results.size(), 999u);
    EXPECT_TRUE(evaluate(wb, {entry(s, "[" + range(1000, 0, 1200, 0) + "]", blanks)}).results.empty());
  }
}

TEST(SheetCfEval, FormulaRulesMoveFromTheAnchor) {
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1", {{"A3", "11"}, {"A6", "12"}, {"A4", "1"}, {"B3", "20"}, {"C3", "0"}, {"B1", "0"}, {"B2", "5"}}, 10, 4},
      {"Other", {{"A1", "1"}, {"A2", "0"}}, 10, 4}});
  const std::string s = sheet_text(wb);
  // Anchor B3: B6 reads A6, C3 reads B3, B4 reads A4.
  auto rel = evaluate(wb, {entry(s, "[" + range(2, 1, 5, 2) + "]", "[" + formula_rule(1, "A3>10") + "]")});
  EXPECT_TRUE(rel.bold(5, 1));
  EXPECT_TRUE(rel.bold(2, 2));
  EXPECT_FALSE(rel.bold(3, 1));
  // Absolute parts stay: every cell reads $A$3.
  auto abs = evaluate(wb, {entry(s, "[" + range(2, 1, 5, 2) + "]", "[" + formula_rule(1, "=$A$3>10") + "]")});
  EXPECT_EQ(abs.results.size(), 8u);
  // First rectangle at B3, second at B1; B1=0 moves above the first row and clamps.
  auto clamp = evaluate(wb, {entry(s, "[" + range(2, 1, 3, 1) + "," + range(0, 1, 1, 1) + "]",
                                   "[" + formula_rule(1, "B1=0") + "]")});
  EXPECT_TRUE(clamp.bold(1, 1));   // B2 clamped to B1 (0)
  EXPECT_TRUE(clamp.bold(2, 1));   // B3 reads B1
  EXPECT_FALSE(clamp.bold(3, 1));  // B4 reads B2 (5)
  // Another sheet by name: the sheet kept, the cell moved.
  auto other = evaluate(wb, {entry(s, "[" + range(0, 3, 1, 3) + "]", "[" + formula_rule(1, "Other!A1=1") + "]")});
  EXPECT_TRUE(other.bold(0, 3));
  EXPECT_FALSE(other.bold(1, 3));
  // An empty text never has a value.
  EXPECT_TRUE(evaluate(wb, {entry(s, "[" + range(0, 0, 3, 3) + "]", "[" + formula_rule(1, "") + "]")}).results.empty());
}

}  // namespace
