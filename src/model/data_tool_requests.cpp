#include "model/data_tool_requests.h"

#include "json/spec.h"

namespace model {

using json::field;

const json::RecordSpec<BridgeSortCriterion>& json_spec(json::Tag<BridgeSortCriterion>) {
  static const json::RecordSpec<BridgeSortCriterion> spec("BridgeSortCriterion", {
      field("column", &BridgeSortCriterion::column),
      field("direction", &BridgeSortCriterion::direction),
      field("sortBy", &BridgeSortCriterion::sort_by),
      field("caseSensitive", &BridgeSortCriterion::case_sensitive),
  });
  return spec;
}

const json::RecordSpec<BridgeSortOptions>& json_spec(json::Tag<BridgeSortOptions>) {
  static const json::RecordSpec<BridgeSortOptions> spec("BridgeSortOptions", {
      field("criteria", &BridgeSortOptions::criteria),
      field("hasHeaders", &BridgeSortOptions::has_headers),
  });
  return spec;
}

const json::EnumSpec<CopyType>& json_spec(json::Tag<CopyType>) {
  static const json::EnumSpec<CopyType> spec("CopyType", {"all", "formulas", "values", "formats"});
  return spec;
}

const json::RecordSpec<BridgeFillRangeSpec>& json_spec(json::Tag<BridgeFillRangeSpec>) {
  static const json::RecordSpec<BridgeFillRangeSpec> spec("BridgeFillRangeSpec", {
      field("startRow", &BridgeFillRangeSpec::start_row),
      field("startCol", &BridgeFillRangeSpec::start_col),
      field("endRow", &BridgeFillRangeSpec::end_row),
      field("endCol", &BridgeFillRangeSpec::end_col),
  });
  return spec;
}

const json::RecordSpec<BridgeAutoFillRequest>& json_spec(json::Tag<BridgeAutoFillRequest>) {
  static const json::RecordSpec<BridgeAutoFillRequest> spec("BridgeAutoFillRequest", {
      field("sourceRange", &BridgeAutoFillRequest::source_range),
      field("targetRange", &BridgeAutoFillRequest::target_range),
      field("direction", &BridgeAutoFillRequest::direction),
      field("mode", &BridgeAutoFillRequest::mode),
      field("includeFormulas", &BridgeAutoFillRequest::include_formulas),
      field("includeValues", &BridgeAutoFillRequest::include_values),
      field("includeFormats", &BridgeAutoFillRequest::include_formats),
      field("stepValue", &BridgeAutoFillRequest::step_value).defaults(1.0),
  });
  return spec;
}

const json::EnumSpec<SubtotalFunction>& json_spec(json::Tag<SubtotalFunction>) {
  static const json::EnumSpec<SubtotalFunction> spec(
      "SubtotalFunction",
      {"sum", "count", "average", "max", "min", "product", "countNums", "stdDev", "stdDevP", "var", "varP"});
  return spec;
}

const json::RecordSpec<SubtotalOptions>& json_spec(json::Tag<SubtotalOptions>) {
  static const json::RecordSpec<SubtotalOptions> spec("SubtotalOptions", {
      field("groupByColumn", &SubtotalOptions::group_by_column),
      field("subtotalColumns", &SubtotalOptions::subtotal_columns),
      field("function", &SubtotalOptions::function),
      field("replaceExisting", &SubtotalOptions::replace_existing).defaults(true),
      field("summaryBelowData", &SubtotalOptions::summary_below_data).defaults(true),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::BridgeSortOptions);
ZUV_JSON_CODEC(model::CopyType);
ZUV_JSON_CODEC(model::BridgeAutoFillRequest);
ZUV_JSON_CODEC(model::SubtotalOptions);
