#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pivot/item_keys.h"
#include "pivot/relational.h"
#include "values/dates.h"

namespace pivot {
namespace {

using model::DateGroupingUnit;
using values::CellErrorKind;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }
const CellValue kNull;

// A dataset of one header row and the given data rows.
PivotDataset table(std::vector<std::vector<CellValue>> data_rows) {
  PivotDataset d;
  d.rows.push_back({txt("A"), txt("B"), txt("C"), txt("D")});
  for (auto& r : data_rows) d.rows.push_back(std::move(r));
  return d;
}

// One column of values under a header.
PivotDataset column_of(std::vector<CellValue> values) {
  std::vector<std::vector<CellValue>> rows;
  for (CellValue& v : values) rows.push_back({std::move(v)});
  return table(std::move(rows));
}

GroupingKey key(std::size_t column, std::string field = "") {
  GroupingKey k;
  k.field_id = field.empty() ? "f" + std::to_string(column) : field;
  k.source_column = column;
  return k;
}

AggregateSpec agg(std::size_t column, AggregateKind kind = AggregateKind::Sum, std::string display = "") {
  return AggregateSpec{"f" + std::to_string(column), std::move(display), column, kind, std::nullopt};
}

std::string show(const CellValue& v) { return v.is_null() ? "-" : v.display_text(); }

std::vector<std::string> shown(const std::vector<CellValue>& values) {
  std::vector<std::string> out;
  for (const CellValue& v : values) out.push_back(show(v));
  return out;
}

std::vector<std::string> labels(const std::vector<PivotGroupNode>& nodes) {
  std::vector<std::string> out;
  for (const PivotGroupNode& n : nodes) out.push_back(show(n.item));
  return out;
}

std::vector<std::string> group_labels(const PivotDataset& d, const GroupingKey& k) {
  std::size_t counter = 0;
  std::vector<std::size_t> rows(d.row_count() - 1);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  const GroupingKey keys[] = {k};
  auto tree = group_rows(d, rows, keys, counter);
  EXPECT_TRUE(tree);
  return tree ? labels(*tree) : std::vector<std::string>{};
}

using Labels = std::vector<std::string>;

TEST(GroupRows, PlainValuesShareKeysAndOrderByLabel) {
  const PivotDataset d = column_of({txt("Apple"), txt("b"), kNull, num(2), txt("apple"), txt("   "), num(10),
                                    CellValue::boolean(true), CellValue::error(CellErrorKind::Na)});
  EXPECT_EQ(group_labels(d, key(0)), (Labels{"2", "10", "Apple", "b", "TRUE", "#N/A", "-"}));
  GroupingKey down = key(0);
  down.descending = true;
  EXPECT_EQ(group_labels(d, down), (Labels{"10", "2", "b", "Apple", "TRUE", "#N/A", "-"}));
  // A level ordered by value later is ordered ascending by label here.
  down.sort_by_value = GroupingKey::SortByValue{std::nullopt, 0};
  EXPECT_EQ(group_labels(d, down), (Labels{"2", "10", "Apple", "b", "TRUE", "#N/A", "-"}));
}

TEST(GroupRows, CustomOrderThenNaturalOrder) {
  const PivotDataset d = column_of({txt("x10"), txt("low"), txt("x9"), txt("High"), txt("mid"), kNull});
  GroupingKey k = key(0);
  k.custom_order = std::vector<CellValue>{txt("high"), txt("MID"), txt("high"), txt("low")};
  EXPECT_EQ(group_labels(d, k), (Labels{"High", "mid", "low", "x9", "x10", "-"}));
  k.descending = true;  // the listed items keep the list order
  EXPECT_EQ(group_labels(d, k), (Labels{"High", "mid", "low", "x10", "x9", "-"}));
}

TEST(GroupRows, DateParts) {
  using values::ymd_to_serial;
  GroupingKey month = key(0);
  month.kind = GroupingKind::Date;
  month.date_unit = DateGroupingUnit::Month;
  EXPECT_EQ(group_labels(column_of({num(ymd_to_serial(2024, 3, 10)), num(ymd_to_serial(2024, 1, 2)),
                                    txt("n/a"), num(ymd_to_serial(2023, 12, 28)), num(-5)}),
                         month),
            (Labels{"January", "March", "December", "-5", "n/a"}));

  GroupingKey week = month;
  week.date_unit = DateGroupingUnit::Week;
  EXPECT_EQ(group_labels(column_of({num(ymd_to_serial(2022, 1, 1)), num(ymd_to_serial(2022, 1, 2)),
                                    num(ymd_to_serial(2022, 3, 1))}),
                         week),
            (Labels{"Week 1", "Week 10", "Week 2"}));  // labels order as texts
  EXPECT_EQ(group_labels(column_of({num(ymd_to_serial(2023, 1, 1)), num(ymd_to_serial(2023, 1, 7))}), week),
            (Labels{"Week 1"}));

  struct Case {
    DateGroupingUnit unit;
    double serial;
    std::string want;
  };
  const double midnight_less = 45000 + (86400 - 0.4) / 86400;
  const std::vector<Case> cases = {
      {DateGroupingUnit::Hour, 0.75, "18"},       {DateGroupingUnit::Hour, midnight_less, "24"},
      {DateGroupingUnit::Minute, midnight_less, "0"}, {DateGroupingUnit::Second, midnight_less, "0"},
      {DateGroupingUnit::Minute, 0.5 + 90.0 / 86400, "1"}, {DateGroupingUnit::Second, 0.5 + 90.0 / 86400, "30"},
      {DateGroupingUnit::Quarter, ymd_to_serial(2024, 8, 15), "Q3"},
      {DateGroupingUnit::Year, ymd_to_serial(2024, 8, 15), "2024"},
      {DateGroupingUnit::Day, ymd_to_serial(2024, 8, 15), "15"},
  };
  for (const Case& c : cases) {
    GroupingKey k = key(0);
    k.kind = GroupingKind::Date;
    k.date_unit = c.unit;
    EXPECT_EQ(show(group_value(num(c.serial), k)), c.want) << static_cast<int>(c.unit) << " " << c.serial;
  }
}

TEST(GroupRows, NumberRanges) {
  struct Case {
    model::NumberGrouping range;
    double value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{0, 100, 10}, 5, "0 - 9"},        {{0, 100, 10}, 10, "10 - 19"},  {{0, 100, 10}, 99.5, "90 - 99"},
      {{0, 100, 10}, 100, ">= 100"},     {{0, 100, 10}, -3, "< 0"},       {{0, 2, 0.5}, 0.7, "0.5 - 1"},
      {{0, 10, 2.5}, 3, "2.5 - 5"},      {{0, 1, 0.1}, 0.3, "0.3 - 0.4"}, {{0, 0.95, 0.1}, 0.93, "0.9 - 1"},  // bounds round to the interval's decimals
      {{-1.25, 5, 0.5}, -2, "< -1.3"},  {{0, 100, 0}, 5, "5"},           {{10, 10, 1}, 5, "5"},
  };
  for (const Case& c : cases) {
    GroupingKey k = key(0);
    k.kind = GroupingKind::Number;
    k.range = c.range;
    EXPECT_EQ(show(group_value(num(c.value), k)), c.want) << c.value;
  }
  GroupingKey k = key(0);
  k.kind = GroupingKind::Number;
  k.range = {0, 200, 10};
  EXPECT_EQ(group_labels(column_of({num(25), num(105), num(-1), num(500)}), k),
            (Labels{"100 - 109", "20 - 29", "< 0", ">= 200"}));
}

TEST(GroupRows, NodeLimitPerAxis) {
  std::vector<CellValue> values;
  for (int i = 0; i < 100000; ++i) values.push_back(num(i));
  PivotDataset d = column_of(values);
  std::vector<std::size_t> rows(values.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  const GroupingKey one[] = {key(0)};
  std::size_t counter = 0;
  ASSERT_TRUE(group_rows(d, rows, one, counter));
  EXPECT_EQ(counter, 100000u);
  d.rows.push_back({num(-1)});
  rows.push_back(rows.size());
  counter = 0;
  const auto over = group_rows(d, rows, one, counter);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().limit, 100000u);
  // Counted over all levels: 99999 leaves under one parent are 100000 nodes.
  std::vector<std::vector<CellValue>> two_levels;
  for (int i = 0; i < 99999; ++i) two_levels.push_back({txt("p"), num(i)});
  const PivotDataset d2 = table(two_levels);
  rows.resize(two_levels.size());
  const GroupingKey two[] = {key(0), key(1)};
  counter = 0;
  EXPECT_TRUE(group_rows(d2, rows, two, counter));
  PivotDataset d3 = d2;
  d3.rows.push_back({txt("p"), num(-1)});
  rows.push_back(rows.size());
  counter = 0;
  EXPECT_FALSE(group_rows(d3, rows, two, counter));
}

TEST(GroupRows, KeysAndDeepAxes) {
  const PivotDataset d = table({{txt("East"), txt("x")}, {txt("east"), txt("y")}});
  std::size_t counter = 0;
  const std::vector<std::size_t> rows = {0, 1};
  const GroupingKey keys[] = {key(0), key(1)};
  auto tree = group_rows(d, rows, keys, counter);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->size(), 1u);
  const PivotGroupNode& east = (*tree)[0];
  EXPECT_EQ(show(east.item), "East");
  EXPECT_EQ(east.key, "T:east");
  EXPECT_FALSE(east.parent_key);
  ASSERT_EQ(east.children.size(), 2u);
  EXPECT_EQ(east.children[1].key, std::string("T:east\0T:y", 10));
  EXPECT_EQ(east.children[1].parent_key, "T:east");
  EXPECT_EQ(east.children[1].depth, 1u);
  EXPECT_EQ(east.children[1].rows, (std::vector<std::size_t>{1}));

  // A deep axis: one node per level, keys growing with the depth.
  PivotDataset wide;
  std::vector<GroupingKey> many;
  for (std::size_t j = 0; j < 1000; ++j) many.push_back(key(j));
  wide.rows = {std::vector<CellValue>(1000, num(1)), std::vector<CellValue>(1000, num(1))};
  counter = 0;
  const std::vector<std::size_t> one_row = {0};
  auto deep = group_rows(wide, one_row, many, counter);
  ASSERT_TRUE(deep);
  EXPECT_EQ(counter, 1000u);
  const PivotGroupNode* last = &(*deep)[0];
  while (!last->children.empty()) last = &last->children[0];
  EXPECT_EQ(last->depth, 999u);
}

PivotQuery query_of(std::vector<GroupingKey> rows, std::vector<GroupingKey> columns, std::vector<AggregateSpec> aggs) {
  PivotQuery q;
  q.row_keys = std::move(rows);
  q.column_keys = std::move(columns);
  q.aggregates = std::move(aggs);
  return q;
}

std::vector<std::string> filtered(const PivotDataset& d, std::vector<PreparedFilter> filters,
                                  std::vector<AggregateSpec> aggs = {}) {
  PivotQuery q = query_of({key(0)}, {}, std::move(aggs));
  q.filters = filters;
  auto r = run_relational_query(q, d);
  EXPECT_TRUE(r);
  return r ? labels(r->row_tree) : std::vector<std::string>{};
}

PreparedFilter on(std::size_t column) {
  PreparedFilter f;
  f.field_id = "f" + std::to_string(column);
  f.source_column = column;
  return f;
}

TEST(RelationalQuery, EmptyQueriesAndHeaderOnly) {
  const PivotDataset header_only = table({});
  auto r = run_relational_query(query_of({key(0)}, {}, {agg(1)}), header_only);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->row_tree.empty());
  EXPECT_EQ(r->data_rows, 0u);
  EXPECT_EQ(r->width, 0u);
  EXPECT_FALSE(r->overall_totals);

  PivotQuery nothing = query_of({}, {}, {});
  PreparedFilter drop_all = on(0);
  drop_all.condition = ItemCondition{model::PivotFilterOperator::IsBlank, {}, {}};
  const std::vector<PreparedFilter> filters = {drop_all};
  nothing.filters = filters;
  r = run_relational_query(nothing, column_of({num(1), num(2)}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data_rows, 2u);
  EXPECT_EQ(r->filtered_rows, 0u);  // returned before the filters ran
  EXPECT_FALSE(r->grand_total_row);
  r = run_relational_query(nothing, PivotDataset{});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data_rows, 0u);
}

TEST(RelationalQuery, ValueFiltersAndBlanks) {
  const PivotDataset d = column_of({txt("Apple"), txt("apple"), kNull, txt("Pear"), txt("   "), txt("APPLE")});
  PreparedFilter include = on(0);
  include.include_values = std::vector<CellValue>{txt("Apple"), kNull};
  include.show_items_with_no_data = false;
  EXPECT_EQ(filtered(d, {include}), (Labels{"Apple", "-"}));
  PreparedFilter no_blanks = on(0);
  no_blanks.show_items_with_no_data = false;
  EXPECT_EQ(filtered(d, {no_blanks}), (Labels{"Apple", "Pear"}));
  PreparedFilter exclude = on(0);
  exclude.exclude_values = std::vector<CellValue>{txt("APPLE")};
  EXPECT_EQ(filtered(d, {exclude}), (Labels{"Pear", "-"}));
  PreparedFilter empty_include = on(0);
  empty_include.include_values = std::vector<CellValue>{};
  EXPECT_EQ(filtered(d, {empty_include}), (Labels{"Apple", "Pear", "-"}));
}

TEST(RelationalQuery, ConditionsAndAverages) {
  const PivotDataset d = column_of({num(1), num(2), num(3), num(6), txt("t")});
  PreparedFilter above = on(0);
  above.condition = ItemCondition{model::PivotFilterOperator::AboveAverage, {}, {}};
  EXPECT_EQ(filtered(d, {above}), (Labels{"6"}));
  PreparedFilter below = on(0);
  below.condition = ItemCondition{model::PivotFilterOperator::BelowAverage, {}, {}};
  EXPECT_EQ(filtered(d, {below}), (Labels{"1", "2"}));
  EXPECT_EQ(filtered(column_of({txt("a"), txt("b")}), {below}), (Labels{"a", "b"}));
  PreparedFilter starts = on(0);
  starts.condition = ItemCondition{model::PivotFilterOperator::GreaterThan, num(2), {}};
  EXPECT_EQ(filtered(d, {starts}), (Labels{"3", "6"}));
}

TEST(RelationalQuery, TopBottom) {
  auto items = [](std::vector<std::pair<const char*, int>> counts) {
    std::vector<CellValue> values;
    for (auto [label, n] : counts)
      for (int i = 0; i < n; ++i) values.push_back(txt(label));
    return column_of(values);
  };
  auto rule = [](double n, model::TopBottomBy by, model::PivotTopBottomType type = model::PivotTopBottomType::Top) {
    PreparedFilter f = on(0);
    f.top_bottom = PreparedTopBottom{n, type, by, std::nullopt};
    return f;
  };
  using model::TopBottomBy;
  const PivotDataset abcd = items({{"a", 3}, {"b", 2}, {"c", 2}, {"d", 1}});
  EXPECT_EQ(filtered(abcd, {rule(2, TopBottomBy::Items)}), (Labels{"a", "b", "c"}));  // c ties with b
  EXPECT_EQ(filtered(abcd, {rule(1, TopBottomBy::Items, model::PivotTopBottomType::Bottom)}), (Labels{"d"}));
  EXPECT_EQ(filtered(abcd, {rule(0, TopBottomBy::Items)}), (Labels{}));
  EXPECT_EQ(filtered(abcd, {rule(9, TopBottomBy::Items)}), (Labels{"a", "b", "c", "d"}));
  // Percent and sum need an aggregate: without value fields the rule is skipped.
  EXPECT_EQ(filtered(abcd, {rule(10, TopBottomBy::Percent)}), (Labels{"a", "b", "c", "d"}));

  std::vector<std::vector<CellValue>> rows;
  for (int i = 0; i < 25; ++i) rows.push_back({num(i), num(i < 3 ? 100 : i)});
  rows.push_back({num(3), num(100 - 3)});  // item 3 reaches 100 too: a tie
  const PivotDataset scored = table(rows);
  const std::vector<AggregateSpec> sum_b = {agg(1)};
  EXPECT_EQ(filtered(scored, {rule(10, TopBottomBy::Percent)}, sum_b), (Labels{"0", "1", "2", "3"}));
  // 100 + 100 reach 150; items 2 and 3 tie with the second and stay.
  EXPECT_EQ(filtered(scored, {rule(150, TopBottomBy::Sum)}, sum_b), (Labels{"0", "1", "2", "3"}));
  EXPECT_EQ(filtered(scored, {rule(1, TopBottomBy::Sum, model::PivotTopBottomType::Bottom)}, sum_b), (Labels{"4"}));
  EXPECT_EQ(filtered(scored, {rule(1e9, TopBottomBy::Sum)}, sum_b).size(), 25u);

  // Filters apply in list order: the rule ranks what the exclusion left.
  PreparedFilter exclude = on(0);
  exclude.exclude_values = std::vector<CellValue>{txt("a")};
  EXPECT_EQ(filtered(abcd, {exclude, rule(1, TopBottomBy::Items)}), (Labels{"b", "c"}));
}

TEST(RelationalQuery, CellsBlocksAndTotals) {
  // Region, Year, Sales, Cost.
  const PivotDataset d = table({{txt("East"), num(2023), num(10), num(4)},
                                {txt("West"), num(2024), num(7), num(1)},
                                {txt("East"), num(2024), num(5), kNull},
                                {txt("East"), num(2023), num(1), num(1)}});
  PivotQuery q = query_of({key(0)}, {key(1)}, {agg(2, AggregateKind::Sum, "Total Sales"), agg(3)});
  const std::vector<CompiledCalcField> calc = [] {
    std::vector<CompiledCalcField> c;
    c.push_back(CompiledCalcField{"c1", "Margin", "", *parse_calc_formula("'total sales' - f3")});
    return c;
  }();
  q.calculated_fields = calc;
  auto r = run_relational_query(q, d);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 3u);
  EXPECT_EQ(r->column_keys, (std::vector<std::string>{value_key(num(2023)), value_key(num(2024))}));
  ASSERT_EQ(r->row_tree.size(), 2u);
  // East: 2023 block (11, 5, 6), 2024 block (5, empty cost, empty margin).
  EXPECT_EQ(shown(r->row_tree[0].cells), (Labels{"11", "5", "6", "5", "-", "-"}));
  EXPECT_EQ(shown(r->row_tree[1].cells), (Labels{"-", "-", "-", "7", "1", "6"}));
  EXPECT_EQ(shown(*r->grand_total_row), (Labels{"11", "5", "12", "1"}));
  EXPECT_EQ(shown(r->row_totals->at("T:east")), (Labels{"16", "5"}));
  EXPECT_EQ(shown(*r->overall_totals), (Labels{"23", "6"}));
  EXPECT_EQ(r->filtered_rows, 4u);

  // Row totals alone still give the overall totals.
  q.grand_total_row = false;
  r = run_relational_query(q, d);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->grand_total_row);
  EXPECT_TRUE(r->overall_totals);
}

TEST(RelationalQuery, ParentsComposeOrRecompute) {
  // Region, Item, Sales: West's children hold texts only.
  const PivotDataset d = table({{txt("East"), txt("a"), num(2)},
                                {txt("East"), txt("b"), num(4)},
                                {txt("West"), txt("c"), txt("n/a")},
                                {txt("West"), txt("d"), txt("x")}});
  auto parent_values = [&](std::vector<AggregateSpec> aggs) {
    auto r = run_relational_query(query_of({key(0), key(1)}, {}, std::move(aggs)), d);
    EXPECT_TRUE(r);
    std::vector<Labels> out;
    for (const PivotGroupNode& n : r->row_tree) out.push_back(shown(n.values()));
    return out;
  };
  EXPECT_EQ(parent_values({agg(2)}), (std::vector<Labels>{{"6"}, {"0"}}));  // composed: 0
  // With a non-algebraic aggregate every parent is recomputed from its rows.
  EXPECT_EQ(parent_values({agg(2), agg(2, AggregateKind::Average)}),
            (std::vector<Labels>{{"6", "3"}, {"-", "-"}}));
}

TEST(RelationalQuery, CalculatedFieldsOverEmptyAndZero) {
  const PivotDataset d = table({{txt("a"), num(10), num(0)}, {txt("b"), num(3), txt("t")}, {txt("c"), num(8), num(2)}});
  PivotQuery q = query_of({key(0)}, {}, {agg(1), agg(2)});
  std::vector<CompiledCalcField> calc;
  calc.push_back(CompiledCalcField{"r", "Ratio", "", *parse_calc_formula("f1 / F2")});
  calc.push_back(CompiledCalcField{"k", "Const", "", *parse_calc_formula("Missing + 1")});
  calc.push_back(CompiledCalcField{"z", "Zero", "", *parse_calc_formula("f2 * 0 - 0")});
  q.calculated_fields = calc;
  auto r = run_relational_query(q, d);
  ASSERT_TRUE(r);
  std::vector<Labels> cells;
  for (const PivotGroupNode& n : r->row_tree) cells.push_back(shown(n.cells));
  EXPECT_EQ(cells, (std::vector<Labels>{{"10", "0", "-", "-", "0"}, {"3", "-", "-", "-", "-"},
                                        {"8", "2", "4", "-", "0"}}));
  EXPECT_EQ(shown(*r->grand_total_row), (Labels{"21", "2"}));  // no calculated values
  EXPECT_EQ(shown(r->row_totals->at("T:a")), (Labels{"10", "0"}));
}

TEST(RelationalQuery, OrderByValue) {
  const PivotDataset d = table({{txt("A"), num(5)}, {txt("B"), num(10)}, {txt("C"), txt("x")}, {txt("D"), num(10)},
                                {txt("E"), num(1e308)}, {txt("E"), num(1e308)}});
  GroupingKey k = key(0);
  k.sort_by_value = GroupingKey::SortByValue{std::nullopt, 0};
  auto order = [&](bool descending) {
    GroupingKey kk = k;
    kk.descending = descending;
    auto r = run_relational_query(query_of({kk}, {}, {agg(1)}), d);
    EXPECT_TRUE(r);
    return labels(r->row_tree);
  };
  // C's sum is empty and E's overflows to #NUM!: both after every number.
  EXPECT_EQ(order(true), (Labels{"B", "D", "A", "C", "E"}));
  EXPECT_EQ(order(false), (Labels{"A", "B", "D", "C", "E"}));
}

TEST(RelationalQuery, OrderByValueWithColumns) {
  // Item, Year, Sales.
  const PivotDataset d = table({{txt("a"), num(1), num(1)}, {txt("a"), num(2), num(9)},
                                {txt("b"), num(1), num(5)}, {txt("b"), num(2), num(2)}});
  auto order = [&](std::optional<std::string> column_key) {
    GroupingKey k = key(0);
    k.descending = true;
    k.sort_by_value = GroupingKey::SortByValue{std::move(column_key), 0};
    auto r = run_relational_query(query_of({k}, {key(1)}, {agg(2)}), d);
    EXPECT_TRUE(r);
    return labels(r->row_tree);
  };
  EXPECT_EQ(order(std::nullopt), (Labels{"b", "a"}));  // first column key, not the row total
  EXPECT_EQ(order("nope"), (Labels{"b", "a"}));
  EXPECT_EQ(order(value_key(num(2))), (Labels{"a", "b"}));

  // Column nodes ordered by their own sums over their rows.
  GroupingKey years = key(1);
  years.descending = true;
  years.sort_by_value = GroupingKey::SortByValue{std::nullopt, 0};
  auto r = run_relational_query(query_of({key(0)}, {years}, {agg(2)}), d);
  ASSERT_TRUE(r);
  EXPECT_EQ(labels(r->column_tree), (Labels{"2", "1"}));
  EXPECT_EQ(shown(r->row_tree[0].cells), (Labels{"9", "1"}));
}

}  // namespace
}  // namespace pivot
