#include "model/filter_records.h"

#include <utility>

#include "json/record_io.h"
#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

const json::RecordSpec<FilterCondition>& json_spec(json::Tag<FilterCondition>) {
  using C = FilterCondition;
  static const json::RecordSpec<C> spec("FilterCondition", {
                                                               field("operator", &C::op).required(),
                                                               field("value", &C::value).write(WriteRule::OmitIfAbsent),
                                                               field("value2", &C::value2).write(WriteRule::OmitIfAbsent),
                                                           });
  return spec;
}

const json::RecordSpec<ValuesCriterion>& json_spec(json::Tag<ValuesCriterion>) {
  using C = ValuesCriterion;
  static const json::RecordSpec<C> spec(json::struct_variant("ColumnFilter", "Values"),
                                        {
                                            field("values", &C::values),
                                            field("include_blanks", &C::include_blanks).defaults(),
                                        });
  return spec;
}

const json::RecordSpec<ConditionCriterion>& json_spec(json::Tag<ConditionCriterion>) {
  using C = ConditionCriterion;
  static const json::RecordSpec<C> spec(json::struct_variant("ColumnFilter", "Condition"),
                                        {
                                            field("conditions", &C::conditions),
                                            field("logic", &C::logic),
                                        });
  return spec;
}

const json::RecordSpec<TopBottomCriterion>& json_spec(json::Tag<TopBottomCriterion>) {
  using C = TopBottomCriterion;
  static const json::RecordSpec<C> spec(json::struct_variant("ColumnFilter", "TopBottom"),
                                        {
                                            field("direction", &C::direction),
                                            field("count", &C::count),
                                            field("by", &C::by),
                                        });
  return spec;
}

const json::RecordSpec<DynamicCriterion>& json_spec(json::Tag<DynamicCriterion>) {
  static const json::RecordSpec<DynamicCriterion> spec(json::struct_variant("ColumnFilter", "Dynamic"),
                                                       {field("rule", &DynamicCriterion::rule)});
  return spec;
}

const json::RecordSpec<ColorCriterion>& json_spec(json::Tag<ColorCriterion>) {
  using C = ColorCriterion;
  static const json::RecordSpec<C> spec(json::struct_variant("ColumnFilter", "Color"),
                                        {
                                            field("color", &C::color),
                                            field("by_font", &C::by_font),
                                        });
  return spec;
}

const json::UnionSpec<ColumnFilter>& json_spec(json::Tag<ColumnFilter>) {
  static const json::UnionSpec<ColumnFilter> spec("ColumnFilter", json::internal_tag("type"),
                                                  {
                                                      json::variant<ValuesCriterion>("values"),
                                                      json::variant<ConditionCriterion>("condition"),
                                                      json::variant<TopBottomCriterion>("topBottom"),
                                                      json::variant<DynamicCriterion>("dynamic"),
                                                      json::variant<ColorCriterion>("color"),
                                                  });
  return spec;
}

const json::RecordSpec<FilterSortState>& json_spec(json::Tag<FilterSortState>) {
  using S = FilterSortState;
  static const json::RecordSpec<S> spec("FilterSortState", {
                                                               field("columnCellId", &S::column_cell_id),
                                                               field("order", &S::order),
                                                               field("sortBy", &S::sort_by),
                                                           });
  return spec;
}

const json::RecordSpec<StoredFilter>& json_spec(json::Tag<StoredFilter>) {
  using F = StoredFilter;
  static const json::RecordSpec<F> spec("StoredFilter",
                                        {
                                            field("id", &F::id),
                                            field("type", &F::type),
                                            field("headerStartCellId", &F::header_start_cell_id),
                                            field("headerEndCellId", &F::header_end_cell_id),
                                            field("dataEndCellId", &F::data_end_cell_id),
                                            field("columnFilters", &F::column_filters),
                                            field("sortState", &F::sort_state).write(WriteRule::OmitIfAbsent),
                                            field("tableId", &F::table_id).write(WriteRule::OmitIfAbsent),
                                            field("createdAt", &F::created_at).write(WriteRule::OmitIfAbsent),
                                            field("updatedAt", &F::updated_at).write(WriteRule::OmitIfAbsent),
                                            field("startRow", &F::start_row).write(WriteRule::NullIfAbsent),
                                            field("startCol", &F::start_col).write(WriteRule::NullIfAbsent),
                                            field("endRow", &F::end_row).write(WriteRule::NullIfAbsent),
                                            field("endCol", &F::end_col).write(WriteRule::NullIfAbsent),
                                        });
  return spec;
}

std::expected<ColumnFilterMap, json::Error> parse_column_filters(std::string_view text) {
  return json::read_text<ColumnFilterMap>(text);
}

std::expected<FilterSortState, json::Error> parse_filter_sort_state(std::string_view text) {
  return json::read_text<FilterSortState>(text);
}

std::optional<ColumnFilter> column_filters_insert(ColumnFilterMap& filters, const std::string& column_cell_id,
                                                  ColumnFilter filter) {
  std::optional<ColumnFilter> previous;
  if (auto it = filters.find(column_cell_id); it != filters.end()) {
    previous = std::move(it->second);
    it->second = std::move(filter);
  } else {
    filters.emplace(column_cell_id, std::move(filter));
  }
  return previous;
}

json::Value stored_filter_to_json(const StoredFilter& filter) { return json::to_tree(filter); }

std::string stored_filters_to_json(const std::vector<StoredFilter>& filters) { return json::to_json(filters); }

std::expected<ColumnFilter, json::Error> read_argument_record(std::type_identity<ColumnFilter>, json::Cursor& c) {
  return json::read<ColumnFilter>(c);
}

std::expected<SortStateArgument, json::Error> read_argument_record(std::type_identity<SortStateArgument>,
                                                                   json::Cursor& c) {
  auto state = json::read<std::optional<FilterSortState>>(c);
  if (!state) return std::unexpected(std::move(state.error()));
  return SortStateArgument{std::move(*state)};
}

}  // namespace model

ZUV_JSON_CODEC(model::FilterType);
ZUV_JSON_CODEC(model::ColumnFilter);
ZUV_JSON_CODEC(model::ColumnFilterMap);
ZUV_JSON_CODEC(model::FilterSortState);
ZUV_JSON_CODEC(model::StoredFilter);
ZUV_JSON_CODEC(std::vector<model::StoredFilter>);
ZUV_JSON_CODEC(std::optional<model::FilterSortState>);
