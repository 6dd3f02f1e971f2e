// The icon-set preset catalogue and the two preset builders.
#include <gtest/gtest.h>

#include "json/record_io.h"
#include "model/cf_presets.h"

namespace {

using namespace model;

TEST(CfPresets, IconSetCatalogue) {
  const auto presets = icon_set_presets();
  ASSERT_EQ(presets.size(), 22u);
  EXPECT_EQ(presets.front().icon_set.icon_set_name, "3Arrows");
  EXPECT_EQ(presets.front().name, "3 Arrows (Colored)");
  EXPECT_EQ(presets.back().icon_set.icon_set_name, "5Boxes");
  EXPECT_EQ(presets[13].id, "iconset-4redtoblack");
  EXPECT_EQ(presets[13].name, "4 Red to Black");
  EXPECT_EQ(presets[2].id, "iconset-3trafficlights1");
  for (const auto& p : presets) {
    EXPECT_TRUE(p.icon_set.thresholds.empty() && p.icon_set.custom_icons.empty()) << p.id;
    EXPECT_EQ(p.icon_set.reverse_order, false) << p.id;
    EXPECT_EQ(p.icon_set.show_icon_only, false) << p.id;
  }
  EXPECT_EQ(json::to_json(presets[0]),
            R"js({"id":"iconset-3arrows","name":"3 Arrows (Colored)",)js"
            R"("iconSet":{"iconSetName":"3Arrows","reverseOrder":false,"showIconOnly":false}})");
}

TEST(CfPresets, Builders) {
  const auto bar = make_data_bar_preset("databar-blue", "Blue", "#638EC6", "#FF0000", false);
  EXPECT_EQ(bar.id, "databar-blue");
  EXPECT_EQ(json::to_json(bar.data_bar),
            R"({"minPoint":{"type":"min","color":"#638EC6"},"maxPoint":{"type":"max","color":"#638EC6"},)"
            R"("positiveColor":"#638EC6","negativeColor":"#FF0000","gradient":false,"axisPosition":"automatic",)"
            R"("showValue":true})");
  EXPECT_EQ(json::to_json(make_percentile_color_point(json::Value::uinteger(50), "#FFEB84")),
            R"({"type":"percentile","value":50,"color":"#FFEB84"})");
  EXPECT_FALSE(make_percentile_color_point(std::nullopt, "#FFEB84").value.has_value());
}

}  // namespace
