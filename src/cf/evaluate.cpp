#include "cf/evaluate.h"

#include "cf/internal/kinds.h"

namespace cf {

namespace {

using namespace internal;

// A cell the visual kinds judge: a number, or a truth value as 1 or 0.
std::optional<double> visual_value(const values::CellValue& cell) {
  if (cell.is_number()) return cell.as_number();
  if (cell.is_boolean()) return cell.as_boolean() ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace

CfCellResult evaluate_rule_for_cell(const values::CellValue& cell, const CfEvalRule& rule, const CfRangeStats& stats,
                                    const std::optional<values::CellValue>& formula_result, values::NaiveDate today) {
  CfCellResult out;
  const auto matched = [&](bool m) {
    if (m) {
      out.applies = true;
      out.style = rule.style;
    }
    return out;
  };
  return std::visit(
      [&](const auto& c) -> CfCellResult {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, cond::CellValue>) return matched(cell_value_matches(cell, c));
        else if constexpr (std::is_same_v<T, cond::Formula>) return matched(formula_matches(formula_result));
        else if constexpr (std::is_same_v<T, cond::Top>) return matched(top_matches(cell, c, stats));
        else if constexpr (std::is_same_v<T, cond::Average>) return matched(average_matches(cell, c, stats));
        else if constexpr (std::is_same_v<T, cond::Duplicates>) return matched(duplicates_match(cell, c, stats));
        else if constexpr (std::is_same_v<T, cond::Text>) return matched(text_matches(cell, c));
        else if constexpr (std::is_same_v<T, cond::Blanks>) return matched(blanks_match(cell, c));
        else if constexpr (std::is_same_v<T, cond::Errors>) return matched(cell.is_error() == c.errors);
        else if constexpr (std::is_same_v<T, cond::TimePeriod>) return matched(time_period_matches(cell, c, today));
        else {
          const auto v = visual_value(cell);
          if (!v) return out;
          if constexpr (std::is_same_v<T, cond::ColorScale>) {
            out.color_scale = color_scale_color(*v, c, stats);
          } else if constexpr (std::is_same_v<T, cond::DataBar>) {
            out.data_bar = data_bar_result(*v, c.bar, stats);
          } else {
            static_assert(std::is_same_v<T, cond::IconSet>);
            out.icon = icon_result(*v, c, stats);
            if (!out.icon) return out;
          }
          out.applies = true;
          return out;
        }
      },
      rule.condition);
}

}  // namespace cf
