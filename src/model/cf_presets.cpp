#include "model/cf_presets.h"

#include "base/ascii.h"
#include "json/spec.h"

namespace model {

const json::RecordSpec<IconSetPreset>& json_spec(json::Tag<IconSetPreset>) {
  using R = IconSetPreset;
  static const json::RecordSpec<R> spec("IconSetPreset", {
      json::field("id", &R::id),
      json::field("name", &R::name),
      json::field("iconSet", &R::icon_set),
  });
  return spec;
}

IconSetPreset make_icon_set_preset(std::string_view key, std::string_view name) {
  IconSetPreset p;
  p.id = "iconset-" + base::ascii_lower_string(key);
  p.name = std::string(name);
  p.icon_set.icon_set_name = std::string(key);
  p.icon_set.reverse_order = false;
  p.icon_set.show_icon_only = false;
  return p;
}

std::vector<IconSetPreset> icon_set_presets() {
  static constexpr std::pair<std::string_view, std::string_view> kCatalogue[] = {
      {"3Arrows", "3 Arrows (Colored)"},
      {"3ArrowsGray", "3 Arrows (Gray)"},
      {"3TrafficLights1", "3 Traffic Lights"},
      {"3TrafficLights2", "3 Traffic Lights (Rimmed)"},
      {"3Signs", "3 Signs"},
      {"3Symbols", "3 Symbols (Circled)"},
      {"3Symbols2", "3 Symbols (Uncircled)"},
      {"3Flags", "3 Flags"},
      {"3Stars", "3 Stars"},
      {"3Triangles", "3 Triangles"},
      {"4Arrows", "4 Arrows (Colored)"},
      {"4ArrowsGray", "4 Arrows (Gray)"},
      {"4Rating", "4 Rating"},
      {"4RedToBlack", "4 Red to Black"},
      {"4TrafficLights", "4 Traffic Lights"},
      {"4Symbols", "4 Symbols (Circled)"},
      {"4Symbols2", "4 Symbols (Uncircled)"},
      {"5Arrows", "5 Arrows (Colored)"},
      {"5ArrowsGray", "5 Arrows (Gray)"},
      {"5Rating", "5 Rating"},
      {"5Quarters", "5 Quarters"},
      {"5Boxes", "5 Boxes"},
  };
  std::vector<IconSetPreset> out;
  out.reserve(std::size(kCatalogue));
  for (const auto& [key, name] : kCatalogue) out.push_back(make_icon_set_preset(key, name));
  return out;
}

DataBarPreset make_data_bar_preset(std::string_view id, std::string_view name, std::string_view color,
                                   std::string_view negative_color, bool gradient) {
  DataBarPreset p;
  p.id = std::string(id);
  p.name = std::string(name);
  CFDataBar& bar = p.data_bar;
  bar.min_point.type = "min";
  bar.min_point.color = std::string(color);
  bar.max_point.type = "max";
  bar.max_point.color = std::string(color);
  bar.positive_color = std::string(color);
  bar.negative_color = std::string(negative_color);
  bar.axis_position = "automatic";
  bar.gradient = gradient;
  bar.show_value = true;
  return p;
}

CFColorPoint make_percentile_color_point(std::optional<json::Value> value, std::string_view color) {
  CFColorPoint p;
  p.type = "percentile";
  p.value = std::move(value);
  p.color = std::string(color);
  return p;
}

}  // namespace model

ZUV_JSON_CODEC(model::IconSetPreset);
ZUV_JSON_CODEC(std::vector<model::IconSetPreset>);
