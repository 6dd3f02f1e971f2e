// The per-kind judges behind evaluate_rule_for_cell.
#pragma once
#include <optional>

#include "cf/evaluate.h"

namespace cf::internal {

using values::CellValue;

// Statistics and calendar kinds: whether the cell matches.
bool top_matches(const CellValue& cell, const cond::Top& c, const CfRangeStats& stats);
bool average_matches(const CellValue& cell, const cond::Average& c, const CfRangeStats& stats);
bool duplicates_match(const CellValue& cell, const cond::Duplicates& c, const CfRangeStats& stats);
bool time_period_matches(const CellValue& cell, const cond::TimePeriod& c, values::NaiveDate today);

// Kinds that look at the cell alone.
bool cell_value_matches(const CellValue& cell, const cond::CellValue& c);
bool text_matches(const CellValue& cell, const cond::Text& c);
bool blanks_match(const CellValue& cell, const cond::Blanks& c);
bool formula_matches(const std::optional<CellValue>& result);

// Visual kinds over the cell's number v.
RgbaColor color_scale_color(double v, const cond::ColorScale& c, const CfRangeStats& stats);
CfDataBarResult data_bar_result(double v, const CfDataBarSettings& bar, const CfRangeStats& stats);
// None when the thresholds do not fit the set.
std::optional<CfIconResult> icon_result(double v, const cond::IconSet& c, const CfRangeStats& stats);

}  // namespace cf::internal
