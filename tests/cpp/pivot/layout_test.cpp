// Laying out a pivot: visible groups under the expansion state, label and
// header cells, subtotal rows, the three forms, grand totals with
// calculated values, rendered bounds, and the computation's limit result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pivot/compute.h"
#include "pivot/hierarchy.h"
#include "pivot/item_keys.h"
#include "pivot/layout.h"
#include "pivot/show_values_as.h"

namespace pivot {
namespace {

using model::PivotExpansionState;
using model::PivotLayoutForm;
using model::PivotResultRow;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

// Region, Product, Year, Sales, Units; every region sells both products.
PivotDataset sales() {
  PivotDataset d;
  d.rows = {{txt("Region"), txt("Product"), txt("Year"), txt("Sales"), txt("Units")},
            {txt("East"), txt("A"), num(2020), num(10), num(1)},
            {txt("East"), txt("B"), num(2021), num(20), num(2)},
            {txt("West"), txt("A"), num(2020), num(30), num(3)},
            {txt("West"), txt("B"), num(2021), num(7), num(1)},
            {CellValue{}, txt("A"), num(2021), num(5), num(1)},
            {CellValue{}, txt("B"), num(2020), num(2), num(2)}};
  return d;
}

PreparedAxisField axis(const char* id, std::uint32_t column, bool subtotals = false) {
  PreparedAxisField f;
  f.field_id = id;
  f.source_column = column;
  f.show_subtotals = subtotals;
  return f;
}

PreparedValueField value(const char* id, std::uint32_t column,
                         model::AggregateFunction fn = model::AggregateFunction::Sum) {
  PreparedValueField v;
  v.field_id = id;
  v.source_column = column;
  v.aggregate_function = fn;
  return v;
}

PreparedPivot pivot_of(std::vector<PreparedAxisField> rows, std::vector<PreparedAxisField> columns,
                       std::vector<PreparedValueField> values) {
  PreparedPivot p;
  p.fields = {{"region", "Region", 0, model::PivotDataType::String},
              {"product", "Product", 1, model::PivotDataType::String},
              {"year", "Year", 2, model::PivotDataType::Number},
              {"sales", "Sales", 3, model::PivotDataType::Number},
              {"units", "Units", 4, model::PivotDataType::Number}};
  p.row_fields = std::move(rows);
  p.column_fields = std::move(columns);
  p.value_fields = std::move(values);
  return p;
}

std::string show(const CellValue& v) { return v.is_null() ? "-" : v.display_text(); }

std::string joined(const std::vector<CellValue>& values) {
  std::string out;
  for (const CellValue& v : values) out += (out.empty() ? "" : ",") + show(v);
  return out;
}

// "East/A = 10,20", subtotal rows marked with '*'.
std::vector<std::string> described(const std::vector<PivotResultRow>& rows) {
  std::vector<std::string> out;
  for (const PivotResultRow& r : rows) {
    std::string s;
    for (const auto& h : r.headers) s += (s.empty() ? "" : "/") + show(h.value);
    out.push_back(s + (r.is_subtotal ? "*" : "") + " = " + joined(r.values));
  }
  return out;
}

using Lines = std::vector<std::string>;

std::string key_of(std::initializer_list<CellValue> items) {
  std::string k;
  for (const CellValue& v : items) k += (k.empty() ? "" : std::string(1, '\0')) + value_key(v);
  return k;
}

const PivotResultRow& row_keyed(const model::PivotResult& r, const std::string& key) {
  for (const PivotResultRow& row : r.rows)
    if (row.key == key) return row;
  ADD_FAILURE() << "no row " << key;
  return r.rows.front();
}

TEST(PivotLayout, NoExpansionStateOpensEveryGroupInEveryForm) {
  PreparedPivot p = pivot_of({axis("region", 0, true), axis("product", 1)}, {}, {value("sales", 3)});
  const model::PivotResult compact = compute_pivot(p, sales());
  EXPECT_EQ(described(compact.rows), (Lines{"East = 30", "East/A = 10", "East/B = 20", "East Total* = 30",
                                            "West = 37", "West/A = 30", "West/B = 7", "West Total* = 37",
                                            "(blank) = 7", "(blank)/A = 5", "(blank)/B = 2", " Total* = 7"}));
  ASSERT_EQ(compact.column_headers.size(), 1u);
  EXPECT_EQ(compact.column_headers[0].field_id, "__VALUES__");
  EXPECT_EQ(compact.column_headers[0].headers[0].key, "value_sales");
  EXPECT_EQ(show(compact.column_headers[0].headers[0].value), "sum of sales");
  EXPECT_EQ(joined(*compact.grand_totals.row), "74");
  EXPECT_EQ(joined(*compact.grand_totals.grand), "74");
  EXPECT_FALSE(compact.grand_totals.column);  // no column field
  EXPECT_EQ(compact.grand_totals.row_label, "Grand Total");
  EXPECT_EQ(compact.source_row_count, 6u);

  // Label cells: the ancestor is open and lists no children; the row's own
  // group lists its children (none for a leaf).
  const PivotResultRow& east_a = row_keyed(compact, key_of({txt("East"), txt("A")}));
  ASSERT_EQ(east_a.headers.size(), 2u);
  EXPECT_EQ(east_a.depth, 1u);
  EXPECT_TRUE(east_a.headers[0].is_expandable && east_a.headers[0].is_expanded);
  EXPECT_FALSE(east_a.headers[0].child_keys);
  EXPECT_FALSE(east_a.headers[0].parent_key);
  EXPECT_EQ(east_a.headers[1].parent_key, key_of({txt("East")}));
  EXPECT_EQ(east_a.headers[1].child_keys, std::vector<std::string>{});
  const PivotResultRow& east = compact.rows[0];
  EXPECT_EQ(east.headers[0].child_keys, (std::vector<std::string>{key_of({txt("East"), txt("A")}),
                                                                   key_of({txt("East"), txt("B")})}));
  const PivotResultRow& blank_total = compact.rows[11];
  EXPECT_EQ(blank_total.key, key_of({CellValue{}}) + "__SUBTOTAL__");
  EXPECT_EQ(show(blank_total.headers.back().value), " Total");
  EXPECT_TRUE(blank_total.headers.back().is_subtotal);

  // One value level, twelve rows, the grand-total row; one label column.
  EXPECT_EQ(compact.rendered_bounds.total_rows, 1u + 12u + 1u);
  EXPECT_EQ(compact.rendered_bounds.total_cols, 1u + 1u);
  EXPECT_EQ(compact.rendered_bounds.first_data_row, 1u);
  EXPECT_EQ(compact.rendered_bounds.first_data_col, 1u);

  p.layout_form = PivotLayoutForm::Outline;
  const model::PivotResult outline = compute_pivot(p, sales());
  EXPECT_EQ(described(outline.rows), described(compact.rows));
  EXPECT_EQ(outline.rendered_bounds.total_cols, 3u);
  EXPECT_EQ(outline.rendered_bounds.first_data_col, 2u);

  p.layout_form = PivotLayoutForm::Tabular;
  const model::PivotResult tabular = compute_pivot(p, sales());
  EXPECT_EQ(described(tabular.rows), (Lines{"East/A = 10", "East/B = 20", "East Total* = 30", "West/A = 30",
                                            "West/B = 7", "West Total* = 37", "(blank)/A = 5", "(blank)/B = 2",
                                            " Total* = 7"}));
}

TEST(PivotLayout, ExpandedRowKeysOpenOnlyTheirGroups) {
  const PreparedPivot p = pivot_of({axis("region", 0, true), axis("product", 1)}, {}, {value("sales", 3)});
  PivotExpansionState only_east;
  only_east.expanded_rows = {key_of({txt("East")})};
  const model::PivotResult r = compute_pivot(p, sales(), &only_east);
  EXPECT_EQ(described(r.rows),
            (Lines{"East = 30", "East/A = 10", "East/B = 20", "East Total* = 30", "West = 37", "(blank) = 7"}));
  const auto& west = r.rows[4].headers.back();
  EXPECT_TRUE(west.is_expandable);
  EXPECT_FALSE(west.is_expanded);
  EXPECT_TRUE(r.rows[0].headers.back().is_expanded);

  // A depth and an item's value key name a group too; an empty set opens all.
  PivotExpansionState by_item;
  by_item.expanded_rows = {std::string("0\x01") + value_key(txt("west"))};
  EXPECT_EQ(described(compute_pivot(p, sales(), &by_item).rows),
            (Lines{"East = 30", "West = 37", "West/A = 30", "West/B = 7", "West Total* = 37", "(blank) = 7"}));
  const PivotExpansionState empty;
  EXPECT_EQ(described(compute_pivot(p, sales(), &empty).rows), described(compute_pivot(p, sales()).rows));
}

TEST(PivotLayout, SubtotalRowsOnlyForOpenGroupsWithChildren) {
  // One row field: no group has children, whatever the flag.
  const PreparedPivot single = pivot_of({axis("region", 0, true)}, {}, {value("sales", 3)});
  EXPECT_EQ(described(compute_pivot(single, sales()).rows), (Lines{"East = 30", "West = 37", "(blank) = 7"}));

  // Tabular: collapsed groups still get their own row, and no subtotal.
  PreparedPivot tabular = pivot_of({axis("region", 0, true), axis("product", 1)}, {}, {value("sales", 3)});
  tabular.layout_form = PivotLayoutForm::Tabular;
  PivotExpansionState only_west;
  only_west.expanded_rows = {key_of({txt("West")})};
  EXPECT_EQ(described(compute_pivot(tabular, sales(), &only_west).rows),
            (Lines{"East = 30", "West/A = 30", "West/B = 7", "West Total* = 37", "(blank) = 7"}));
}

TEST(PivotLayout, ValueLevelCaptionsWithAndWithoutColumnFields) {
  PreparedPivot p =
      pivot_of({axis("region", 0)}, {}, {value("sales", 3), value("units", 4, model::AggregateFunction::Count)});
  p.value_fields[0].display_name = "";  // an empty name counts as none
  const model::PivotResult flat = compute_pivot(p, sales());
  ASSERT_EQ(flat.column_headers.size(), 1u);
  const auto& cells = flat.column_headers[0].headers;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].key, "value_units");
  EXPECT_EQ(show(cells[0].value) + "|" + show(cells[1].value), "sum of sales|count of units");
  EXPECT_FALSE(cells[0].parent_key);
  EXPECT_TRUE(cells[0].is_expanded);
  EXPECT_EQ(described(flat.rows), (Lines{"East = 30,2", "West = 37,2", "(blank) = 7,2"}));

  p.column_fields = {axis("product", 1)};
  p.value_fields[1].display_name = "Pieces";
  const model::PivotResult wide = compute_pivot(p, sales());
  ASSERT_EQ(wide.column_headers.size(), 2u);
  const auto& products = wide.column_headers[0];
  EXPECT_EQ(products.field_id, "product");
  EXPECT_EQ(products.headers[0].span, 2u);
  const auto& values = wide.column_headers[1];
  EXPECT_EQ(values.field_id, "__VALUES__");
  ASSERT_EQ(values.headers.size(), 4u);
  EXPECT_EQ(show(values.headers[0].value) + "|" + show(values.headers[1].value), "sum|Pieces");
  EXPECT_EQ(values.headers[2].key, key_of({txt("B")}) + std::string(1, '\0') + "value_sales");
  EXPECT_EQ(values.headers[2].parent_key, key_of({txt("B")}));
  EXPECT_EQ(values.headers[2].depth, 1u);
  EXPECT_EQ(described(wide.rows), (Lines{"East = 10,1,20,1", "West = 30,1,7,1", "(blank) = 5,1,2,1"}));
  EXPECT_EQ(joined(wide.grand_totals.column->at(1)), "37,2");

  // One value field under column fields: no value level.
  p.value_fields.pop_back();
  EXPECT_EQ(compute_pivot(p, sales()).column_headers.size(), 1u);
}

TEST(PivotLayout, CollapsedColumnGroupReadsAsNullCells) {
  const PreparedPivot p = pivot_of({axis("region", 0)}, {axis("product", 1), axis("year", 2)}, {value("sales", 3)});
  PivotExpansionState only_a;
  only_a.expanded_columns = {key_of({txt("A")})};
  const model::PivotResult r = compute_pivot(p, sales(), &only_a);
  ASSERT_EQ(r.column_headers.size(), 2u);
  const auto& top = r.column_headers[0].headers;
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].span, 2u);
  EXPECT_TRUE(top[0].is_expanded);
  EXPECT_EQ(top[1].span, 1u);
  EXPECT_FALSE(top[1].is_expanded);
  EXPECT_TRUE(top[1].is_expandable);
  ASSERT_EQ(r.column_headers[1].headers.size(), 2u);  // only A's years
  EXPECT_EQ(r.column_headers[1].headers[1].key, key_of({txt("A"), num(2021)}));
  // Leaves A/2020, A/2021 and the collapsed B.
  EXPECT_EQ(described(r.rows), (Lines{"East = 10,-,-", "West = 30,-,-", "(blank) = -,5,-"}));
  // The grand-total row follows the same columns.
  EXPECT_EQ(joined(*r.grand_totals.row), "40,5,-");
  EXPECT_EQ(joined(*r.grand_totals.grand), "74");
  EXPECT_EQ(r.rendered_bounds.total_cols, 1u + 3u + 1u);
  EXPECT_EQ(r.rendered_bounds.total_rows, 2u + 3u + 1u);

  const model::PivotResult all = compute_pivot(p, sales());
  EXPECT_EQ(described(all.rows), (Lines{"East = 10,-,-,20", "West = 30,-,-,7", "(blank) = -,5,2,-"}));
  EXPECT_EQ(all.column_headers[0].headers[1].span, 2u);
}

TEST(PivotLayout, CalculatedFieldsFollowTheValueFieldsOfEveryBlock) {
  PreparedPivot p = pivot_of({axis("region", 0)}, {axis("product", 1)}, {value("sales", 3), value("units", 4)});
  auto expr = parse_calc_formula("Sales / Units");
  ASSERT_TRUE(expr);
  p.calculated_fields.push_back(CompiledCalcField{"calc1", "Per unit", "Sales / Units", std::move(*expr)});
  const model::PivotResult r = compute_pivot(p, sales());
  EXPECT_EQ(r.column_headers[0].headers[0].span, 2u);    // value fields only
  EXPECT_EQ(r.column_headers[1].headers.size(), 4u);
  EXPECT_EQ(described(r.rows), (Lines{"East = 10,1,10,20,2,10", "West = 30,3,10,7,1,7", "(blank) = 5,1,5,2,2,1"}));
  // Totals bind the value fields under their source field names.
  EXPECT_EQ(joined(*r.grand_totals.row), "45,5,9,29,5,5.8");
  EXPECT_EQ(joined(r.grand_totals.column->at(0)), "30,3,10");
  EXPECT_EQ(joined(*r.grand_totals.grand), "74,10,7.4");
  EXPECT_EQ(r.rendered_bounds.total_cols, 1u + 6u + 3u);
}

TEST(PivotLayout, CaptionsFromTheLayout) {
  PreparedPivot p = pivot_of({axis("region", 0)}, {axis("product", 1)}, {value("sales", 3)});
  p.grand_total_caption = "";
  const model::PivotResult r = compute_pivot(p, sales());
  EXPECT_EQ(r.grand_totals.row_label, "");
  // Null column items read "(blank)".
  PreparedPivot by_region = pivot_of({axis("product", 1)}, {axis("region", 0)}, {value("sales", 3)});
  EXPECT_EQ(show(compute_pivot(by_region, sales()).column_headers[0].headers[2].value), "(blank)");
}

TEST(PivotCompute, QueryFromThePreparedPivot) {
  PreparedPivot p = pivot_of({axis("region", 0, true), axis("year", 2)}, {}, {value("sales", 3)});
  p.row_fields[1].number_grouping = model::NumberGrouping{0, 10, 1};
  p.row_fields[1].date_grouping = model::DateGroupingUnit::Month;
  p.row_fields[0].descending = true;
  p.row_fields[0].sort_by_value = PreparedSortByValue{0, std::nullopt, false};
  p.value_fields[0].display_name = "Total";
  const PivotQuery q = build_pivot_query(p);
  EXPECT_EQ(q.row_keys[1].kind, GroupingKind::Date);  // the date grouping wins
  EXPECT_FALSE(q.row_keys[0].descending);              // the sort-by-value order
  EXPECT_TRUE(q.row_keys[0].sort_by_value);
  EXPECT_EQ(q.show_subtotals, (std::vector<bool>{true, false}));
  EXPECT_EQ(q.aggregates[0].display_name, "Total");
  EXPECT_TRUE(q.grand_total_row);
  EXPECT_FALSE(q.row_totals);  // no column field
  p.column_fields = {axis("product", 1)};
  p.show_row_grand_totals = false;
  EXPECT_TRUE(build_pivot_query(p).row_totals);
  EXPECT_FALSE(build_pivot_query(p).grand_total_row);
}

TEST(PivotCompute, ShowValuesAsOffReturnsTheLayout) {
  PreparedPivot p = pivot_of({axis("region", 0, true), axis("product", 1)}, {axis("year", 2)}, {value("sales", 3)});
  const PivotDataset d = sales();
  const auto q = run_relational_query(build_pivot_query(p), d);
  ASSERT_TRUE(q);
  const std::string laid_out = layout_pivot_output(*q, p, nullptr).to_json();
  EXPECT_EQ(compute_pivot(p, d).to_json(), laid_out);
  p.value_fields[0].show_values_as = model::ShowValuesAsConfig{};
  EXPECT_EQ(compute_pivot(p, d).to_json(), laid_out);
}

TEST(PivotCompute, GroupLimitGivesOneErrorAndNoRows) {
  PivotDataset d;
  d.rows.push_back({txt("N"), txt("V")});
  for (std::size_t i = 0; i <= kGroupLimit; ++i) d.rows.push_back({num(static_cast<double>(i)), num(1)});
  const PreparedPivot p = pivot_of({axis("region", 0)}, {}, {value("sales", 1)});
  const model::PivotResult r = compute_pivot(p, d);
  EXPECT_EQ(r.to_json(),
            R"({"columnHeaders":[],"rows":[],"grandTotals":{},"sourceRowCount":100001,)"
            R"("renderedBounds":{"totalRows":0,"totalCols":0,"firstDataRow":0,"firstDataCol":0},)"
            R"("errors":["Group hierarchy exceeds maximum of 100000 nodes"]})");

  PivotDataset header_only;
  header_only.rows.push_back({txt("N")});
  EXPECT_EQ(compute_pivot(p, header_only).source_row_count, 0u);
  EXPECT_TRUE(compute_pivot(p, header_only).rows.empty());
}

// The hierarchy over a laid-out pivot, as the driver builds it.
struct Hierarchy {
  model::PivotResult out;
  ShowValuesAsContext cx;
};

Hierarchy hierarchy_of(const PivotQueryResult& q, const PreparedPivot& p, const PivotExpansionState* expansion) {
  Hierarchy h;
  h.out = layout_pivot_output(q, p, expansion);
  h.cx = build_show_values_as_context(q, p, h.out, expansion ? &expansion->expanded_rows : nullptr);
  return h;
}

TEST(PivotHierarchy, LeavesUnderEveryLevelOfTheirPath) {
  PreparedPivot p = pivot_of({axis("region", 0, true), axis("product", 1)}, {}, {value("sales", 3)});
  const auto q = run_relational_query(build_pivot_query(p), sales());
  ASSERT_TRUE(q);
  const std::string east = key_of({txt("East")}), west = key_of({txt("West")});

  // Rows: 0 East, 1 East/A, 2 East/B, 3 East Total, 4 West, ... 8 (blank) ... 11.
  Hierarchy all = hierarchy_of(*q, p, nullptr);
  using Positions = std::vector<std::size_t>;
  EXPECT_EQ(all.cx.rows_by_parent.at({0, ""}), (Positions{1, 2, 5, 6, 9, 10}));
  EXPECT_EQ(all.cx.rows_by_parent.at({1, east}), (Positions{1, 2}));
  EXPECT_EQ(all.cx.rows_by_parent.size(), 4u);
  EXPECT_EQ(all.cx.row_paths[2], (RowPath{{"region", east}, {"product", key_of({txt("East"), txt("B")})}}));
  EXPECT_TRUE(all.cx.row_paths[0].empty());  // an open group's own row
  EXPECT_EQ(all.cx.row_paths[3], (RowPath{{"region", east}}));
  EXPECT_EQ(all.cx.subtotal_row_by_level.at({0, west}), 7u);

  // West collapsed: listed as a row of its own, path of length 1; a depth
  // limit of 1 lists rows under level 0 only.
  PivotExpansionState only_east;
  only_east.expanded_rows = {east};
  p.row_fields.pop_back();
  Hierarchy some = hierarchy_of(*q, p, &only_east);
  EXPECT_EQ(some.cx.rows_by_parent.at({0, ""}), (Positions{1, 2, 4, 5}));
  EXPECT_EQ(some.cx.rows_by_parent.size(), 1u);
  EXPECT_EQ(some.cx.row_paths[4], (RowPath{{"region", west}}));
  EXPECT_EQ(some.cx.row_paths[1].size(), 2u);

  // A group opened by its depth and item is walked into, as the layout shows it.
  PivotExpansionState by_item;
  by_item.expanded_rows = {std::string("0\x01") + value_key(txt("east"))};
  p.row_fields.push_back(axis("product", 1));
  Hierarchy opened = hierarchy_of(*q, p, &by_item);
  EXPECT_EQ(opened.cx.rows_by_parent.at({1, east}), (Positions{1, 2}));
}

TEST(PivotShowValuesAsContext, TotalsAndSubtotalOrderFromTheLaidOutRows) {
  const PreparedPivot p =
      pivot_of({axis("region", 0, true), axis("product", 1, true), axis("year", 2)}, {axis("year", 2)},
               {value("sales", 3), value("units", 4, model::AggregateFunction::Count)});
  const auto q = run_relational_query(build_pivot_query(p), sales());
  ASSERT_TRUE(q);
  const Hierarchy h = hierarchy_of(*q, p, nullptr);
  // East, East/A, East/A/2020, East/A Total, East/B, East/B/2021, East/B Total, East Total, ...
  ASSERT_EQ(h.out.rows.size(), 24u);
  ASSERT_EQ(h.cx.subtotal_rows.size(), 9u);
  EXPECT_EQ(h.cx.subtotal_rows[0], (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(h.cx.subtotal_rows[1], (std::pair<std::size_t, std::size_t>{1, 6}));
  EXPECT_EQ(h.cx.subtotal_rows[6], (std::pair<std::size_t, std::size_t>{0, 7}));
  EXPECT_EQ(h.cx.block_width, 2u);
  EXPECT_EQ(h.cx.column_groups, 2u);
  EXPECT_EQ(h.cx.grand_totals, (std::vector<double>{74, 6}));
  EXPECT_EQ(h.cx.row_totals[5 * 2 + 0], 20);  // East/B/2021 across both years
  EXPECT_EQ(h.cx.row_totals[5 * 2 + 1], 1);
  EXPECT_EQ(h.cx.row_paths[7], (RowPath{{"region", key_of({txt("East")})}}));
  // A subtotal row's ancestor cells show their items as they are.
  const PivotResultRow& blank_a = row_keyed(h.out, key_of({CellValue{}, txt("A")}) + "__SUBTOTAL__");
  ASSERT_EQ(blank_a.headers.size(), 2u);
  EXPECT_TRUE(blank_a.headers[0].value.is_null());
  EXPECT_EQ(show(blank_a.headers[1].value), "A Total");
  EXPECT_EQ(blank_a.headers[1].parent_key, key_of({CellValue{}}));
}

TEST(PivotHierarchy, CollapsedGroupKeepsItsSubtotalRecord) {
  PivotGroupNode top;
  top.key = "T:x";
  top.field_id = "f";
  top.children.emplace_back();
  top.children.back().key = std::string("T:x") + '\0' + "T:y";
  top.children.back().depth = 1;
  std::vector<PivotGroupNode> tree;
  tree.push_back(std::move(top));
  const RowsByKey rows = {{"T:x", 0}}, subtotals = {{"T:x__SUBTOTAL__", 1}};
  std::vector<RowPath> paths(2);
  SubtotalRowsByLevel by_level;
  RowsByParent by_parent;
  const std::unordered_set<std::string> other = {"T:z"};
  build_pivot_hierarchy(tree, {}, rows, subtotals, paths, 2, by_level, by_parent, 2, &other);
  EXPECT_EQ(by_level.at({0, "T:x"}), 1u);
  EXPECT_EQ(paths[1], paths[0]);
  EXPECT_EQ(by_parent.at({0, ""}), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace pivot
