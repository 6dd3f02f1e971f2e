#include "model/table_spec_records.h"

#include <charconv>

#include "json/spec.h"

namespace model {

using json::field;

const json::RecordSpec<TableSortCondition>& json_spec(json::Tag<TableSortCondition>) {
  using C = TableSortCondition;
  static const json::RecordSpec<C> spec("TableSortCondition", {
      field("refRange", &C::ref_range),
      field("descending", &C::descending).defaults(false),
  });
  return spec;
}

const json::RecordSpec<TableSortState>& json_spec(json::Tag<TableSortState>) {
  using C = TableSortState;
  static const json::RecordSpec<C> spec("TableSortState", {
      field("refRange", &C::ref_range),
      field("caseSensitive", &C::case_sensitive).defaults(false),
      field("conditions", &C::conditions),
  });
  return spec;
}

const json::RecordSpec<CustomFilterSpec>& json_spec(json::Tag<CustomFilterSpec>) {
  using C = CustomFilterSpec;
  static const json::RecordSpec<C> spec("CustomFilterSpec", {
      field("operator", &C::op),
      field("val", &C::val),
  });
  return spec;
}

const json::RecordSpec<ValuesFilter>& json_spec(json::Tag<ValuesFilter>) {
  using C = ValuesFilter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Values"), {
      field("blank", &C::blank).defaults(false),
      field("values", &C::values),
  });
  return spec;
}

const json::RecordSpec<CustomFilter>& json_spec(json::Tag<CustomFilter>) {
  using C = CustomFilter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Custom"), {
      field("and", &C::and_).defaults(false),
      field("filters", &C::filters),
  });
  return spec;
}

const json::RecordSpec<Top10Filter>& json_spec(json::Tag<Top10Filter>) {
  using C = Top10Filter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Top10"), {
      field("top", &C::top).defaults(true),
      field("percent", &C::percent).defaults(false),
      field("val", &C::val),
      field("filter_val", &C::filter_val).defaults(),
  });
  return spec;
}

const json::RecordSpec<DynamicFilter>& json_spec(json::Tag<DynamicFilter>) {
  using C = DynamicFilter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Dynamic"), {
      field("kind", &C::kind),
      field("val", &C::val).defaults(),
      field("max_val", &C::max_val).defaults(),
      field("val_iso", &C::val_iso).defaults(),
      field("max_val_iso", &C::max_val_iso).defaults(),
  });
  return spec;
}

const json::RecordSpec<ColorFilter>& json_spec(json::Tag<ColorFilter>) {
  using C = ColorFilter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Color"), {
      field("dxf_id", &C::dxf_id).defaults(),
      field("cell_color", &C::cell_color).defaults(true),
  });
  return spec;
}

const json::RecordSpec<IconFilter>& json_spec(json::Tag<IconFilter>) {
  using C = IconFilter;
  static const json::RecordSpec<C> spec(json::struct_variant("FilterSpec", "Icon"), {
      field("icon_set", &C::icon_set),
      field("icon_id", &C::icon_id).defaults(),
  });
  return spec;
}

const json::UnionSpec<FilterSpec>& json_spec(json::Tag<FilterSpec>) {
  static const json::UnionSpec<FilterSpec> spec("FilterSpec", json::internal_tag("type"), {
      json::variant<ValuesFilter>("values"),
      json::variant<CustomFilter>("custom"),
      json::variant<Top10Filter>("top10"),
      json::variant<DynamicFilter>("dynamic"),
      json::variant<ColorFilter>("color"),
      json::variant<IconFilter>("icon"),
  });
  return spec;
}

const json::RecordSpec<FilterColumnSpec>& json_spec(json::Tag<FilterColumnSpec>) {
  using C = FilterColumnSpec;
  static const json::RecordSpec<C> spec("FilterColumnSpec", {
      field("colId", &C::col_id),
      field("hiddenButton", &C::hidden_button).defaults(false),
      field("showButton", &C::show_button).defaults(false),
      field("filter", &C::filter),
  });
  return spec;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::vector<TableColumnSpec> read_table_column_list(std::string_view text) {
  if (auto specs = parse_table_column_specs(text)) return std::move(*specs);
  auto columns = parse_table_columns(text);
  if (!columns) return {};
  std::vector<TableColumnSpec> out;
  out.reserve(columns->size());
  for (TableColumn& c : *columns) {
    TableColumnSpec s;
    s.id = parse_decimal_u32(c.id).value_or(0);
    s.name = std::move(c.name);
    s.totals_label = std::move(c.totals_label);
    s.totals_function = c.totals_function;
    s.calculated_formula = std::move(c.calculated_formula);
    out.push_back(std::move(s));
  }
  return out;
}

std::expected<TableSortState, json::Error> parse_table_sort_state(std::string_view text) {
  return json::read_text<TableSortState>(text);
}

std::expected<std::vector<FilterColumnSpec>, json::Error> parse_filter_columns(std::string_view text) {
  return json::read_text<std::vector<FilterColumnSpec>>(text);
}

}  // namespace model

ZUV_JSON_CODEC(model::TableSortState);
ZUV_JSON_CODEC(model::FilterSpec);
ZUV_JSON_CODEC(std::vector<model::FilterColumnSpec>);
