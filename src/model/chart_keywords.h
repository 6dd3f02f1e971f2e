// Chart keywords (the "val" attribute of chart elements).
// One enumeration per vocabulary, members in the declared order (the
// writer's tables depend on it), and a parser per vocabulary: exact,
// case-sensitive bytes, no trimming; anything else gives the fallback.
#pragma once
#include <cstdint>
#include <string_view>

// Each list: X(member, "keyword"), in member order.
#define ZUV_KW_RADAR_STYLE(KW) \
  KW(Standard, "standard") \
  KW(Marker, "marker") \
  KW(Filled, "filled")

#define ZUV_KW_CROSSES(KW) \
  KW(AutoZero, "autoZero") \
  KW(Min, "min") \
  KW(Max, "max")

#define ZUV_KW_BUILT_IN_UNIT(KW) \
  KW(Hundreds, "hundreds") \
  KW(Thousands, "thousands") \
  KW(TenThousands, "tenThousands") \
  KW(HundredThousands, "hundredThousands") \
  KW(Millions, "millions") \
  KW(TenMillions, "tenMillions") \
  KW(HundredMillions, "hundredMillions") \
  KW(Billions, "billions") \
  KW(Trillions, "trillions")

#define ZUV_KW_MARKER_SYMBOL(KW) \
  KW(None, "none") \
  KW(Auto, "auto") \
  KW(Circle, "circle") \
  KW(Dash, "dash") \
  KW(Diamond, "diamond") \
  KW(Dot, "dot") \
  KW(Picture, "picture") \
  KW(Plus, "plus") \
  KW(Square, "square") \
  KW(Star, "star") \
  KW(Triangle, "triangle") \
  KW(X, "x")

#define ZUV_KW_AXIS_ORIENTATION(KW) \
  KW(MinMax, "minMax") \
  KW(MaxMin, "maxMin")

#define ZUV_KW_ERROR_BAR_TYPE(KW) \
  KW(Both, "both") \
  KW(Plus, "plus") \
  KW(Minus, "minus")

#define ZUV_KW_SCATTER_STYLE(KW) \
  KW(None, "none") \
  KW(Line, "line") \
  KW(LineMarker, "lineMarker") \
  KW(Marker, "marker") \
  KW(Smooth, "smooth") \
  KW(SmoothMarker, "smoothMarker")

#define ZUV_KW_TRENDLINE_TYPE(KW) \
  KW(Exp, "exp") \
  KW(Linear, "linear") \
  KW(Log, "log") \
  KW(MovingAvg, "movingAvg") \
  KW(Poly, "poly") \
  KW(Power, "power")

#define ZUV_KW_ERROR_VALUE_TYPE(KW) \
  KW(Cust, "cust") \
  KW(FixedVal, "fixedVal") \
  KW(Percentage, "percentage") \
  KW(StdDev, "stdDev") \
  KW(StdErr, "stdErr")

#define ZUV_KW_LEGEND_POSITION(KW) \
  KW(B, "b") \
  KW(T, "t") \
  KW(L, "l") \
  KW(R, "r") \
  KW(Tr, "tr")

#define ZUV_KW_DISPLAY_BLANKS_AS(KW) \
  KW(Gap, "gap") \
  KW(Span, "span") \
  KW(Zero, "zero")

#define ZUV_KW_PAGE_ORIENTATION(KW) \
  KW(Default, "default") \
  KW(Portrait, "portrait") \
  KW(Landscape, "landscape")

#define ZUV_KW_DATA_LABEL_POSITION(KW) \
  KW(BestFit, "bestFit") \
  KW(B, "b") \
  KW(Ctr, "ctr") \
  KW(InBase, "inBase") \
  KW(InEnd, "inEnd") \
  KW(L, "l") \
  KW(OutEnd, "outEnd") \
  KW(R, "r") \
  KW(T, "t")

#define ZUV_KW_TICK_LABEL_POSITION(KW) \
  KW(High, "high") \
  KW(Low, "low") \
  KW(NextTo, "nextTo") \
  KW(None, "none")

#define ZUV_KW_BAR_SHAPE(KW) \
  KW(Box, "box") \
  KW(Cone, "cone") \
  KW(ConeToMax, "coneToMax") \
  KW(Cylinder, "cylinder") \
  KW(Pyramid, "pyramid") \
  KW(PyramidToMax, "pyramidToMax")

#define ZUV_KW_CHART_GROUPING(KW) \
  KW(Standard, "standard") \
  KW(Clustered, "clustered") \
  KW(Stacked, "stacked") \
  KW(PercentStacked, "percentStacked")

#define ZUV_KW_TICK_MARK(KW) \
  KW(Cross, "cross") \
  KW(In, "in") \
  KW(None, "none") \
  KW(Out, "out")

#define ZUV_KW_TIME_UNIT(KW) \
  KW(Days, "days") \
  KW(Months, "months") \
  KW(Years, "years")

#define ZUV_KW_OF_PIE_TYPE(KW) \
  KW(Pie, "pie") \
  KW(Bar, "bar")

#define ZUV_KW_SPLIT_TYPE(KW) \
  KW(Auto, "auto") \
  KW(Cust, "cust") \
  KW(Percent, "percent") \
  KW(Pos, "pos") \
  KW(Val, "val")

namespace model {

#define ZUV_KW_MEMBER(id, text) id,

enum class RadarStyle : std::uint8_t { ZUV_KW_RADAR_STYLE(ZUV_KW_MEMBER) };
enum class Crosses : std::uint8_t { ZUV_KW_CROSSES(ZUV_KW_MEMBER) };
enum class BuiltInUnit : std::uint8_t { ZUV_KW_BUILT_IN_UNIT(ZUV_KW_MEMBER) };
enum class MarkerSymbol : std::uint8_t { ZUV_KW_MARKER_SYMBOL(ZUV_KW_MEMBER) };
enum class AxisOrientation : std::uint8_t { ZUV_KW_AXIS_ORIENTATION(ZUV_KW_MEMBER) };
enum class ErrorBarType : std::uint8_t { ZUV_KW_ERROR_BAR_TYPE(ZUV_KW_MEMBER) };
enum class ScatterStyle : std::uint8_t { ZUV_KW_SCATTER_STYLE(ZUV_KW_MEMBER) };
enum class TrendlineType : std::uint8_t { ZUV_KW_TRENDLINE_TYPE(ZUV_KW_MEMBER) };
enum class ErrorValueType : std::uint8_t { ZUV_KW_ERROR_VALUE_TYPE(ZUV_KW_MEMBER) };
enum class LegendPosition : std::uint8_t { ZUV_KW_LEGEND_POSITION(ZUV_KW_MEMBER) };
enum class DisplayBlanksAs : std::uint8_t { ZUV_KW_DISPLAY_BLANKS_AS(ZUV_KW_MEMBER) };
enum class PageOrientation : std::uint8_t { ZUV_KW_PAGE_ORIENTATION(ZUV_KW_MEMBER) };
enum class DataLabelPosition : std::uint8_t { ZUV_KW_DATA_LABEL_POSITION(ZUV_KW_MEMBER) };
enum class TickLabelPosition : std::uint8_t { ZUV_KW_TICK_LABEL_POSITION(ZUV_KW_MEMBER) };
enum class BarShape : std::uint8_t { ZUV_KW_BAR_SHAPE(ZUV_KW_MEMBER) };
enum class ChartGrouping : std::uint8_t { ZUV_KW_CHART_GROUPING(ZUV_KW_MEMBER) };
enum class TickMark : std::uint8_t { ZUV_KW_TICK_MARK(ZUV_KW_MEMBER) };
enum class TimeUnit : std::uint8_t { ZUV_KW_TIME_UNIT(ZUV_KW_MEMBER) };
enum class OfPieType : std::uint8_t { ZUV_KW_OF_PIE_TYPE(ZUV_KW_MEMBER) };
enum class SplitType : std::uint8_t { ZUV_KW_SPLIT_TYPE(ZUV_KW_MEMBER) };

#undef ZUV_KW_MEMBER

RadarStyle parse_radar_style(std::string_view text);  // else "standard"
Crosses parse_crosses(std::string_view text);  // else "autoZero"
BuiltInUnit parse_display_unit(std::string_view text);  // else "thousands"
MarkerSymbol parse_marker_symbol(std::string_view text);  // else "auto"
AxisOrientation parse_axis_orientation(std::string_view text);  // else "minMax"
ErrorBarType parse_err_bar_type(std::string_view text);  // else "both"
ScatterStyle parse_scatter_style(std::string_view text);  // else "marker"
TrendlineType parse_trendline_type(std::string_view text);  // else "linear"
ErrorValueType parse_err_val_type(std::string_view text);  // else "fixedVal"
LegendPosition parse_legend_position(std::string_view text);  // else "r"
DisplayBlanksAs parse_display_blanks_as(std::string_view text);  // else "zero"
PageOrientation parse_page_orientation(std::string_view text);  // else "default"
DataLabelPosition parse_data_label_position(std::string_view text);  // else "bestFit"
TickLabelPosition parse_tick_label_position(std::string_view text);  // else "nextTo"
BarShape parse_bar_shape(std::string_view text);  // else "box"
ChartGrouping parse_grouping(std::string_view text);  // else "standard"
TickMark parse_tick_mark(std::string_view text);  // else "cross"
TimeUnit parse_time_unit(std::string_view text);  // else "days"
OfPieType parse_of_pie_type(std::string_view text);  // else "pie"
SplitType parse_split_type(std::string_view text);  // else "auto"

}  // namespace model
