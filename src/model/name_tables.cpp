#include "model/name_tables.h"

#include "json/spec.h"

namespace model {

#define ZUV_NAME_TABLE(Enum, ...)                                  \
  const json::EnumSpec<Enum>& json_spec(json::Tag<Enum>) {         \
    static const json::EnumSpec<Enum> spec(#Enum, {__VA_ARGS__});  \
    return spec;                                                   \
  }

ZUV_NAME_TABLE(SlicerCrossFilter, "none", "showItemsWithDataAtTop", "showItemsWithNoData")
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

#undef ZUV_NAME_TABLE

}  // namespace model

ZUV_JSON_CODEC(model::WorkbookOperation);
