// Keyword texts in member order, expanded from the public lists; shared by
// the parsers, the name tables and the catalogue walk.
#pragma once
#include <array>
#include <string_view>

#include "model/chart_keywords.h"
#include "model/drawing_keywords.h"
#include "model/internal/keyword_table.h"
#include "model/sheet_keywords.h"

namespace model::internal {

#define ZUV_KW_TEXT(id, text) std::string_view(text),

inline constexpr std::array kIconSetTypeWords = {ZUV_KW_ICON_SET_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kTableStyleElementTypeWords = {ZUV_KW_TABLE_STYLE_ELEMENT_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kDynamicFilterTypeWords = {ZUV_KW_DYNAMIC_FILTER_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kBorderStyleWords = {ZUV_KW_BORDER_STYLE(ZUV_KW_TEXT)};
inline constexpr std::array kPatternTypeWords = {ZUV_KW_PATTERN_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kUnderlineStyleWords = {ZUV_KW_UNDERLINE_STYLE(ZUV_KW_TEXT)};
inline constexpr std::array kVerticalAlignRunWords = {ZUV_KW_VERTICAL_ALIGN_RUN(ZUV_KW_TEXT)};
inline constexpr std::array kFontSchemeWords = {ZUV_KW_FONT_SCHEME(ZUV_KW_TEXT)};
inline constexpr std::array kSheetViewTypeWords = {ZUV_KW_SHEET_VIEW_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kPanePositionWords = {ZUV_KW_PANE_POSITION(ZUV_KW_TEXT)};
inline constexpr std::array kPaneStateWords = {ZUV_KW_PANE_STATE(ZUV_KW_TEXT)};
inline constexpr std::array kPresetColorWords = {ZUV_KW_PRESET_COLOR(ZUV_KW_TEXT)};
inline constexpr std::array kSchemeColorWords = {ZUV_KW_SCHEME_COLOR(ZUV_KW_TEXT)};
inline constexpr std::array kSystemColorWords = {ZUV_KW_SYSTEM_COLOR(ZUV_KW_TEXT)};
inline constexpr std::array kBlackWhiteModeWords = {ZUV_KW_BLACK_WHITE_MODE(ZUV_KW_TEXT)};
inline constexpr std::array kPresetPatternWords = {ZUV_KW_PRESET_PATTERN(ZUV_KW_TEXT)};
inline constexpr std::array kTileFlipModeWords = {ZUV_KW_TILE_FLIP_MODE(ZUV_KW_TEXT)};
inline constexpr std::array kRectAlignmentWords = {ZUV_KW_RECT_ALIGNMENT(ZUV_KW_TEXT)};
inline constexpr std::array kBlipCompressionWords = {ZUV_KW_BLIP_COMPRESSION(ZUV_KW_TEXT)};
inline constexpr std::array kBlendModeWords = {ZUV_KW_BLEND_MODE(ZUV_KW_TEXT)};
inline constexpr std::array kPresetLineDashWords = {ZUV_KW_PRESET_LINE_DASH(ZUV_KW_TEXT)};
inline constexpr std::array kCompoundLineWords = {ZUV_KW_COMPOUND_LINE(ZUV_KW_TEXT)};
inline constexpr std::array kLineEndTypeWords = {ZUV_KW_LINE_END_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kPenAlignmentWords = {ZUV_KW_PEN_ALIGNMENT(ZUV_KW_TEXT)};
inline constexpr std::array kLineCapWords = {ZUV_KW_LINE_CAP(ZUV_KW_TEXT)};
inline constexpr std::array kPresetShadowTypeWords = {ZUV_KW_PRESET_SHADOW_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kLightRigTypeWords = {ZUV_KW_LIGHT_RIG_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kLightRigDirectionWords = {ZUV_KW_LIGHT_RIG_DIRECTION(ZUV_KW_TEXT)};
inline constexpr std::array kBevelPresetWords = {ZUV_KW_BEVEL_PRESET(ZUV_KW_TEXT)};
inline constexpr std::array kPresetMaterialWords = {ZUV_KW_PRESET_MATERIAL(ZUV_KW_TEXT)};
inline constexpr std::array kCameraPresetWords = {ZUV_KW_CAMERA_PRESET(ZUV_KW_TEXT)};
inline constexpr std::array kTextShapeTypeWords = {ZUV_KW_TEXT_SHAPE_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kTextTabAlignmentWords = {ZUV_KW_TEXT_TAB_ALIGNMENT(ZUV_KW_TEXT)};
inline constexpr std::array kEditAsWords = {ZUV_KW_EDIT_AS(ZUV_KW_TEXT)};
inline constexpr std::array kPresetShapeTypeWords = {ZUV_KW_PRESET_SHAPE_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kRadarStyleWords = {ZUV_KW_RADAR_STYLE(ZUV_KW_TEXT)};
inline constexpr std::array kCrossesWords = {ZUV_KW_CROSSES(ZUV_KW_TEXT)};
inline constexpr std::array kBuiltInUnitWords = {ZUV_KW_BUILT_IN_UNIT(ZUV_KW_TEXT)};
inline constexpr std::array kMarkerSymbolWords = {ZUV_KW_MARKER_SYMBOL(ZUV_KW_TEXT)};
inline constexpr std::array kAxisOrientationWords = {ZUV_KW_AXIS_ORIENTATION(ZUV_KW_TEXT)};
inline constexpr std::array kErrorBarTypeWords = {ZUV_KW_ERROR_BAR_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kScatterStyleWords = {ZUV_KW_SCATTER_STYLE(ZUV_KW_TEXT)};
inline constexpr std::array kTrendlineTypeWords = {ZUV_KW_TRENDLINE_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kErrorValueTypeWords = {ZUV_KW_ERROR_VALUE_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kLegendPositionWords = {ZUV_KW_LEGEND_POSITION(ZUV_KW_TEXT)};
inline constexpr std::array kDisplayBlanksAsWords = {ZUV_KW_DISPLAY_BLANKS_AS(ZUV_KW_TEXT)};
inline constexpr std::array kPageOrientationWords = {ZUV_KW_PAGE_ORIENTATION(ZUV_KW_TEXT)};
inline constexpr std::array kDataLabelPositionWords = {ZUV_KW_DATA_LABEL_POSITION(ZUV_KW_TEXT)};
inline constexpr std::array kTickLabelPositionWords = {ZUV_KW_TICK_LABEL_POSITION(ZUV_KW_TEXT)};
inline constexpr std::array kBarShapeWords = {ZUV_KW_BAR_SHAPE(ZUV_KW_TEXT)};
inline constexpr std::array kChartGroupingWords = {ZUV_KW_CHART_GROUPING(ZUV_KW_TEXT)};
inline constexpr std::array kTickMarkWords = {ZUV_KW_TICK_MARK(ZUV_KW_TEXT)};
inline constexpr std::array kTimeUnitWords = {ZUV_KW_TIME_UNIT(ZUV_KW_TEXT)};
inline constexpr std::array kOfPieTypeWords = {ZUV_KW_OF_PIE_TYPE(ZUV_KW_TEXT)};
inline constexpr std::array kSplitTypeWords = {ZUV_KW_SPLIT_TYPE(ZUV_KW_TEXT)};

#undef ZUV_KW_TEXT

}  // namespace model::internal
