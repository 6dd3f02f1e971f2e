#include "model/drawing_keywords.h"

#include "base/fault.h"
#include "model/internal/keyword_words.h"

namespace model {

using internal::match_keyword;

namespace {

constexpr auto kSchemeColorTable = internal::plain_table(internal::kSchemeColorWords);
constexpr auto kSystemColorTable = internal::plain_table(internal::kSystemColorWords);
constexpr auto kBlackWhiteModeTable = internal::plain_table(internal::kBlackWhiteModeWords);
constexpr auto kPresetPatternTable = internal::plain_table(internal::kPresetPatternWords);
constexpr auto kTileFlipModeTable = internal::plain_table(internal::kTileFlipModeWords);
constexpr auto kRectAlignmentTable = internal::plain_table(internal::kRectAlignmentWords);
constexpr auto kBlipCompressionTable = internal::plain_table(internal::kBlipCompressionWords);
constexpr auto kBlendModeTable = internal::plain_table(internal::kBlendModeWords);
constexpr auto kPresetLineDashTable = internal::plain_table(internal::kPresetLineDashWords);
constexpr auto kCompoundLineTable = internal::plain_table(internal::kCompoundLineWords);
constexpr auto kLineEndTypeTable = internal::plain_table(internal::kLineEndTypeWords);
constexpr auto kPenAlignmentTable = internal::plain_table(internal::kPenAlignmentWords);
constexpr auto kLineCapTable = internal::plain_table(internal::kLineCapWords);
constexpr auto kPresetShadowTypeTable = internal::plain_table(internal::kPresetShadowTypeWords);
constexpr auto kLightRigTypeTable = internal::plain_table(internal::kLightRigTypeWords);
constexpr auto kLightRigDirectionTable = internal::plain_table(internal::kLightRigDirectionWords);
constexpr auto kBevelPresetTable = internal::plain_table(internal::kBevelPresetWords);
constexpr auto kPresetMaterialTable = internal::plain_table(internal::kPresetMaterialWords);
constexpr auto kCameraPresetTable = internal::plain_table(internal::kCameraPresetWords);
constexpr auto kTextShapeTypeTable = internal::plain_table(internal::kTextShapeTypeWords);
constexpr auto kTextTabAlignmentTable = internal::plain_table(internal::kTextTabAlignmentWords);
constexpr auto kEditAsTable = internal::plain_table(internal::kEditAsWords);

// The 140 keywords, then the alternative spellings of the format.
constexpr std::array<internal::KeywordEntry, 190> preset_color_entries() {
  std::array<internal::KeywordEntry, 190> e{};
  for (std::size_t i = 0; i < 140; ++i) e[i] = {internal::kPresetColorWords[i], static_cast<std::uint16_t>(i)};
  constexpr internal::KeywordEntry kAliases[] = {
      {"darkBlue", 21},  // dkBlue
      {"darkCyan", 22},  // dkCyan
      {"darkGoldenrod", 23},  // dkGoldenrod
      {"darkGray", 24},  // dkGray
      {"darkGreen", 25},  // dkGreen
      {"darkKhaki", 26},  // dkKhaki
      {"darkMagenta", 27},  // dkMagenta
      {"darkOliveGreen", 28},  // dkOliveGreen
      {"darkOrange", 29},  // dkOrange
      {"darkOrchid", 30},  // dkOrchid
      {"darkRed", 31},  // dkRed
      {"darkSalmon", 32},  // dkSalmon
      {"darkSeaGreen", 33},  // dkSeaGreen
      {"darkSlateBlue", 34},  // dkSlateBlue
      {"darkSlateGray", 35},  // dkSlateGray
      {"darkTurquoise", 36},  // dkTurquoise
      {"darkViolet", 37},  // dkViolet
      {"lightBlue", 63},  // ltBlue
      {"lightCoral", 64},  // ltCoral
      {"lightCyan", 65},  // ltCyan
      {"lightGoldenrodYellow", 66},  // ltGoldenrodYellow
      {"lightGray", 67},  // ltGray
      {"lightGreen", 68},  // ltGreen
      {"lightPink", 69},  // ltPink
      {"lightSalmon", 70},  // ltSalmon
      {"lightSeaGreen", 71},  // ltSeaGreen
      {"lightSkyBlue", 72},  // ltSkyBlue
      {"lightSlateGray", 73},  // ltSlateGray
      {"lightSteelBlue", 74},  // ltSteelBlue
      {"lightYellow", 75},  // ltYellow
      {"mediumAquamarine", 81},  // medAquamarine
      {"mediumBlue", 82},  // medBlue
      {"mediumOrchid", 83},  // medOrchid
      {"mediumPurple", 84},  // medPurple
      {"mediumSeaGreen", 85},  // medSeaGreen
      {"mediumSlateBlue", 86},  // medSlateBlue
      {"mediumSpringGreen", 87},  // medSpringGreen
      {"mediumTurquoise", 88},  // medTurquoise
      {"mediumVioletRed", 89},  // medVioletRed
      {"dkGrey", 24},  // dkGray
      {"dkSlateGrey", 35},  // dkSlateGray
      {"darkGrey", 24},  // dkGray
      {"darkSlateGrey", 35},  // dkSlateGray
      {"dimGrey", 40},  // dimGray
      {"grey", 50},  // gray
      {"ltGrey", 67},  // ltGray
      {"ltSlateGrey", 73},  // ltSlateGray
      {"lightGrey", 67},  // ltGray
      {"lightSlateGrey", 73},  // ltSlateGray
      {"slateGrey", 125},  // slateGray
  };
  for (std::size_t i = 0; i < std::size(kAliases); ++i) e[140 + i] = kAliases[i];
  return e;
}
constexpr internal::KeywordTable kPresetColorSpellings(preset_color_entries());

template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& words, E member) {
  const auto i = static_cast<std::size_t>(member);
  ZUV_ASSERT(i < N, "keyword name table: no keyword for this member");
  return words[i];
}

}  // namespace

PresetColor parse_preset_color(std::string_view text) { return match_keyword(kPresetColorSpellings, text, PresetColor::Black); }
SchemeColor parse_scheme_color(std::string_view text) { return match_keyword(kSchemeColorTable, text, SchemeColor::NoValue); }
SystemColor parse_system_color(std::string_view text) { return match_keyword(kSystemColorTable, text, SystemColor::Window); }
BlackWhiteMode parse_black_white_mode(std::string_view text) { return match_keyword(kBlackWhiteModeTable, text, BlackWhiteMode::Clr); }
PresetPattern parse_preset_pattern(std::string_view text) { return match_keyword(kPresetPatternTable, text, PresetPattern::NoValue); }
TileFlipMode parse_tile_flip_mode(std::string_view text) { return match_keyword(kTileFlipModeTable, text, TileFlipMode::None); }
RectAlignment parse_rect_alignment(std::string_view text) { return match_keyword(kRectAlignmentTable, text, RectAlignment::Ctr); }
BlipCompression parse_blip_compression(std::string_view text) { return match_keyword(kBlipCompressionTable, text, BlipCompression::None); }
BlendMode parse_blend_mode(std::string_view text) { return match_keyword(kBlendModeTable, text, BlendMode::Over); }
PresetLineDash parse_preset_dash(std::string_view text) { return match_keyword(kPresetLineDashTable, text, PresetLineDash::Solid); }
CompoundLine parse_compound_line(std::string_view text) { return match_keyword(kCompoundLineTable, text, CompoundLine::Sng); }
LineEndType parse_line_end_type(std::string_view text) { return match_keyword(kLineEndTypeTable, text, LineEndType::NoValue); }
PenAlignment parse_pen_alignment(std::string_view text) { return match_keyword(kPenAlignmentTable, text, PenAlignment::NoValue); }
LineCap parse_line_cap(std::string_view text) { return match_keyword(kLineCapTable, text, LineCap::Flat); }
PresetShadowType parse_preset_shadow(std::string_view text) { return match_keyword(kPresetShadowTypeTable, text, PresetShadowType::NoValue); }
LightRigType parse_light_rig_type(std::string_view text) { return match_keyword(kLightRigTypeTable, text, LightRigType::ThreePt); }
LightRigDirection parse_light_rig_direction(std::string_view text) { return match_keyword(kLightRigDirectionTable, text, LightRigDirection::T); }
BevelPreset parse_bevel_type(std::string_view text) { return match_keyword(kBevelPresetTable, text, BevelPreset::Circle); }
PresetMaterial parse_preset_material(std::string_view text) { return match_keyword(kPresetMaterialTable, text, PresetMaterial::WarmMatte); }
CameraPreset parse_preset_camera(std::string_view text) { return match_keyword(kCameraPresetTable, text, CameraPreset::OrthographicFront); }
TextShapeType parse_text_shape_type(std::string_view text) { return match_keyword(kTextShapeTypeTable, text, TextShapeType::NoValue); }
TextTabAlignment parse_tab_alignment(std::string_view text) { return match_keyword(kTextTabAlignmentTable, text, TextTabAlignment::L); }
EditAs parse_edit_as(std::string_view text) { return match_keyword(kEditAsTable, text, EditAs::TwoCell); }

std::string_view preset_color_name(PresetColor color) { return name_of(internal::kPresetColorWords, color); }
std::string_view preset_pattern_name(PresetPattern pattern) { return name_of(internal::kPresetPatternWords, pattern); }
std::string_view preset_geometry_name(PresetShapeType shape) { return name_of(internal::kPresetShapeTypeWords, shape); }
std::string_view preset_camera_name(CameraPreset camera) { return name_of(internal::kCameraPresetWords, camera); }

}  // namespace model
