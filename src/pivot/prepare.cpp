#include "pivot/prepare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "values/number_display.h"

namespace pivot {
namespace {

using Kind = PivotConfigError::Kind;
using model::PivotFilterOperator;
using model::ShowValuesAsType;

// Enumeration values as messages name them.
constexpr std::array<std::string_view, 4> kAreaNames = {"Row", "Column", "Value", "Filter"};
constexpr std::array<std::string_view, 13> kShowValuesAsNames = {
    "NoCalculation", "PercentOfGrandTotal", "PercentOfColumnTotal", "PercentOfRowTotal", "PercentOfParentRowTotal",
    "PercentOfParentColumnTotal", "Difference", "PercentDifference", "RunningTotal", "PercentRunningTotal",
    "RankAscending", "RankDescending", "Index"};
constexpr std::array<std::string_view, 16> kOperatorNames = {
    "Equals",   "NotEquals",          "Contains", "NotContains",     "StartsWith", "EndsWith",
    "GreaterThan", "GreaterThanOrEqual", "LessThan", "LessThanOrEqual", "Between",    "NotBetween",
    "IsBlank",  "IsNotBlank",         "AboveAverage", "BelowAverage"};

template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
  return names[static_cast<std::size_t>(value)];
}

bool needs_base_field(ShowValuesAsType type) {
  switch (type) {
    case ShowValuesAsType::Difference:
    case ShowValuesAsType::PercentDifference:
    case ShowValuesAsType::RunningTotal:
    case ShowValuesAsType::PercentRunningTotal:
    case ShowValuesAsType::RankAscending:
    case ShowValuesAsType::RankDescending: return true;
    default: return false;
  }
}

std::size_t area_of(const model::PivotFieldPlacement& p) { return p.index(); }

std::optional<std::string> number_grouping_problem(const model::NumberGrouping& g) {
  using values::plain_number_text;
  if (!std::isfinite(g.start)) return "NumberGrouping.start must be finite";
  if (!std::isfinite(g.end)) return "NumberGrouping.end must be finite";
  if (!std::isfinite(g.interval)) return "NumberGrouping.interval must be finite";
  if (g.interval <= 0) return "NumberGrouping.interval must be positive, got " + plain_number_text(g.interval);
  if (g.end <= g.start)
    return fmt::format("NumberGrouping.end ({}) must be greater than start ({})", plain_number_text(g.end),
                       plain_number_text(g.start));
  return std::nullopt;
}

std::optional<std::string> top_bottom_problem(const model::PivotTopBottomFilter& t) {
  if (!std::isfinite(t.n)) return "top_bottom.n must be finite";
  if (t.n < 0) return "top_bottom.n must be non-negative";
  if (t.by == model::TopBottomBy::Items && t.n > 0 &&
      std::abs(t.n - std::trunc(t.n)) > std::numeric_limits<double>::epsilon())
    return "top_bottom.n must be an integer for Items mode";
  return std::nullopt;
}

// The operand a condition lacks, if any.
std::optional<std::string> condition_problem(const model::PivotFilterConditionFlat& c) {
  const auto op = static_cast<std::size_t>(c.op);
  const std::string_view name = kOperatorNames[op];
  if (op <= static_cast<std::size_t>(PivotFilterOperator::NotBetween) && !c.value)
    return fmt::format("{} operator requires a value operand", name);
  if ((c.op == PivotFilterOperator::Between || c.op == PivotFilterOperator::NotBetween) && !c.value2)
    return fmt::format("{} operator requires a value2 operand", name);
  return std::nullopt;
}

class Preparer {
 public:
  explicit Preparer(const model::PivotTableConfig& config) : config_(config) {}

  std::expected<PreparedPivot, PivotConfigError> run() {
    check_identity();
    if (config_.fields.empty()) {
      add(Kind::MissingField, "fields", "At least one field is required");
      return result();
    }
    out_.fields = config_.fields;
    index_fields();
    prepare_value_fields();
    prepare_axis_and_filter_fields();
    prepare_filters();
    read_layout();
    compile_calculated_fields();
    check_duplicate_placements();
    return result();
  }

 private:
  void add(Kind kind, std::string field, std::string detail) {
    errors_.push_back(PivotConfigError{kind, std::move(field), std::move(detail), {}});
  }

  std::expected<PreparedPivot, PivotConfigError> result() {
    if (errors_.empty()) {
      out_.id = config_.id;
      out_.source_sheet_name = config_.source_sheet_name;
      out_.output_sheet_name = config_.output_sheet_name;
      out_.source_range = config_.source_range;
      out_.output_location = config_.output_location;
      return std::move(out_);
    }
    if (errors_.size() == 1) return std::unexpected(std::move(errors_.front()));
    return std::unexpected(PivotConfigError{Kind::Multiple, {}, {}, std::move(errors_)});
  }

  void check_identity() {
    if (config_.id.empty()) add(Kind::MissingField, "id", "Pivot table ID is required");
    if (config_.source_sheet_name.empty())
      add(Kind::MissingField, "source_sheet_name", "Source sheet name is required");
    if (config_.output_sheet_name.empty())
      add(Kind::MissingField, "output_sheet_name", "Output sheet name is required");
    const model::SheetRangeRaw& r = config_.source_range;
    if (r.end_row < r.start_row)
      add(Kind::Validation, {},
          fmt::format("source_range has inverted rows: end_row ({}) < start_row ({})", r.end_row, r.start_row));
    if (r.end_col < r.start_col)
      add(Kind::Validation, {},
          fmt::format("source_range has inverted columns: end_col ({}) < start_col ({})", r.end_col, r.start_col));
    if (r.end_row == r.start_row)
      add(Kind::Validation, {}, "source_range must contain at least 2 rows (header + 1 data row)");
  }

  void index_fields() {
    for (const model::PivotField& f : config_.fields) columns_.emplace(f.id, f.source_column);
    if (columns_.size() < config_.fields.size()) add(Kind::Validation, {}, "Duplicate field IDs detected");
  }

  std::optional<std::uint32_t> column_of(const std::string& field_id) const {
    const auto it = columns_.find(field_id);
    if (it == columns_.end()) return std::nullopt;
    return it->second;
  }

  // The first value field, in position order, with this field id.
  std::optional<std::size_t> value_field_index(const std::string& field_id) const {
    for (std::size_t i = 0; i < out_.value_fields.size(); ++i)
      if (out_.value_fields[i].field_id == field_id) return i;
    return std::nullopt;
  }

  void prepare_value_fields() {
    for (const model::PivotFieldPlacement& p : config_.placements) {
      const auto* v = std::get_if<model::ValuePlacement>(&p);
      if (!v) continue;
      const auto column = column_of(v->base.field_id);
      if (!column) {
        add(Kind::UnknownField, v->base.field_id, "value placement references unknown field");
        continue;
      }
      out_.value_fields.push_back(PreparedValueField{v->base.field_id, v->base.display_name, v->number_format,
                                                     v->show_values_as, *column, v->base.position,
                                                     v->aggregate_function});
    }
    // Sorted now so that references to value fields resolve in final order.
    sort_by_position(out_.value_fields);
    for (const model::PivotFieldPlacement& p : config_.placements) {
      const auto* v = std::get_if<model::ValuePlacement>(&p);
      if (v && v->show_values_as && !v->show_values_as->base_field && needs_base_field(v->show_values_as->type))
        add(Kind::InvalidValue, v->base.field_id,
            fmt::format("{} requires a base_field", name_of(kShowValuesAsNames, v->show_values_as->type)));
    }
  }

  void prepare_axis_and_filter_fields() {
    for (const model::PivotFieldPlacement& p : config_.placements) {
      const model::PlacementBase& base = model::placement_base(p);
      if (std::holds_alternative<model::FilterPlacement>(p)) {
        if (const auto column = column_of(base.field_id))
          out_.filter_fields.push_back(PreparedFilterField{base.field_id, base.display_name, *column, base.position});
        else
          add(Kind::UnknownField, base.field_id, "filter placement references unknown field");
        continue;
      }
      const model::AxisPlacement* axis = std::get_if<model::RowPlacement>(&p);
      if (!axis) axis = std::get_if<model::ColumnPlacement>(&p);
      if (!axis) continue;  // value placements
      const bool row = std::holds_alternative<model::RowPlacement>(p);
      const auto column = column_of(base.field_id);
      if (!column) {
        add(Kind::UnknownField, base.field_id,
            fmt::format("{} placement references unknown field", row ? "row" : "column"));
        continue;
      }
      PreparedAxisField field;
      field.field_id = base.field_id;
      field.display_name = base.display_name;
      field.source_column = *column;
      field.position = base.position;
      field.descending = axis->sort_order == model::PivotSortOrder::Desc;
      field.show_subtotals = axis->show_subtotals.value_or(false);
      field.custom_sort_list = axis->custom_sort_list;
      field.number_grouping = axis->number_grouping;
      field.date_grouping = axis->date_grouping;
      if (const auto& by = axis->sort_by_value) {
        if (const auto index = value_field_index(by->value_field_id))
          field.sort_by_value =
              PreparedSortByValue{*index, by->column_key, by->order == model::PivotSortOrder::Desc};
        else
          add(Kind::UnknownField, by->value_field_id,
              fmt::format("sort_by_value on field '{}' references unknown value field", base.field_id));
      }
      if (axis->number_grouping)
        if (auto problem = number_grouping_problem(*axis->number_grouping))
          add(Kind::InvalidValue, base.field_id, std::move(*problem));
      (row ? out_.row_fields : out_.column_fields).push_back(std::move(field));
    }
    sort_by_position(out_.row_fields);
    sort_by_position(out_.column_fields);
    sort_by_position(out_.filter_fields);
  }

  template <class T>
  static void sort_by_position(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.position < b.position; });
  }

  void prepare_filters() {
    for (const model::PivotFilter& f : config_.filters) {
      const auto column = column_of(f.field_id);
      if (!column) {
        add(Kind::UnknownField, f.field_id, "filter references unknown field");
        continue;
      }
      PreparedFilter filter;
      filter.field_id = f.field_id;
      filter.source_column = *column;
      filter.include_values = f.include_values;
      filter.exclude_values = f.exclude_values;
      filter.show_items_with_no_data = f.show_items_with_no_data.value_or(true);
      if (const auto& c = f.condition) {
        if (auto problem = condition_problem(*c)) add(Kind::InvalidFilter, f.field_id, std::move(*problem));
        filter.condition = ItemCondition{c->op, c->value.value_or(CellValue()), c->value2.value_or(CellValue())};
      }
      if (const auto& t = f.top_bottom) {
        PreparedTopBottom rule{t->n, t->type, t->by, std::nullopt};
        if (t->value_field_id) {
          rule.value_field = value_field_index(*t->value_field_id);
          if (!rule.value_field)
            add(Kind::UnknownField, *t->value_field_id,
                fmt::format("top_bottom filter on field '{}' references unknown value field", f.field_id));
        }
        if (auto problem = top_bottom_problem(*t)) add(Kind::InvalidValue, f.field_id, std::move(*problem));
        filter.top_bottom = rule;
      }
      out_.filters.push_back(std::move(filter));
    }
  }

  void read_layout() {
    if (!config_.layout) return;
    const model::PivotTableLayout& l = *config_.layout;
    out_.show_row_grand_totals = l.show_row_grand_totals.value_or(true);
    out_.show_column_grand_totals = l.show_column_grand_totals.value_or(true);
    out_.repeat_row_labels = l.repeat_row_labels.value_or(false);
    out_.subtotals_at_top = l.subtotal_location == model::PivotSubtotalLocation::Top;
    out_.layout_form = l.layout_form.value_or(model::PivotLayoutForm::Compact);
    out_.grand_total_caption = l.grand_total_caption;
  }

  void compile_calculated_fields() {
    if (!config_.calculated_fields) return;
    for (const model::CalculatedField& c : *config_.calculated_fields) {
      if (c.field_id.empty()) {
        add(Kind::MissingField, "calculated_fields[].field_id", "Calculated field ID is required");
        continue;
      }
      if (c.name.empty()) {
        add(Kind::MissingField, fmt::format("calculated_fields[{}].name", c.field_id),
            fmt::format("Calculated field '{}' has empty name", c.field_id));
        continue;
      }
      if (c.formula.empty()) {
        add(Kind::InvalidFormula, c.field_id, fmt::format("Calculated field '{}' has empty formula", c.name));
        continue;
      }
      auto expr = parse_calc_formula(c.formula);
      if (!expr) {
        add(Kind::InvalidFormula, c.field_id,
            fmt::format("Calculated field '{}' formula error: {}", c.name, expr.error().text()));
        continue;
      }
      out_.calculated_fields.push_back(CompiledCalcField{c.field_id, c.name, c.formula, std::move(*expr)});
    }
  }

  void check_duplicate_placements() {
    std::set<std::pair<std::string_view, std::size_t>> seen;
    for (const model::PivotFieldPlacement& p : config_.placements) {
      const std::size_t area = area_of(p);
      if (area == static_cast<std::size_t>(PivotArea::Value)) continue;
      const std::string& field_id = model::placement_base(p).field_id;
      if (!seen.emplace(field_id, area).second)
        add(Kind::DuplicatePlacement, field_id, std::string(kAreaNames[area]));
    }
  }

  const model::PivotTableConfig& config_;
  std::unordered_map<std::string, std::uint32_t> columns_;  // first field of each id
  std::vector<PivotConfigError> errors_;
  PreparedPivot out_;
};

}  // namespace

std::expected<PreparedPivot, PivotConfigError> build_pivot(const model::PivotTableConfig& config) {
  return Preparer(config).run();
}

std::vector<const model::PivotFieldPlacement*> placements_in_area(
    std::span<const model::PivotFieldPlacement> placements, std::uint8_t area) {
  const std::size_t wanted = std::min<std::size_t>(area, static_cast<std::size_t>(PivotArea::Filter));
  std::vector<const model::PivotFieldPlacement*> out;
  for (const model::PivotFieldPlacement& p : placements)
    if (area_of(p) == wanted) out.push_back(&p);
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) {
    return model::placement_base(*a).position < model::placement_base(*b).position;
  });
  return out;
}

}  // namespace pivot
