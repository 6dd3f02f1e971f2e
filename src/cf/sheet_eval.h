// Evaluating a sheet's conditional-format rules: rectangles cut to the sheet,
// statistics once per rule, rules in priority order with stop-if-true kept
// per group (styles, visuals), and the matches merged into one result per
// affected cell. Formula rules are parsed once and moved per cell as a
// copied formula would be.
//
//   auto rules = cf::convert_sheet_cf_rules(formats, mirror, sheet);
//   auto results = cf::evaluate_conditional_formats(mirror, sheet, rules, {.today = today});
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cf/evaluate.h"
#include "eval/evaluator.h"
#include "formula/ast.h"
#include "mirror/cell_mirror.h"

namespace cf {

struct CfPositionResult {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::optional<CfRenderStyle> style;
  std::optional<CfDataBarResult> data_bar;
  std::optional<RgbaColor> color_scale;
  std::optional<CfIconResult> icon;
};

struct CfEvalOptions {
  values::NaiveDate today;
  // The recalculation's deadline, for formula rules.
  std::optional<eval::Deadline> deadline;
};

// The local date now, read once per evaluation.
values::NaiveDate cf_today();

// One result per cell some rule took effect on; in no particular order.
std::vector<CfPositionResult> evaluate_conditional_formats(const mirror::CellMirror& mirror, base::SheetId sheet,
                                                           std::span<const CfEvalRule> rules,
                                                           const CfEvalOptions& options);

// The tree moved by (row_delta, col_delta) as a copy of its formula would be:
// relative parts move (clamped at row and column 0), absolute parts stay, a
// place without a sheet takes `sheet`, identities stay.
formula::NodePtr shift_relative_references(formula::NodePtr tree, base::SheetId sheet, std::int64_t row_delta,
                                           std::int64_t col_delta);

}  // namespace cf
