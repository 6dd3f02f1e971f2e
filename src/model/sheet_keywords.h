// Workbook, worksheet and cell-format keywords.
// One enumeration per vocabulary, members in the declared order (the
// writer's tables depend on it), and a parser per vocabulary: exact,
// case-sensitive bytes, no trimming; anything else gives the fallback.
#pragma once
#include <cstdint>
#include <string_view>

// Each list: X(member, "keyword"), in member order.
#define ZUV_KW_ICON_SET_TYPE(KW) \
  KW(ThreeTrafficLights1, "3TrafficLights1") \
  KW(ThreeArrows, "3Arrows") \
  KW(ThreeArrowsGray, "3ArrowsGray") \
  KW(ThreeFlags, "3Flags") \
  KW(ThreeTrafficLights2, "3TrafficLights2") \
  KW(ThreeSigns, "3Signs") \
  KW(ThreeSymbols, "3Symbols") \
  KW(ThreeSymbols2, "3Symbols2") \
  KW(FourArrows, "4Arrows") \
  KW(FourArrowsGray, "4ArrowsGray") \
  KW(FourRedToBlack, "4RedToBlack") \
  KW(FourRating, "4Rating") \
  KW(FourTrafficLights, "4TrafficLights") \
  KW(FiveArrows, "5Arrows") \
  KW(FiveArrowsGray, "5ArrowsGray") \
  KW(FiveRating, "5Rating") \
  KW(FiveQuarters, "5Quarters") \
  KW(ThreeStars, "3Stars") \
  KW(ThreeTriangles, "3Triangles") \
  KW(FiveBoxes, "5Boxes") \
  KW(NoIcons, "NoIcons")

#define ZUV_KW_TABLE_STYLE_ELEMENT_TYPE(KW) \
  KW(WholeTable, "wholeTable") \
  KW(HeaderRow, "headerRow") \
  KW(TotalRow, "totalRow") \
  KW(FirstColumn, "firstColumn") \
  KW(LastColumn, "lastColumn") \
  KW(FirstRowStripe, "firstRowStripe") \
  KW(SecondRowStripe, "secondRowStripe") \
  KW(FirstColumnStripe, "firstColumnStripe") \
  KW(SecondColumnStripe, "secondColumnStripe") \
  KW(FirstHeaderCell, "firstHeaderCell") \
  KW(LastHeaderCell, "lastHeaderCell") \
  KW(FirstTotalCell, "firstTotalCell") \
  KW(LastTotalCell, "lastTotalCell") \
  KW(FirstSubtotalColumn, "firstSubtotalColumn") \
  KW(SecondSubtotalColumn, "secondSubtotalColumn") \
  KW(ThirdSubtotalColumn, "thirdSubtotalColumn") \
  KW(FirstSubtotalRow, "firstSubtotalRow") \
  KW(SecondSubtotalRow, "secondSubtotalRow") \
  KW(ThirdSubtotalRow, "thirdSubtotalRow") \
  KW(BlankRow, "blankRow") \
  KW(FirstColumnSubheading, "firstColumnSubheading") \
  KW(SecondColumnSubheading, "secondColumnSubheading") \
  KW(ThirdColumnSubheading, "thirdColumnSubheading") \
  KW(FirstRowSubheading, "firstRowSubheading") \
  KW(SecondRowSubheading, "secondRowSubheading") \
  KW(ThirdRowSubheading, "thirdRowSubheading") \
  KW(PageFieldLabels, "pageFieldLabels") \
  KW(PageFieldValues, "pageFieldValues")

#define ZUV_KW_DYNAMIC_FILTER_TYPE(KW) \
  KW(Null, "null") \
  KW(AboveAverage, "aboveAverage") \
  KW(BelowAverage, "belowAverage") \
  KW(Tomorrow, "tomorrow") \
  KW(Today, "today") \
  KW(Yesterday, "yesterday") \
  KW(NextWeek, "nextWeek") \
  KW(ThisWeek, "thisWeek") \
  KW(LastWeek, "lastWeek") \
  KW(NextMonth, "nextMonth") \
  KW(ThisMonth, "thisMonth") \
  KW(LastMonth, "lastMonth") \
  KW(NextQuarter, "nextQuarter") \
  KW(ThisQuarter, "thisQuarter") \
  KW(LastQuarter, "lastQuarter") \
  KW(NextYear, "nextYear") \
  KW(ThisYear, "thisYear") \
  KW(LastYear, "lastYear") \
  KW(YearToDate, "yearToDate") \
  KW(Q1, "Q1") \
  KW(Q2, "Q2") \
  KW(Q3, "Q3") \
  KW(Q4, "Q4") \
  KW(M1, "M1") \
  KW(M2, "M2") \
  KW(M3, "M3") \
  KW(M4, "M4") \
  KW(M5, "M5") \
  KW(M6, "M6") \
  KW(M7, "M7") \
  KW(M8, "M8") \
  KW(M9, "M9") \
  KW(M10, "M10") \
  KW(M11, "M11") \
  KW(M12, "M12")

#define ZUV_KW_BORDER_STYLE(KW) \
  KW(None, "none") \
  KW(Thin, "thin") \
  KW(Medium, "medium") \
  KW(Dashed, "dashed") \
  KW(Dotted, "dotted") \
  KW(Thick, "thick") \
  KW(Double, "double") \
  KW(Hair, "hair") \
  KW(MediumDashed, "mediumDashed") \
  KW(DashDot, "dashDot") \
  KW(MediumDashDot, "mediumDashDot") \
  KW(DashDotDot, "dashDotDot") \
  KW(MediumDashDotDot, "mediumDashDotDot") \
  KW(SlantDashDot, "slantDashDot")

#define ZUV_KW_PATTERN_TYPE(KW) \
  KW(None, "none") \
  KW(Solid, "solid") \
  KW(MediumGray, "mediumGray") \
  KW(DarkGray, "darkGray") \
  KW(LightGray, "lightGray") \
  KW(DarkHorizontal, "darkHorizontal") \
  KW(DarkVertical, "darkVertical") \
  KW(DarkDown, "darkDown") \
  KW(DarkUp, "darkUp") \
  KW(DarkGrid, "darkGrid") \
  KW(DarkTrellis, "darkTrellis") \
  KW(LightHorizontal, "lightHorizontal") \
  KW(LightVertical, "lightVertical") \
  KW(LightDown, "lightDown") \
  KW(LightUp, "lightUp") \
  KW(LightGrid, "lightGrid") \
  KW(LightTrellis, "lightTrellis") \
  KW(Gray125, "gray125") \
  KW(Gray0625, "gray0625")

#define ZUV_KW_UNDERLINE_STYLE(KW) \
  KW(None, "none") \
  KW(Single, "single") \
  KW(Double, "double") \
  KW(SingleAccounting, "singleAccounting") \
  KW(DoubleAccounting, "doubleAccounting")

#define ZUV_KW_VERTICAL_ALIGN_RUN(KW) \
  KW(Baseline, "baseline") \
  KW(Superscript, "superscript") \
  KW(Subscript, "subscript")

#define ZUV_KW_FONT_SCHEME(KW) \
  KW(None, "none") \
  KW(Major, "major") \
  KW(Minor, "minor")

#define ZUV_KW_SHEET_VIEW_TYPE(KW) \
  KW(Normal, "normal") \
  KW(PageBreakPreview, "pageBreakPreview") \
  KW(PageLayout, "pageLayout")

#define ZUV_KW_PANE_POSITION(KW) \
  KW(BottomLeft, "bottomLeft") \
  KW(BottomRight, "bottomRight") \
  KW(TopLeft, "topLeft") \
  KW(TopRight, "topRight")

#define ZUV_KW_PANE_STATE(KW) \
  KW(Frozen, "frozen") \
  KW(FrozenSplit, "frozenSplit") \
  KW(Split, "split")

namespace model {

#define ZUV_KW_MEMBER(id, text) id,

// Protection and file-sharing hashes; None has no keyword.
enum class HashAlgorithm : std::uint8_t { None, Md2, Md4, Md5, Sha1, Sha256, Sha384, Sha512, Ripemd128, Ripemd160, Whirlpool };

enum class IconSetType : std::uint8_t { ZUV_KW_ICON_SET_TYPE(ZUV_KW_MEMBER) };
enum class TableStyleElementType : std::uint8_t { ZUV_KW_TABLE_STYLE_ELEMENT_TYPE(ZUV_KW_MEMBER) NoValue };  // NoValue: absent
enum class DynamicFilterType : std::uint8_t { ZUV_KW_DYNAMIC_FILTER_TYPE(ZUV_KW_MEMBER) };
enum class BorderStyle : std::uint8_t { ZUV_KW_BORDER_STYLE(ZUV_KW_MEMBER) };
enum class PatternType : std::uint8_t { ZUV_KW_PATTERN_TYPE(ZUV_KW_MEMBER) };
enum class UnderlineStyle : std::uint8_t { ZUV_KW_UNDERLINE_STYLE(ZUV_KW_MEMBER) };
enum class VerticalAlignRun : std::uint8_t { ZUV_KW_VERTICAL_ALIGN_RUN(ZUV_KW_MEMBER) };
enum class FontScheme : std::uint8_t { ZUV_KW_FONT_SCHEME(ZUV_KW_MEMBER) };
enum class SheetViewType : std::uint8_t { ZUV_KW_SHEET_VIEW_TYPE(ZUV_KW_MEMBER) };
enum class PanePosition : std::uint8_t { ZUV_KW_PANE_POSITION(ZUV_KW_MEMBER) };
enum class PaneState : std::uint8_t { ZUV_KW_PANE_STATE(ZUV_KW_MEMBER) };

#undef ZUV_KW_MEMBER

// "SHA-256" and "SHA256" alike; "Whirlpool" and "WHIRLPOOL"; else None.
HashAlgorithm parse_hash_algorithm(std::string_view text);
IconSetType parse_icon_set_type(std::string_view text);  // else "3TrafficLights1"
TableStyleElementType parse_table_style_type(std::string_view text);  // else NoValue
DynamicFilterType parse_dynamic_filter_type(std::string_view text);  // else "null"
BorderStyle parse_border_style(std::string_view text);  // else "none"
PatternType parse_pattern_type(std::string_view text);  // else "none"
UnderlineStyle parse_underline(std::string_view text);  // else "single"
VerticalAlignRun parse_vertical_align_run(std::string_view text);  // else "baseline"
FontScheme parse_font_scheme(std::string_view text);  // else "none"
SheetViewType parse_sheet_view_type(std::string_view text);  // else "normal"
PanePosition parse_pane_position(std::string_view text);  // else "topLeft"
PaneState parse_pane_state(std::string_view text);  // else "split"

}  // namespace model
