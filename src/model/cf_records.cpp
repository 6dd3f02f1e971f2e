#include "model/cf_records.h"

#include "json/spec.h"

namespace model {

using json::field;

// Optional members may be left off the end of the array form as well as out
// of the object form: they default to none. Absent members are not written.

const json::RecordSpec<CellIdRange>& json_spec(json::Tag<CellIdRange>) {
  using R = CellIdRange;
  static const json::RecordSpec<R> spec("CellIdRange", {
      field("topLeftCellId", &R::top_left_cell_id),
      field("bottomRightCellId", &R::bottom_right_cell_id),
  });
  return spec;
}

const json::RecordSpec<CFStyle>& json_spec(json::Tag<CFStyle>) {
  using R = CFStyle;
  static const json::RecordSpec<R> spec("CFStyle", {
      field("fontColor", &R::font_color).defaults(),
      field("backgroundColor", &R::background_color).defaults(),
      field("bold", &R::bold).defaults(),
      field("italic", &R::italic).defaults(),
      field("underline", &R::underline).defaults(),
      field("strikethrough", &R::strikethrough).defaults(),
      field("numberFormat", &R::number_format).defaults(),
      field("borderColor", &R::border_color).defaults(),
      field("dxfId", &R::dxf_id).defaults(),
  });
  return spec;
}

const json::RecordSpec<CFColorPoint>& json_spec(json::Tag<CFColorPoint>) {
  using R = CFColorPoint;
  static const json::RecordSpec<R> spec("CFColorPoint", {
      field("type", &R::type),
      field("value", &R::value).defaults(),
      field("color", &R::color),
      field("colorTheme", &R::color_theme).defaults(),
      field("colorTint", &R::color_tint).defaults(),  // a non-finite tint is written as null
      field("colorIndexed", &R::color_indexed).defaults(),
      field("colorAuto", &R::color_auto).defaults(),
  });
  return spec;
}

const json::RecordSpec<CFColorScale>& json_spec(json::Tag<CFColorScale>) {
  using R = CFColorScale;
  static const json::RecordSpec<R> spec("CFColorScale", {
      field("minPoint", &R::min_point),
      field("midPoint", &R::mid_point).defaults(),
      field("maxPoint", &R::max_point),
  });
  return spec;
}

const json::RecordSpec<CFDataBar>& json_spec(json::Tag<CFDataBar>) {
  using R = CFDataBar;
  static const json::RecordSpec<R> spec("CFDataBar", {
      field("minPoint", &R::min_point),
      field("maxPoint", &R::max_point),
      field("positiveColor", &R::positive_color),
      field("negativeColor", &R::negative_color).defaults(),
      field("borderColor", &R::border_color).defaults(),
      field("showBorder", &R::show_border).defaults(),
      field("gradient", &R::gradient).defaults(),
      field("direction", &R::direction).defaults(),
      field("axisPosition", &R::axis_position).defaults(),
      field("axisColor", &R::axis_color).defaults(),
      field("showValue", &R::show_value).defaults(),
      field("matchPositiveFillColor", &R::match_positive_fill_color).defaults(),
      field("matchPositiveBorderColor", &R::match_positive_border_color).defaults(),
      field("extId", &R::ext_id).defaults(),
  });
  return spec;
}

const json::RecordSpec<CFIconThreshold>& json_spec(json::Tag<CFIconThreshold>) {
  using R = CFIconThreshold;
  static const json::RecordSpec<R> spec("CFIconThreshold", {
      field("type", &R::type),
      field("value", &R::value).defaults(),
      field("gte", &R::gte),
  });
  return spec;
}

const json::RecordSpec<CFCustomIcon>& json_spec(json::Tag<CFCustomIcon>) {
  using R = CFCustomIcon;
  static const json::RecordSpec<R> spec("CFCustomIcon", {
      field("iconSet", &R::icon_set),
      field("iconId", &R::icon_id),
  });
  return spec;
}

// The two lists default to empty when absent but refuse null.
const json::RecordSpec<CFIconSet>& json_spec(json::Tag<CFIconSet>) {
  using R = CFIconSet;
  static const json::RecordSpec<R> spec("CFIconSet", {
      field("iconSetName", &R::icon_set_name),
      field("reverseOrder", &R::reverse_order).defaults(),
      field("showIconOnly", &R::show_icon_only).defaults(),
      field("thresholds", &R::thresholds).defaults().write(json::WriteRule::OmitIfEmpty),
      field("customIcons", &R::custom_icons).defaults().write(json::WriteRule::OmitIfEmpty),
  });
  return spec;
}

namespace cf_rule {

namespace {

// The three members every kind begins with, then the kind's own.
template <class R>
std::vector<json::FieldLine> rule_fields(std::initializer_list<json::FieldLine> own) {
  std::vector<json::FieldLine> lines;
  lines.reserve(3 + own.size());
  lines.push_back(field("id", &R::id));
  lines.push_back(field("priority", &R::priority));
  lines.push_back(field("stop_if_true", &R::stop_if_true).defaults());
  lines.insert(lines.end(), own.begin(), own.end());
  return lines;
}

}  // namespace

#define ZUV_CF_RULE_SPEC(Kind, ...)                                                                      \
  const json::RecordSpec<Kind>& json_spec(json::Tag<Kind>) {                                            \
    using R = Kind;                                                                                      \
    static const json::RecordSpec<R> spec(json::struct_variant("CFRule", #Kind), rule_fields<R>({__VA_ARGS__})); \
    return spec;                                                                                         \
  }

ZUV_CF_RULE_SPEC(CellValue, field("operator", &R::op), field("value1", &R::value1),
                 field("value2", &R::value2).defaults(), field("style", &R::style), field("text", &R::text).defaults())
ZUV_CF_RULE_SPEC(Formula, field("formula", &R::formula), field("style", &R::style), field("text", &R::text).defaults())
ZUV_CF_RULE_SPEC(ColorScale, field("color_scale", &R::color_scale))
ZUV_CF_RULE_SPEC(DataBar, field("data_bar", &R::data_bar))
ZUV_CF_RULE_SPEC(IconSet, field("icon_set", &R::icon_set))
ZUV_CF_RULE_SPEC(Top10, field("rank", &R::rank), field("percent", &R::percent).defaults(),
                 field("bottom", &R::bottom).defaults(), field("style", &R::style))
ZUV_CF_RULE_SPEC(AboveAverage, field("above_average", &R::above_average),
                 field("equal_average", &R::equal_average).defaults(), field("std_dev", &R::std_dev).defaults(),
                 field("style", &R::style), field("formula", &R::formula).defaults())
ZUV_CF_RULE_SPEC(DuplicateValues, field("unique", &R::unique).defaults(), field("style", &R::style))
ZUV_CF_RULE_SPEC(ContainsText, field("operator", &R::op), field("text", &R::text), field("style", &R::style),
                 field("formula", &R::formula).defaults())
ZUV_CF_RULE_SPEC(ContainsBlanks, field("blanks", &R::blanks), field("style", &R::style),
                 field("formula", &R::formula).defaults())
ZUV_CF_RULE_SPEC(ContainsErrors, field("errors", &R::errors), field("style", &R::style),
                 field("formula", &R::formula).defaults())
ZUV_CF_RULE_SPEC(TimePeriod, field("time_period", &R::time_period), field("style", &R::style),
                 field("formula", &R::formula).defaults())
#undef ZUV_CF_RULE_SPEC

}  // namespace cf_rule

const json::UnionSpec<CFRule>& json_spec(json::Tag<CFRule>) {
  using namespace cf_rule;
  static const json::UnionSpec<CFRule> spec("CFRule", json::internal_tag("type"), {
      json::variant<CellValue>("cellValue"),
      json::variant<Formula>("formula"),
      json::variant<ColorScale>("colorScale"),
      json::variant<DataBar>("dataBar"),
      json::variant<IconSet>("iconSet"),
      json::variant<Top10>("top10"),
      json::variant<AboveAverage>("aboveAverage"),
      json::variant<DuplicateValues>("duplicateValues"),
      json::variant<ContainsText>("containsText"),
      json::variant<ContainsBlanks>("containsBlanks"),
      json::variant<ContainsErrors>("containsErrors"),
      json::variant<TimePeriod>("timePeriod"),
  });
  return spec;
}

const json::RecordSpec<ConditionalFormat>& json_spec(json::Tag<ConditionalFormat>) {
  using R = ConditionalFormat;
  static const json::RecordSpec<R> spec("ConditionalFormat", {
      field("id", &R::id),
      field("sheetId", &R::sheet_id),
      field("pivot", &R::pivot).defaults(),
      field("ranges", &R::ranges),
      field("rangeIdentities", &R::range_identities).defaults(),
      field("rules", &R::rules),
  });
  return spec;
}

// ---- Rule accessors ---------------------------------------------------------

const std::string& CFRule::id() const {
  return std::visit([](const auto& r) -> const std::string& { return r.id; }, *this);
}
std::int32_t CFRule::priority() const {
  return std::visit([](const auto& r) { return r.priority; }, *this);
}
std::optional<bool> CFRule::stop_if_true() const {
  return std::visit([](const auto& r) { return r.stop_if_true; }, *this);
}
std::string_view CFRule::type_name() const {
  return json_spec(json::Tag<CFRule>{}).variants()[index()].name;
}
const CFStyle* CFRule::style() const {
  return std::visit(
      [](const auto& r) -> const CFStyle* {
        if constexpr (requires { r.style; }) return &r.style;
        else return nullptr;
      },
      *this);
}

// ---- Readers and writers ----------------------------------------------------

std::expected<CFRule, json::Error> CFRule::deserialize_value(const json::Value& tree) {
  return json::read_tree<CFRule>(tree);
}

std::expected<ConditionalFormat, json::Error> ConditionalFormat::deserialize_value(const json::Value& tree) {
  return json::read_tree<ConditionalFormat>(tree);
}

json::Value conditional_format_to_json_value(const ConditionalFormat& format) { return json::to_tree(format); }
json::Value cf_rule_to_json_value(const CFRule& rule) { return json::to_tree(rule); }
json::Value sheet_range_raw_to_json_value(const SheetRangeRaw& range) { return json::to_tree(range); }
json::Value cell_id_range_to_json_value(const CellIdRange& range) { return json::to_tree(range); }

std::expected<std::vector<SheetRangeRaw>, json::Error> parse_sheet_ranges_json(std::string_view text) {
  return json::read_text<std::vector<SheetRangeRaw>>(text);
}
std::expected<std::vector<CellIdRange>, json::Error> parse_cell_id_ranges_json(std::string_view text) {
  return json::read_text<std::vector<CellIdRange>>(text);
}

}  // namespace model

ZUV_JSON_CODEC(model::ConditionalFormat);
ZUV_JSON_CODEC(model::CFRule);
ZUV_JSON_CODEC(model::CFStyle);
ZUV_JSON_CODEC(model::CFColorPoint);
ZUV_JSON_CODEC(model::CFColorScale);
ZUV_JSON_CODEC(model::CFDataBar);
ZUV_JSON_CODEC(model::CFIconSet);
ZUV_JSON_CODEC(model::CellIdRange);
ZUV_JSON_CODEC(std::vector<model::SheetRangeRaw>);
ZUV_JSON_CODEC(std::vector<model::CellIdRange>);
ZUV_JSON_CODEC(std::vector<model::CFRule>);
