#include "model/chart_keywords.h"

#include "base/fault.h"
#include "model/internal/keyword_words.h"

namespace model {

using internal::match_keyword;

namespace {

constexpr auto kRadarStyleTable = internal::plain_table(internal::kRadarStyleWords);
constexpr auto kCrossesTable = internal::plain_table(internal::kCrossesWords);
constexpr auto kBuiltInUnitTable = internal::plain_table(internal::kBuiltInUnitWords);
constexpr auto kMarkerSymbolTable = internal::plain_table(internal::kMarkerSymbolWords);
constexpr auto kAxisOrientationTable = internal::plain_table(internal::kAxisOrientationWords);
constexpr auto kErrorBarTypeTable = internal::plain_table(internal::kErrorBarTypeWords);
constexpr auto kScatterStyleTable = internal::plain_table(internal::kScatterStyleWords);
constexpr auto kTrendlineTypeTable = internal::plain_table(internal::kTrendlineTypeWords);
constexpr auto kErrorValueTypeTable = internal::plain_table(internal::kErrorValueTypeWords);
constexpr auto kLegendPositionTable = internal::plain_table(internal::kLegendPositionWords);
constexpr auto kDisplayBlanksAsTable = internal::plain_table(internal::kDisplayBlanksAsWords);
constexpr auto kPageOrientationTable = internal::plain_table(internal::kPageOrientationWords);
constexpr auto kDataLabelPositionTable = internal::plain_table(internal::kDataLabelPositionWords);
constexpr auto kTickLabelPositionTable = internal::plain_table(internal::kTickLabelPositionWords);
constexpr auto kBarShapeTable = internal::plain_table(internal::kBarShapeWords);
constexpr auto kChartGroupingTable = internal::plain_table(internal::kChartGroupingWords);
constexpr auto kTickMarkTable = internal::plain_table(internal::kTickMarkWords);
constexpr auto kTimeUnitTable = internal::plain_table(internal::kTimeUnitWords);
constexpr auto kOfPieTypeTable = internal::plain_table(internal::kOfPieTypeWords);
constexpr auto kSplitTypeTable = internal::plain_table(internal::kSplitTypeWords);

}  // namespace

RadarStyle parse_radar_style(std::string_view text) { return match_keyword(kRadarStyleTable, text, RadarStyle::Standard); }
Crosses parse_crosses(std::string_view text) { return match_keyword(kCrossesTable, text, Crosses::AutoZero); }
BuiltInUnit parse_display_unit(std::string_view text) { return match_keyword(kBuiltInUnitTable, text, BuiltInUnit::Thousands); }
MarkerSymbol parse_marker_symbol(std::string_view text) { return match_keyword(kMarkerSymbolTable, text, MarkerSymbol::Auto); }
AxisOrientation parse_axis_orientation(std::string_view text) { return match_keyword(kAxisOrientationTable, text, AxisOrientation::MinMax); }
ErrorBarType parse_err_bar_type(std::string_view text) { return match_keyword(kErrorBarTypeTable, text, ErrorBarType::Both); }
ScatterStyle parse_scatter_style(std::string_view text) { return match_keyword(kScatterStyleTable, text, ScatterStyle::Marker); }
TrendlineType parse_trendline_type(std::string_view text) { return match_keyword(kTrendlineTypeTable, text, TrendlineType::Linear); }
ErrorValueType parse_err_val_type(std::string_view text) { return match_keyword(kErrorValueTypeTable, text, ErrorValueType::FixedVal); }
LegendPosition parse_legend_position(std::string_view text) { return match_keyword(kLegendPositionTable, text, LegendPosition::R); }
DisplayBlanksAs parse_display_blanks_as(std::string_view text) { return match_keyword(kDisplayBlanksAsTable, text, DisplayBlanksAs::Zero); }
PageOrientation parse_page_orientation(std::string_view text) { return match_keyword(kPageOrientationTable, text, PageOrientation::Default); }
DataLabelPosition parse_data_label_position(std::string_view text) { return match_keyword(kDataLabelPositionTable, text, DataLabelPosition::BestFit); }
TickLabelPosition parse_tick_label_position(std::string_view text) { return match_keyword(kTickLabelPositionTable, text, TickLabelPosition::NextTo); }
BarShape parse_bar_shape(std::string_view text) { return match_keyword(kBarShapeTable, text, BarShape::Box); }
ChartGrouping parse_grouping(std::string_view text) { return match_keyword(kChartGroupingTable, text, ChartGrouping::Standard); }
TickMark parse_tick_mark(std::string_view text) { return match_keyword(kTickMarkTable, text, TickMark::Cross); }
TimeUnit parse_time_unit(std::string_view text) { return match_keyword(kTimeUnitTable, text, TimeUnit::Days); }
OfPieType parse_of_pie_type(std::string_view text) { return match_keyword(kOfPieTypeTable, text, OfPieType::Pie); }
SplitType parse_split_type(std::string_view text) { return match_keyword(kSplitTypeTable, text, SplitType::Auto); }

}  // namespace model
