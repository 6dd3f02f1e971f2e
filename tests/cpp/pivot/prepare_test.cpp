#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pivot/prepare.h"

namespace pivot {
namespace {

using namespace model;

PivotTableConfig base_config() {
  PivotTableConfig c;
  c.id = "p1";
  c.name = "P";
  c.source_sheet_name = "Data";
  c.output_sheet_name = "Out";
  c.source_range = {0, 0, 9, 2};
  c.output_location = {3, 4};
  c.fields = {{"f1", "Region", 0, PivotDataType::String},
              {"f2", "Amount", 1, PivotDataType::Number},
              {"f3", "When", 2, PivotDataType::Date}};
  return c;
}

template <class P>
P placed(std::string id, std::uint64_t position) {
  P p;
  p.base.field_id = std::move(id);
  p.base.position = position;
  return p;
}
RowPlacement row(std::string id, std::uint64_t pos = 0) { return placed<RowPlacement>(std::move(id), pos); }
ColumnPlacement column(std::string id, std::uint64_t pos = 0) { return placed<ColumnPlacement>(std::move(id), pos); }
ValuePlacement value(std::string id, std::uint64_t pos = 0) { return placed<ValuePlacement>(std::move(id), pos); }
FilterPlacement filter_area(std::string id, std::uint64_t pos = 0) {
  return placed<FilterPlacement>(std::move(id), pos);
}

std::string error_text(const PivotTableConfig& c) {
  auto r = build_pivot(c);
  return r ? "ok" : r.error().text();
}

PreparedPivot prepared(const PivotTableConfig& c) {
  auto r = build_pivot(c);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : PreparedPivot{};
}

TEST(BuildPivot, EmptyFieldListStopsEarlyAfterIdentityChecks) {
  PivotTableConfig c = base_config();
  c.id.clear();
  c.fields.clear();
  c.placements = {row("nowhere"), row("nowhere")};
  const auto r = build_pivot(c);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, PivotConfigError::Kind::Multiple);
  ASSERT_EQ(r.error().items.size(), 2u);
  EXPECT_EQ(r.error().text(),
            "2 validation errors: Missing field 'id': Pivot table ID is required; "
            "Missing field 'fields': At least one field is required");
  c.id = "p1";
  EXPECT_EQ(error_text(c), "Missing field 'fields': At least one field is required");
}

TEST(BuildPivot, IdentityAndSourceRange) {
  struct Case {
    void (*edit)(PivotTableConfig&);
    std::string want;
  };
  const std::vector<Case> cases = {
      {[](PivotTableConfig& c) { c.source_range = {0, 0, 0, 0}; },
       "Validation error: source_range must contain at least 2 rows (header + 1 data row)"},
      {[](PivotTableConfig& c) { c.source_range = {5, 0, 3, 0}; },
       "Validation error: source_range has inverted rows: end_row (3) < start_row (5)"},
      {[](PivotTableConfig& c) { c.source_range = {0, 4, 3, 1}; },
       "Validation error: source_range has inverted columns: end_col (1) < start_col (4)"},
      {[](PivotTableConfig& c) {
         c.source_sheet_name.clear();
         c.output_sheet_name.clear();
       },
       "2 validation errors: Missing field 'source_sheet_name': Source sheet name is required; "
       "Missing field 'output_sheet_name': Output sheet name is required"},
      {[](PivotTableConfig& c) { c.fields.push_back({"f1", "Again", 5, PivotDataType::String}); },
       "Validation error: Duplicate field IDs detected"},
      // Field ids compare exactly: F1 is another field.
      {[](PivotTableConfig& c) { c.fields.push_back({"F1", "Again", 5, PivotDataType::String}); }, "ok"},
  };
  for (const Case& k : cases) {
    PivotTableConfig c = base_config();
    k.edit(c);
    EXPECT_EQ(error_text(c), k.want);
  }
}

TEST(BuildPivot, ShowValuesAsNeedsBaseField) {
  const std::vector<std::pair<ShowValuesAsType, std::string>> cases = {
      {ShowValuesAsType::RunningTotal, "Invalid value for 'f2': RunningTotal requires a base_field"},
      {ShowValuesAsType::PercentDifference, "Invalid value for 'f2': PercentDifference requires a base_field"},
      {ShowValuesAsType::RankDescending, "Invalid value for 'f2': RankDescending requires a base_field"},
      {ShowValuesAsType::PercentOfGrandTotal, "ok"},
      {ShowValuesAsType::Index, "ok"},
  };
  for (const auto& [type, want] : cases) {
    PivotTableConfig c = base_config();
    ValuePlacement v = value("f2");
    v.show_values_as = ShowValuesAsConfig{type, std::nullopt, std::nullopt};
    c.placements = {v};
    EXPECT_EQ(error_text(c), want);
    c.placements = {v};
    std::get<ValuePlacement>(c.placements[0]).show_values_as->base_field = "f1";
    EXPECT_EQ(error_text(c), "ok");
  }
  // An unknown value field is reported, and its base-field test still runs.
  PivotTableConfig c = base_config();
  ValuePlacement v = value("ghost");
  v.show_values_as = ShowValuesAsConfig{ShowValuesAsType::Difference, std::nullopt, std::nullopt};
  c.placements = {v};
  EXPECT_EQ(error_text(c),
            "2 validation errors: Unknown field 'ghost': value placement references unknown field; "
            "Invalid value for 'ghost': Difference requires a base_field");
}

TEST(BuildPivot, NumberGrouping) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    NumberGrouping g;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{0, 0, 10}, "Invalid value for 'f2': NumberGrouping.end (0) must be greater than start (0)"},
      {{10, 5, 0}, "Invalid value for 'f2': NumberGrouping.interval must be positive, got 0"},
      {{0, 1e20, -0.5}, "Invalid value for 'f2': NumberGrouping.interval must be positive, got -0.5"},
      {{-2, -2.5, 1}, "Invalid value for 'f2': NumberGrouping.end (-2.5) must be greater than start (-2)"},
      {{0, 1e17, 1}, "ok"},
      {{inf, 1, 1}, "Invalid value for 'f2': NumberGrouping.start must be finite"},
      {{0, std::nan(""), 1}, "Invalid value for 'f2': NumberGrouping.end must be finite"},
      {{0, 1, -inf}, "Invalid value for 'f2': NumberGrouping.interval must be finite"},
      {{0, 100, 0.5}, "ok"},
  };
  for (const Case& k : cases) {
    PivotTableConfig c = base_config();
    RowPlacement r = row("f2");
    r.number_grouping = k.g;
    c.placements = {r};
    EXPECT_EQ(error_text(c), k.want);
  }
  PivotTableConfig c = base_config();
  ColumnPlacement col = column("f2");
  col.number_grouping = NumberGrouping{1e21, 1e20, 1};
  c.placements = {col};
  EXPECT_EQ(error_text(c),
            "Invalid value for 'f2': NumberGrouping.end (100000000000000000000) must be greater than start "
            "(1000000000000000000000)");
}

PivotFilter filter_on(std::string field) {
  PivotFilter f;
  f.field_id = std::move(field);
  return f;
}

TEST(BuildPivot, Filters) {
  using Op = PivotFilterOperator;
  auto top = [](double n, TopBottomBy by) { return PivotTopBottomFilter{PivotTopBottomType::Top, n, by, std::nullopt}; };
  auto cond = [](Op op, bool v1, bool v2) {
    PivotFilterConditionFlat c;
    c.op = op;
    if (v1) c.value = values::CellValue::number(1);
    if (v2) c.value2 = values::CellValue::number(2);
    return c;
  };
  struct Case {
    std::optional<PivotFilterConditionFlat> condition;
    std::optional<PivotTopBottomFilter> top_bottom;
    std::string want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, top(2.5, TopBottomBy::Items), "Invalid value for 'f1': top_bottom.n must be an integer for Items mode"},
      {std::nullopt, top(2.5, TopBottomBy::Percent), "ok"},
      {std::nullopt, top(0, TopBottomBy::Items), "ok"},
      {std::nullopt, top(3 + 1e-16, TopBottomBy::Items), "ok"},
      {std::nullopt, top(-1, TopBottomBy::Items), "Invalid value for 'f1': top_bottom.n must be non-negative"},
      {std::nullopt, top(std::nan(""), TopBottomBy::Sum), "Invalid value for 'f1': top_bottom.n must be finite"},
      {cond(Op::Between, true, false), std::nullopt,
       "Invalid filter on 'f1': Between operator requires a value2 operand"},
      {cond(Op::NotBetween, false, false), std::nullopt,
       "Invalid filter on 'f1': NotBetween operator requires a value operand"},
      {cond(Op::GreaterThanOrEqual, false, false), std::nullopt,
       "Invalid filter on 'f1': GreaterThanOrEqual operator requires a value operand"},
      {cond(Op::StartsWith, true, false), std::nullopt, "ok"},
      {cond(Op::IsBlank, false, false), std::nullopt, "ok"},
      {cond(Op::BelowAverage, false, false), std::nullopt, "ok"},
  };
  for (const Case& k : cases) {
    PivotTableConfig c = base_config();
    PivotFilter f = filter_on("f1");
    f.condition = k.condition;
    f.top_bottom = k.top_bottom;
    c.filters = {f};
    EXPECT_EQ(error_text(c), k.want);
  }
}

TEST(BuildPivot, FilterReferencesAndPreparedForm) {
  PivotTableConfig c = base_config();
  c.placements = {value("f2", 1), value("f3", 0)};
  PivotFilter unknown = filter_on("ghost");
  unknown.top_bottom = PivotTopBottomFilter{PivotTopBottomType::Top, -1, TopBottomBy::Items, "nope"};
  PivotFilter bad_ref = filter_on("f1");
  bad_ref.top_bottom = PivotTopBottomFilter{PivotTopBottomType::Top, 1.5, TopBottomBy::Items, "nope"};
  c.filters = {unknown, bad_ref};
  // The unknown field is reported once and its other tests are skipped.
  EXPECT_EQ(error_text(c),
            "3 validation errors: Unknown field 'ghost': filter references unknown field; "
            "Unknown field 'nope': top_bottom filter on field 'f1' references unknown value field; "
            "Invalid value for 'f1': top_bottom.n must be an integer for Items mode");

  PivotFilter good = filter_on("f3");
  good.top_bottom = PivotTopBottomFilter{PivotTopBottomType::Bottom, 3, TopBottomBy::Sum, "f2"};
  good.condition = PivotFilterConditionFlat{PivotFilterOperator::Equals, values::CellValue::text("x"), std::nullopt};
  good.include_values = std::vector<values::CellValue>{values::CellValue::text("a")};
  PivotFilter plain = filter_on("f1");
  plain.show_items_with_no_data = false;
  c.filters = {good, plain};
  const PreparedPivot p = prepared(c);
  ASSERT_EQ(p.filters.size(), 2u);
  EXPECT_EQ(p.filters[0].source_column, 2u);
  ASSERT_TRUE(p.filters[0].top_bottom);
  EXPECT_EQ(p.filters[0].top_bottom->value_field, 1u);  // f2 sits second by position
  ASSERT_TRUE(p.filters[0].condition);
  EXPECT_TRUE(p.filters[0].condition->value2.is_null());
  EXPECT_TRUE(p.filters[0].show_items_with_no_data);
  EXPECT_FALSE(p.filters[1].show_items_with_no_data);
  EXPECT_FALSE(p.filters[1].condition);
}

TEST(BuildPivot, DuplicatePlacementsPerArea) {
  PivotTableConfig c = base_config();
  c.placements = {row("f1"), column("f1"), filter_area("f1"), value("f1"), value("f1", 1)};
  EXPECT_EQ(error_text(c), "ok");
  c.placements = {row("f1"), row("f1", 1), filter_area("f2"), filter_area("f2"), row("ghost"), row("ghost")};
  EXPECT_EQ(error_text(c),
            "5 validation errors: Unknown field 'ghost': row placement references unknown field; "
            "Unknown field 'ghost': row placement references unknown field; "
            "Duplicate placement: field 'f1' in area 'Row'; Duplicate placement: field 'f2' in area 'Filter'; "
            "Duplicate placement: field 'ghost' in area 'Row'");
}

TEST(BuildPivot, PositionOrderAndValueFieldReferences) {
  PivotTableConfig c = base_config();
  c.fields.push_back({"f4", "Extra", 40, PivotDataType::String});  // beyond the range: not checked here
  RowPlacement sorted_row = row("f1", 2);
  sorted_row.sort_by_value = SortByValueConfig{"f2", PivotSortOrder::Desc, "k"};
  sorted_row.sort_order = PivotSortOrder::Desc;
  sorted_row.show_subtotals = true;
  ValuePlacement late = value("f2", 9);
  late.aggregate_function = AggregateFunction::Max;
  c.placements = {sorted_row, row("f3", 0), row("f4", 1), late, value("f2", 5), value("f3", 5),
                  filter_area("f3", 5), filter_area("f2", 5)};
  const PreparedPivot p = prepared(c);
  ASSERT_EQ(p.row_fields.size(), 3u);
  EXPECT_EQ(p.row_fields[0].field_id, "f3");
  EXPECT_EQ(p.row_fields[1].field_id, "f4");
  EXPECT_EQ(p.row_fields[1].source_column, 40u);
  EXPECT_EQ(p.row_fields[2].field_id, "f1");
  EXPECT_TRUE(p.row_fields[2].descending);
  EXPECT_TRUE(p.row_fields[2].show_subtotals);
  EXPECT_FALSE(p.row_fields[0].show_subtotals);
  ASSERT_TRUE(p.row_fields[2].sort_by_value);
  // Two value fields use f2: the lower position (5, listed second) is meant.
  EXPECT_EQ(p.row_fields[2].sort_by_value->value_field, 0u);
  EXPECT_TRUE(p.row_fields[2].sort_by_value->descending);
  ASSERT_EQ(p.value_fields.size(), 3u);
  EXPECT_EQ(p.value_fields[0].field_id, "f2");
  EXPECT_EQ(p.value_fields[0].aggregate_function, AggregateFunction::Sum);
  EXPECT_EQ(p.value_fields[1].field_id, "f3");  // equal positions keep list order
  EXPECT_EQ(p.value_fields[2].aggregate_function, AggregateFunction::Max);
  ASSERT_EQ(p.filter_fields.size(), 2u);
  EXPECT_EQ(p.filter_fields[0].field_id, "f3");
  EXPECT_EQ(p.source_range, (SheetRangeRaw{0, 0, 9, 2}));
  EXPECT_EQ(p.output_location.col, 4u);

  c.placements = {sorted_row};
  EXPECT_EQ(error_text(c), "Unknown field 'f2': sort_by_value on field 'f1' references unknown value field");
}

TEST(BuildPivot, CalculatedFields) {
  struct Case {
    CalculatedField field;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"c1", "Tax", "Amount * 0.2"}, "ok"},
      {{"c1", "Tax", "   "}, "Invalid formula for 'c1': Calculated field 'Tax' formula error: Empty expression"},
      {{"c1", "Tax", ""}, "Invalid formula for 'c1': Calculated field 'Tax' has empty formula"},
      {{"c1", "Tax", "a % b"},
       "Invalid formula for 'c1': Calculated field 'Tax' formula error: Unexpected token '%' at position 3"},
      {{"", "Tax", "x"}, "Missing field 'calculated_fields[].field_id': Calculated field ID is required"},
      {{"c1", "", "x"}, "Missing field 'calculated_fields[c1].name': Calculated field 'c1' has empty name"},
  };
  for (const Case& k : cases) {
    PivotTableConfig c = base_config();
    c.calculated_fields = std::vector<CalculatedField>{k.field};
    EXPECT_EQ(error_text(c), k.want);
  }
  PivotTableConfig c = base_config();
  c.calculated_fields = std::vector<CalculatedField>{{"c1", "A", "x+1"}, {"c2", "B", "'y' * 2"}};
  const PreparedPivot p = prepared(c);
  ASSERT_EQ(p.calculated_fields.size(), 2u);
  EXPECT_EQ(p.calculated_fields[1].name, "B");
  EXPECT_EQ(p.calculated_fields[1].expr.kind, CalcExpr::Kind::Infix);
}

TEST(BuildPivot, LayoutDefaults) {
  PivotTableConfig c = base_config();
  PreparedPivot p = prepared(c);
  EXPECT_TRUE(p.show_row_grand_totals);
  EXPECT_TRUE(p.show_column_grand_totals);
  EXPECT_FALSE(p.repeat_row_labels);
  EXPECT_FALSE(p.subtotals_at_top);
  EXPECT_EQ(p.layout_form, PivotLayoutForm::Compact);
  EXPECT_FALSE(p.grand_total_caption);
  c.layout = PivotTableLayout{};
  p = prepared(c);
  EXPECT_TRUE(p.show_row_grand_totals);
  EXPECT_EQ(p.layout_form, PivotLayoutForm::Compact);
  c.layout->show_column_grand_totals = false;
  c.layout->subtotal_location = PivotSubtotalLocation::Top;
  c.layout->repeat_row_labels = true;
  c.layout->layout_form = PivotLayoutForm::Tabular;
  c.layout->grand_total_caption = "All";
  p = prepared(c);
  EXPECT_TRUE(p.show_row_grand_totals);
  EXPECT_FALSE(p.show_column_grand_totals);
  EXPECT_TRUE(p.subtotals_at_top);
  EXPECT_TRUE(p.repeat_row_labels);
  EXPECT_EQ(p.layout_form, PivotLayoutForm::Tabular);
  EXPECT_EQ(p.grand_total_caption, "All");
}

TEST(BuildPivot, ErrorsInDiscoveryOrder) {
  PivotTableConfig c = base_config();
  c.output_sheet_name.clear();
  RowPlacement grouped = row("f2", 0);
  grouped.number_grouping = NumberGrouping{0, 0, 1};
  ValuePlacement running = value("f2");
  running.show_values_as = ShowValuesAsConfig{ShowValuesAsType::RunningTotal, std::nullopt, std::nullopt};
  c.placements = {grouped, filter_area("ghost"), running, value("nope"), row("f2", 3)};
  c.filters = {filter_on("void")};
  c.calculated_fields = std::vector<CalculatedField>{{"c1", "C", "("}};
  const auto r = build_pivot(c);
  ASSERT_FALSE(r);
  std::vector<std::string> texts;
  for (const PivotConfigError& e : r.error().items) texts.push_back(e.text());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Missing field 'output_sheet_name': Output sheet name is required",
                       "Unknown field 'nope': value placement references unknown field",
                       "Invalid value for 'f2': RunningTotal requires a base_field",
                       "Invalid value for 'f2': NumberGrouping.end (0) must be greater than start (0)",
                       "Unknown field 'ghost': filter placement references unknown field",
                       "Unknown field 'void': filter references unknown field",
                       "Invalid formula for 'c1': Calculated field 'C' formula error: Empty expression",
                       "Duplicate placement: field 'f2' in area 'Row'",
                   }));
}

TEST(PlacementsInArea, OrderAndAreaCodes) {
  const std::vector<PivotFieldPlacement> list = {row("a", 2),    value("v", 1),       row("b", 0),
                                                 row("c", 2),    filter_area("x", 0), filter_area("y", 0)};
  auto ids = [&](std::uint8_t area) {
    std::string out;
    for (const PivotFieldPlacement* p : placements_in_area(list, area)) out += placement_base(*p).field_id;
    return out;
  };
  EXPECT_EQ(ids(0), "bac");
  EXPECT_EQ(ids(1), "");
  EXPECT_EQ(ids(2), "v");
  EXPECT_EQ(ids(3), "xy");
  EXPECT_EQ(ids(7), "xy");
  EXPECT_EQ(placements_in_area(list, 0)[1], &list[0]);  // references, not copies
}

}  // namespace
}  // namespace pivot
