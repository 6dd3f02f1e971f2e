// Fixed choices that host records name by a word: each a unit enumeration
// whose JSON form is its name (or a one-key object with a null value), in
// declaration order. The records that hold them use these, never their own.
#pragma once
#include <cstdint>

#include "json/spec_fwd.h"

namespace model {

enum class SlicerCrossFilter : std::uint8_t { None, ShowItemsWithDataAtTop, ShowItemsWithNoData };
enum class SlicerStylePreset : std::uint8_t {
  Light1, Light2, Light3, Light4, Light5, Light6, Dark1, Dark2, Dark3, Dark4, Dark5, Dark6, Other1, Other2
};
enum class SlicerSortOrder : std::uint8_t { Ascending, Descending, DataSourceOrder };
enum class SlicerPivotFieldArea : std::uint8_t { Row, Column, Filter };
enum class SlicerSourceType : std::uint8_t { Table, Pivot };
// The imported caches spell their lists with a capital first letter.
enum class SlicerCacheSortOrder : std::uint8_t { Ascending, Descending };
enum class SlicerCacheCrossFilter : std::uint8_t { None, ShowItemsWithDataAtTop, ShowItemsWithNoData };
enum class ObjectFillType : std::uint8_t { Solid, Gradient, Pattern, PictureAndTexture, None };
enum class GradientType : std::uint8_t { Linear, Radial };
enum class AnchorCorner : std::uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class FlipAxis : std::uint8_t { Horizontal, Vertical };
// The "type" tag of a floating object's move target.
enum class MoveTargetKind : std::uint8_t { Absolute, Delta };
enum class HeaderFooterPosition : std::uint8_t {
  LeftHeader, CenterHeader, RightHeader, LeftFooter, CenterFooter, RightFooter
};
// Every one is a change of the sheet structure that workbook protection guards.
enum class WorkbookOperation : std::uint8_t {
  AddSheet, DeleteSheet, RenameSheet, MoveSheet, HideSheet, UnhideSheet, CopySheet
};
enum class SchemaEnforcement : std::uint8_t { None, Info, Warning, Strict };
enum class PivotDataType : std::uint8_t { String, Number, Date, Boolean, Empty, Error };
// Spelled apart from the column filter operators ("startsWith", not "beginsWith").
enum class PivotFilterOperator : std::uint8_t {
  Equals, NotEquals, Contains, NotContains, StartsWith, EndsWith, GreaterThan, GreaterThanOrEqual, LessThan,
  LessThanOrEqual, Between, NotBetween, IsBlank, IsNotBlank, AboveAverage, BelowAverage
};
enum class TopBottomBy : std::uint8_t { Items, Percent, Sum };
// The settings of a pivot table configuration.
enum class PivotSortOrder : std::uint8_t { Asc, Desc };
enum class DateGroupingUnit : std::uint8_t { Year, Quarter, Month, Week, Day, Hour, Minute, Second };
enum class AggregateFunction : std::uint8_t {
  Sum, Count, CountA, CountUnique, Average, Min, Max, Product, StdDev, StdDevP, Var, VarP
};
enum class ShowValuesAsType : std::uint8_t {
  NoCalculation, PercentOfGrandTotal, PercentOfColumnTotal, PercentOfRowTotal, PercentOfParentRowTotal,
  PercentOfParentColumnTotal, Difference, PercentDifference, RunningTotal, PercentRunningTotal, RankAscending,
  RankDescending, Index
};
enum class RelativePosition : std::uint8_t { Previous, Next };
enum class PivotTopBottomType : std::uint8_t { Top, Bottom };
enum class PivotLayoutForm : std::uint8_t { Compact, Outline, Tabular };
enum class PivotSubtotalLocation : std::uint8_t { Top, Bottom };
// A sheet's filters and their column criteria.
enum class FilterType : std::uint8_t { AutoFilter, TableFilter, AdvancedFilter };
enum class FilterOperator : std::uint8_t {
  Equals, NotEquals, GreaterThan, GreaterThanOrEqual, LessThan, LessThanOrEqual, BeginsWith, EndsWith, Contains,
  NotContains, Between, NotBetween, IsBlank, IsNotBlank, AboveAverage, BelowAverage
};
enum class FilterLogic : std::uint8_t { And, Or };
enum class TopBottomDirection : std::uint8_t { Top, Bottom };
enum class DynamicFilterRule : std::uint8_t {
  AboveAverage, BelowAverage, Today, Yesterday, Tomorrow, ThisWeek, LastWeek, NextWeek, ThisMonth, LastMonth,
  NextMonth, ThisQuarter, LastQuarter, NextQuarter, ThisYear, LastYear, NextYear
};
enum class SortDirection : std::uint8_t { Asc, Desc };
enum class SortBy : std::uint8_t { Value, Color, Icon };

const json::EnumSpec<SlicerCrossFilter>& json_spec(json::Tag<SlicerCrossFilter>);
const json::EnumSpec<SlicerStylePreset>& json_spec(json::Tag<SlicerStylePreset>);
const json::EnumSpec<SlicerSortOrder>& json_spec(json::Tag<SlicerSortOrder>);
const json::EnumSpec<SlicerPivotFieldArea>& json_spec(json::Tag<SlicerPivotFieldArea>);
const json::EnumSpec<SlicerSourceType>& json_spec(json::Tag<SlicerSourceType>);
const json::EnumSpec<SlicerCacheSortOrder>& json_spec(json::Tag<SlicerCacheSortOrder>);
const json::EnumSpec<SlicerCacheCrossFilter>& json_spec(json::Tag<SlicerCacheCrossFilter>);
const json::EnumSpec<ObjectFillType>& json_spec(json::Tag<ObjectFillType>);
const json::EnumSpec<GradientType>& json_spec(json::Tag<GradientType>);
const json::EnumSpec<AnchorCorner>& json_spec(json::Tag<AnchorCorner>);
const json::EnumSpec<FlipAxis>& json_spec(json::Tag<FlipAxis>);
const json::EnumSpec<MoveTargetKind>& json_spec(json::Tag<MoveTargetKind>);
const json::EnumSpec<HeaderFooterPosition>& json_spec(json::Tag<HeaderFooterPosition>);
const json::EnumSpec<WorkbookOperation>& json_spec(json::Tag<WorkbookOperation>);
const json::EnumSpec<SchemaEnforcement>& json_spec(json::Tag<SchemaEnforcement>);
const json::EnumSpec<PivotDataType>& json_spec(json::Tag<PivotDataType>);
const json::EnumSpec<PivotFilterOperator>& json_spec(json::Tag<PivotFilterOperator>);
const json::EnumSpec<TopBottomBy>& json_spec(json::Tag<TopBottomBy>);
const json::EnumSpec<PivotSortOrder>& json_spec(json::Tag<PivotSortOrder>);
const json::EnumSpec<DateGroupingUnit>& json_spec(json::Tag<DateGroupingUnit>);
const json::EnumSpec<AggregateFunction>& json_spec(json::Tag<AggregateFunction>);
const json::EnumSpec<ShowValuesAsType>& json_spec(json::Tag<ShowValuesAsType>);
const json::EnumSpec<RelativePosition>& json_spec(json::Tag<RelativePosition>);
const json::EnumSpec<PivotTopBottomType>& json_spec(json::Tag<PivotTopBottomType>);
const json::EnumSpec<PivotLayoutForm>& json_spec(json::Tag<PivotLayoutForm>);
const json::EnumSpec<PivotSubtotalLocation>& json_spec(json::Tag<PivotSubtotalLocation>);
const json::EnumSpec<FilterType>& json_spec(json::Tag<FilterType>);
const json::EnumSpec<FilterOperator>& json_spec(json::Tag<FilterOperator>);
const json::EnumSpec<FilterLogic>& json_spec(json::Tag<FilterLogic>);
const json::EnumSpec<TopBottomDirection>& json_spec(json::Tag<TopBottomDirection>);
const json::EnumSpec<DynamicFilterRule>& json_spec(json::Tag<DynamicFilterRule>);
const json::EnumSpec<SortDirection>& json_spec(json::Tag<SortDirection>);
const json::EnumSpec<SortBy>& json_spec(json::Tag<SortBy>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::WorkbookOperation);
