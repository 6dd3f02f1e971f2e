// Every keyword vocabulary with its parser, for the walk over all of them.
#include "model/internal/keyword_catalogue.h"

#include "model/internal/keyword_words.h"

namespace model::internal {

namespace {

template <auto Parse>
int parse_as_int(std::string_view text) { return static_cast<int>(Parse(text)); }

}  // namespace

std::span<const Vocabulary> keyword_catalogue() {
  static constexpr Vocabulary kAll[] = {
      {"IconSetType", kIconSetTypeWords.data(), kIconSetTypeWords.size(), parse_as_int<parse_icon_set_type>, 0},
      {"TableStyleElementType", kTableStyleElementTypeWords.data(), kTableStyleElementTypeWords.size(), parse_as_int<parse_table_style_type>, 28},
      {"DynamicFilterType", kDynamicFilterTypeWords.data(), kDynamicFilterTypeWords.size(), parse_as_int<parse_dynamic_filter_type>, 0},
      {"BorderStyle", kBorderStyleWords.data(), kBorderStyleWords.size(), parse_as_int<parse_border_style>, 0},
      {"PatternType", kPatternTypeWords.data(), kPatternTypeWords.size(), parse_as_int<parse_pattern_type>, 0},
      {"UnderlineStyle", kUnderlineStyleWords.data(), kUnderlineStyleWords.size(), parse_as_int<parse_underline>, 1},
      {"VerticalAlignRun", kVerticalAlignRunWords.data(), kVerticalAlignRunWords.size(), parse_as_int<parse_vertical_align_run>, 0},
      {"FontScheme", kFontSchemeWords.data(), kFontSchemeWords.size(), parse_as_int<parse_font_scheme>, 0},
      {"SheetViewType", kSheetViewTypeWords.data(), kSheetViewTypeWords.size(), parse_as_int<parse_sheet_view_type>, 0},
      {"PanePosition", kPanePositionWords.data(), kPanePositionWords.size(), parse_as_int<parse_pane_position>, 2},
      {"PaneState", kPaneStateWords.data(), kPaneStateWords.size(), parse_as_int<parse_pane_state>, 2},
      {"PresetColor", kPresetColorWords.data(), kPresetColorWords.size(), parse_as_int<parse_preset_color>, 7},
      {"SchemeColor", kSchemeColorWords.data(), kSchemeColorWords.size(), parse_as_int<parse_scheme_color>, 17},
      {"SystemColor", kSystemColorWords.data(), kSystemColorWords.size(), parse_as_int<parse_system_color>, 5},
      {"BlackWhiteMode", kBlackWhiteModeWords.data(), kBlackWhiteModeWords.size(), parse_as_int<parse_black_white_mode>, 0},
      {"PresetPattern", kPresetPatternWords.data(), kPresetPatternWords.size(), parse_as_int<parse_preset_pattern>, 54},
      {"TileFlipMode", kTileFlipModeWords.data(), kTileFlipModeWords.size(), parse_as_int<parse_tile_flip_mode>, 0},
      {"RectAlignment", kRectAlignmentWords.data(), kRectAlignmentWords.size(), parse_as_int<parse_rect_alignment>, 4},
      {"BlipCompression", kBlipCompressionWords.data(), kBlipCompressionWords.size(), parse_as_int<parse_blip_compression>, 0},
      {"BlendMode", kBlendModeWords.data(), kBlendModeWords.size(), parse_as_int<parse_blend_mode>, 0},
      {"PresetLineDash", kPresetLineDashWords.data(), kPresetLineDashWords.size(), parse_as_int<parse_preset_dash>, 0},
      {"CompoundLine", kCompoundLineWords.data(), kCompoundLineWords.size(), parse_as_int<parse_compound_line>, 0},
      {"LineEndType", kLineEndTypeWords.data(), kLineEndTypeWords.size(), parse_as_int<parse_line_end_type>, 6},
      {"PenAlignment", kPenAlignmentWords.data(), kPenAlignmentWords.size(), parse_as_int<parse_pen_alignment>, 2},
      {"LineCap", kLineCapWords.data(), kLineCapWords.size(), parse_as_int<parse_line_cap>, 0},
      {"PresetShadowType", kPresetShadowTypeWords.data(), kPresetShadowTypeWords.size(), parse_as_int<parse_preset_shadow>, 20},
      {"LightRigType", kLightRigTypeWords.data(), kLightRigTypeWords.size(), parse_as_int<parse_light_rig_type>, 25},
      {"LightRigDirection", kLightRigDirectionWords.data(), kLightRigDirectionWords.size(), parse_as_int<parse_light_rig_direction>, 0},
      {"BevelPreset", kBevelPresetWords.data(), kBevelPresetWords.size(), parse_as_int<parse_bevel_type>, 1},
      {"PresetMaterial", kPresetMaterialWords.data(), kPresetMaterialWords.size(), parse_as_int<parse_preset_material>, 14},
      {"CameraPreset", kCameraPresetWords.data(), kCameraPresetWords.size(), parse_as_int<parse_preset_camera>, 18},
      {"TextShapeType", kTextShapeTypeWords.data(), kTextShapeTypeWords.size(), parse_as_int<parse_text_shape_type>, 41},
      {"TextTabAlignment", kTextTabAlignmentWords.data(), kTextTabAlignmentWords.size(), parse_as_int<parse_tab_alignment>, 0},
      {"EditAs", kEditAsWords.data(), kEditAsWords.size(), parse_as_int<parse_edit_as>, 0},
      {"RadarStyle", kRadarStyleWords.data(), kRadarStyleWords.size(), parse_as_int<parse_radar_style>, 0},
      {"Crosses", kCrossesWords.data(), kCrossesWords.size(), parse_as_int<parse_crosses>, 0},
      {"BuiltInUnit", kBuiltInUnitWords.data(), kBuiltInUnitWords.size(), parse_as_int<parse_display_unit>, 1},
      {"MarkerSymbol", kMarkerSymbolWords.data(), kMarkerSymbolWords.size(), parse_as_int<parse_marker_symbol>, 1},
      {"AxisOrientation", kAxisOrientationWords.data(), kAxisOrientationWords.size(), parse_as_int<parse_axis_orientation>, 0},
      {"ErrorBarType", kErrorBarTypeWords.data(), kErrorBarTypeWords.size(), parse_as_int<parse_err_bar_type>, 0},
      {"ScatterStyle", kScatterStyleWords.data(), kScatterStyleWords.size(), parse_as_int<parse_scatter_style>, 3},
      {"TrendlineType", kTrendlineTypeWords.data(), kTrendlineTypeWords.size(), parse_as_int<parse_trendline_type>, 1},
      {"ErrorValueType", kErrorValueTypeWords.data(), kErrorValueTypeWords.size(), parse_as_int<parse_err_val_type>, 1},
      {"LegendPosition", kLegendPositionWords.data(), kLegendPositionWords.size(), parse_as_int<parse_legend_position>, 3},
      {"DisplayBlanksAs", kDisplayBlanksAsWords.data(), kDisplayBlanksAsWords.size(), parse_as_int<parse_display_blanks_as>, 2},
      {"PageOrientation", kPageOrientationWords.data(), kPageOrientationWords.size(), parse_as_int<parse_page_orientation>, 0},
      {"DataLabelPosition", kDataLabelPositionWords.data(), kDataLabelPositionWords.size(), parse_as_int<parse_data_label_position>, 0},
      {"TickLabelPosition", kTickLabelPositionWords.data(), kTickLabelPositionWords.size(), parse_as_int<parse_tick_label_position>, 2},
      {"BarShape", kBarShapeWords.data(), kBarShapeWords.size(), parse_as_int<parse_bar_shape>, 0},
      {"ChartGrouping", kChartGroupingWords.data(), kChartGroupingWords.size(), parse_as_int<parse_grouping>, 0},
      {"TickMark", kTickMarkWords.data(), kTickMarkWords.size(), parse_as_int<parse_tick_mark>, 0},
      {"TimeUnit", kTimeUnitWords.data(), kTimeUnitWords.size(), parse_as_int<parse_time_unit>, 0},
      {"OfPieType", kOfPieTypeWords.data(), kOfPieTypeWords.size(), parse_as_int<parse_of_pie_type>, 0},
      {"SplitType", kSplitTypeWords.data(), kSplitTypeWords.size(), parse_as_int<parse_split_type>, 0},
  };
  return kAll;
}

}  // namespace model::internal
