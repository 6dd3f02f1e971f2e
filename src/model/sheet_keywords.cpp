#include "model/sheet_keywords.h"

#include "base/fault.h"
#include "model/internal/keyword_words.h"

namespace model {

using internal::match_keyword;

namespace {

constexpr auto kIconSetTypeTable = internal::plain_table(internal::kIconSetTypeWords);
constexpr auto kTableStyleElementTypeTable = internal::plain_table(internal::kTableStyleElementTypeWords);
constexpr auto kDynamicFilterTypeTable = internal::plain_table(internal::kDynamicFilterTypeWords);
constexpr auto kBorderStyleTable = internal::plain_table(internal::kBorderStyleWords);
constexpr auto kPatternTypeTable = internal::plain_table(internal::kPatternTypeWords);
constexpr auto kUnderlineStyleTable = internal::plain_table(internal::kUnderlineStyleWords);
constexpr auto kVerticalAlignRunTable = internal::plain_table(internal::kVerticalAlignRunWords);
constexpr auto kFontSchemeTable = internal::plain_table(internal::kFontSchemeWords);
constexpr auto kSheetViewTypeTable = internal::plain_table(internal::kSheetViewTypeWords);
constexpr auto kPanePositionTable = internal::plain_table(internal::kPanePositionWords);
constexpr auto kPaneStateTable = internal::plain_table(internal::kPaneStateWords);

}  // namespace

IconSetType parse_icon_set_type(std::string_view text) { return match_keyword(kIconSetTypeTable, text, IconSetType::ThreeTrafficLights1); }
TableStyleElementType parse_table_style_type(std::string_view text) { return match_keyword(kTableStyleElementTypeTable, text, TableStyleElementType::NoValue); }
DynamicFilterType parse_dynamic_filter_type(std::string_view text) { return match_keyword(kDynamicFilterTypeTable, text, DynamicFilterType::Null); }
BorderStyle parse_border_style(std::string_view text) { return match_keyword(kBorderStyleTable, text, BorderStyle::None); }
PatternType parse_pattern_type(std::string_view text) { return match_keyword(kPatternTypeTable, text, PatternType::None); }
UnderlineStyle parse_underline(std::string_view text) { return match_keyword(kUnderlineStyleTable, text, UnderlineStyle::Single); }
VerticalAlignRun parse_vertical_align_run(std::string_view text) { return match_keyword(kVerticalAlignRunTable, text, VerticalAlignRun::Baseline); }
FontScheme parse_font_scheme(std::string_view text) { return match_keyword(kFontSchemeTable, text, FontScheme::None); }
SheetViewType parse_sheet_view_type(std::string_view text) { return match_keyword(kSheetViewTypeTable, text, SheetViewType::Normal); }
PanePosition parse_pane_position(std::string_view text) { return match_keyword(kPanePositionTable, text, PanePosition::TopLeft); }
PaneState parse_pane_state(std::string_view text) { return match_keyword(kPaneStateTable, text, PaneState::Split); }

}  // namespace model
