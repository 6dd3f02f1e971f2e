#include "model/name_tables.h"

#include "json/spec.h"

namespace model {

#define ZUV_NAME_TABLE(Enum, ...)                                  \
  const json::EnumSpec<Enum>& json_spec(json::Tag<Enum>) {         \
    static const json::EnumSpec<Enum> spec(#Enum, {__VA_ARGS__});  \
    return spec;                                                   \
  }

ZUV_NAME_TABLE(SlicerCrossFilter, "none", "showItemsWithDataAtTop", "showItemsWithNoData")
ZUV_NAME_TABLE(SlicerStylePreset, "light1", "light2", "light3", "light4", "light5", "light6", "dark1", "dark2", "dark3",
               "dark4", "dark5", "dark6", "other1", "other2")
ZUV_NAME_TABLE(SlicerSortOrder, "ascending", "descending", "dataSourceOrder")
ZUV_NAME_TABLE(SlicerPivotFieldArea, "row", "column", "filter")
ZUV_NAME_TABLE(SlicerSourceType, "table", "pivot")
ZUV_NAME_TABLE(SlicerCacheSortOrder, "Ascending", "Descending")
ZUV_NAME_TABLE(SlicerCacheCrossFilter, "None", "ShowItemsWithDataAtTop", "ShowItemsWithNoData")
ZUV_NAME_TABLE(ObjectFillType, "solid", "gradient", "pattern", "pictureAndTexture", "none")
ZUV_NAME_TABLE(GradientType, "linear", "radial")
ZUV_NAME_TABLE(AnchorCorner, "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom",
               "bottomRight")
ZUV_NAME_TABLE(FlipAxis, "horizontal", "vertical")
ZUV_NAME_TABLE(MoveTargetKind, "absolute", "delta")
ZUV_NAME_TABLE(HeaderFooterPosition, "leftHeader", "centerHeader", "rightHeader", "leftFooter", "centerFooter",
               "rightFooter")
ZUV_NAME_TABLE(WorkbookOperation, "addSheet", "deleteSheet", "renameSheet", "moveSheet", "hideSheet", "unhideSheet",
               "copySheet")
ZUV_NAME_TABLE(SchemaEnforcement, "none", "info", "warning", "strict")
ZUV_NAME_TABLE(PivotDataType, "string", "number", "date", "boolean", "empty", "error")
ZUV_NAME_TABLE(PivotFilterOperator, "equals", "notEquals", "contains", "notContains", "startsWith", "endsWith",
               "greaterThan", "greaterThanOrEqual", "lessThan", "lessThanOrEqual", "between", "notBetween", "isBlank",
               "isNotBlank", "aboveAverage", "belowAverage")
ZUV_NAME_TABLE(TopBottomBy, "items", "percent", "sum")
ZUV_NAME_TABLE(PivotSortOrder, "asc", "desc")
ZUV_NAME_TABLE(DateGroupingUnit, "year", "quarter", "month", "week", "day", "hour", "minute", "second")
ZUV_NAME_TABLE(AggregateFunction, "sum", "count", "counta", "countunique", "average", "min", "max", "product", "stdev",
               "stdevp", "var", "varp")
ZUV_NAME_TABLE(ShowValuesAsType, "noCalculation", "percentOfGrandTotal", "percentOfColumnTotal", "percentOfRowTotal",
               "percentOfParentRowTotal", "percentOfParentColumnTotal", "difference", "percentDifference",
               "runningTotal", "percentRunningTotal", "rankAscending", "rankDescending", "index")
ZUV_NAME_TABLE(RelativePosition, "previous", "next")
ZUV_NAME_TABLE(PivotTopBottomType, "top", "bottom")
ZUV_NAME_TABLE(PivotLayoutForm, "compact", "outline", "tabular")
ZUV_NAME_TABLE(PivotSubtotalLocation, "top", "bottom")
ZUV_NAME_TABLE(FilterType, "autoFilter", "tableFilter", "advancedFilter")
ZUV_NAME_TABLE(FilterOperator, "equals", "notEquals", "greaterThan", "greaterThanOrEqual", "lessThan", "lessThanOrEqual",
               "beginsWith", "endsWith", "contains", "notContains", "between", "notBetween", "isBlank", "isNotBlank",
               "aboveAverage", "belowAverage")
ZUV_NAME_TABLE(FilterLogic, "and", "or")
ZUV_NAME_TABLE(TopBottomDirection, "top", "bottom")
ZUV_NAME_TABLE(DynamicFilterRule, "aboveAverage", "belowAverage", "today", "yesterday", "tomorrow", "thisWeek",
               "lastWeek", "nextWeek", "thisMonth", "lastMonth", "nextMonth", "thisQuarter", "lastQuarter",
               "nextQuarter", "thisYear", "lastYear", "nextYear")
ZUV_NAME_TABLE(SortDirection, "asc", "desc")
ZUV_NAME_TABLE(SortBy, "value", "color", "icon")

#undef ZUV_NAME_TABLE

}  // namespace model

ZUV_JSON_CODEC(model::WorkbookOperation);
