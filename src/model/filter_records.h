// A sheet's filters: the stored filter with its column criteria and sort
// state, and their JSON forms. Keys are camelCase except "include_blanks"
// and "by_font"; writers put keys in declaration order, absent optional
// members left out (the four positions written as null).
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/name_tables.h"

namespace model {

struct FilterCondition {
  FilterOperator op = FilterOperator::Equals;
  std::optional<json::Value> value;   // null reads as absent
  std::optional<json::Value> value2;  // the upper bound of the range operators
};

struct ValuesCriterion {
  std::vector<json::Value> values;  // kept as given
  bool include_blanks = false;
};
struct ConditionCriterion {
  std::vector<FilterCondition> conditions;
  FilterLogic logic = FilterLogic::And;
};
struct TopBottomCriterion {
  TopBottomDirection direction = TopBottomDirection::Top;
  double count = 0;
  TopBottomBy by = TopBottomBy::Items;
};
struct DynamicCriterion {
  DynamicFilterRule rule = DynamicFilterRule::Today;
};
struct ColorCriterion {
  std::string color;
  bool by_font = false;
};

// One column's criterion, tagged by "type".
struct ColumnFilter
    : std::variant<ValuesCriterion, ConditionCriterion, TopBottomCriterion, DynamicCriterion, ColorCriterion> {
  using variant::variant;
};

// Keyed by the id text of the column's header cell: one criterion per column.
using ColumnFilterMap = std::map<std::string, ColumnFilter>;

struct FilterSortState {
  std::string column_cell_id;  // kept as given
  SortDirection order = SortDirection::Asc;
  SortBy sort_by = SortBy::Value;
};

struct StoredFilter {
  std::string id;
  FilterType type = FilterType::AutoFilter;
  std::string header_start_cell_id;
  std::string header_end_cell_id;
  std::string data_end_cell_id;
  ColumnFilterMap column_filters;
  std::optional<FilterSortState> sort_state;
  std::optional<std::string> table_id;
  std::optional<std::uint64_t> created_at;  // milliseconds since the Unix epoch
  std::optional<std::uint64_t> updated_at;
  // Not stored: filled only where a listing resolves the corner cells.
  std::optional<std::uint32_t> start_row;
  std::optional<std::uint32_t> start_col;
  std::optional<std::uint32_t> end_row;
  std::optional<std::uint32_t> end_col;
};

// The stored "columnFilters" text: one object of column key -> criterion; a
// key given twice keeps the later criterion.
std::expected<ColumnFilterMap, json::Error> parse_column_filters(std::string_view text);
std::expected<FilterSortState, json::Error> parse_filter_sort_state(std::string_view text);
// Puts a column's criterion, returning the one it replaces.
std::optional<ColumnFilter> column_filters_insert(ColumnFilterMap& filters, const std::string& column_cell_id,
                                                  ColumnFilter filter);
// The record as a value tree, keys in written order.
json::Value stored_filter_to_json(const StoredFilter& filter);
// A list of records as a JSON array text ("[]" when empty).
std::string stored_filters_to_json(const std::vector<StoredFilter>& filters);

// Host arguments: a criterion (only white space after it), and a sort state
// or null for none.
struct SortStateArgument {
  std::optional<FilterSortState> state;
};
std::expected<ColumnFilter, json::Error> read_argument_record(std::type_identity<ColumnFilter>, json::Cursor& c);
std::expected<SortStateArgument, json::Error> read_argument_record(std::type_identity<SortStateArgument>,
                                                                   json::Cursor& c);

const json::RecordSpec<FilterCondition>& json_spec(json::Tag<FilterCondition>);
const json::RecordSpec<ValuesCriterion>& json_spec(json::Tag<ValuesCriterion>);
const json::RecordSpec<ConditionCriterion>& json_spec(json::Tag<ConditionCriterion>);
const json::RecordSpec<TopBottomCriterion>& json_spec(json::Tag<TopBottomCriterion>);
const json::RecordSpec<DynamicCriterion>& json_spec(json::Tag<DynamicCriterion>);
const json::RecordSpec<ColorCriterion>& json_spec(json::Tag<ColorCriterion>);
const json::UnionSpec<ColumnFilter>& json_spec(json::Tag<ColumnFilter>);
const json::RecordSpec<FilterSortState>& json_spec(json::Tag<FilterSortState>);
const json::RecordSpec<StoredFilter>& json_spec(json::Tag<StoredFilter>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::FilterType);
ZUV_JSON_EXTERN_CODEC(model::ColumnFilter);
ZUV_JSON_EXTERN_CODEC(model::ColumnFilterMap);
ZUV_JSON_EXTERN_CODEC(model::FilterSortState);
ZUV_JSON_EXTERN_CODEC(model::StoredFilter);
