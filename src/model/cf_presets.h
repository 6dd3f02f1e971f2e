// Ready-made conditional-format settings the host offers: the icon-set
// catalogue, and the builders of data-bar presets and percentile points.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/cf_records.h"

namespace model {

struct IconSetPreset {
  std::string id;    // "iconset-" and the set's name in lower case
  std::string name;  // display name
  CFIconSet icon_set;
  friend bool operator==(const IconSetPreset&, const IconSetPreset&) = default;
};

struct DataBarPreset {
  std::string id;
  std::string name;
  CFDataBar data_bar;
};

// The 22 icon-set presets, in catalogue order.
std::vector<IconSetPreset> icon_set_presets();
// No thresholds or custom icons; both flags false (set, not absent).
IconSetPreset make_icon_set_preset(std::string_view key, std::string_view name);
// Both ends and the positive fill in `color`, automatic axis, values shown.
DataBarPreset make_data_bar_preset(std::string_view id, std::string_view name, std::string_view color,
                                   std::string_view negative_color, bool gradient);
CFColorPoint make_percentile_color_point(std::optional<json::Value> value, std::string_view color);

const json::RecordSpec<IconSetPreset>& json_spec(json::Tag<IconSetPreset>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::IconSetPreset);
ZUV_JSON_EXTERN_CODEC(std::vector<model::IconSetPreset>);
