// One column's filter criterion over the column's values: which rows pass.
// A pure function of the criterion, the values and today's date (the caller
// reads the local clock once per request); formats are never consulted.
//
//   auto criteria = table::column_filter_to_criteria(stored);   // from the record
//   std::vector<std::uint8_t> pass = table::evaluate_column_filter(criteria, values, today);
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/filter_records.h"
#include "values/cell_value.h"
#include "values/dates.h"

namespace table {

// The first fourteen filter operators; the two average operators become
// dynamic rules (or isNotBlank among several conditions) before evaluation.
enum class ConditionOperator : std::uint8_t {
  Equals, NotEquals, GreaterThan, GreaterThanOrEqual, LessThan, LessThanOrEqual, BeginsWith, EndsWith, Contains,
  NotContains, Between, NotBetween, IsBlank, IsNotBlank
};

struct ConditionTest {
  values::CellValue value;
  std::optional<values::CellValue> value2;
  ConditionOperator op = ConditionOperator::Equals;
};

struct ValueFilter {
  std::vector<values::CellValue> values;
  bool include_blanks = false;
};
struct ConditionFilter {
  std::vector<ConditionTest> conditions;
  model::FilterLogic logic = model::FilterLogic::And;
};
struct TopBottomFilter {
  double count = 0;
  model::TopBottomBy by = model::TopBottomBy::Items;
  model::TopBottomDirection direction = model::TopBottomDirection::Top;
};
struct DynamicFilter {
  model::DynamicFilterRule rule = model::DynamicFilterRule::Today;
};
// Colours are the host's to evaluate: every row passes.
struct ColorFilter {};

using TableColumnFilter = std::variant<ValueFilter, ConditionFilter, TopBottomFilter, DynamicFilter, ColorFilter>;

// Texts as Text, numbers as Number (-0 as 0, non-finite as #NUM!), booleans;
// null, arrays and objects as the empty value.
values::CellValue json_value_to_cell_value(const json::Value& value);
TableColumnFilter column_filter_to_criteria(const model::ColumnFilter& filter);

// One flag per value, in order (1: the row passes).
std::vector<std::uint8_t> evaluate_column_filter(const TableColumnFilter& filter,
                                                 std::span<const values::CellValue> column, values::NaiveDate today);

// Today's local date (from the one clock of TODAY and NOW).
values::NaiveDate local_today();

}  // namespace table
