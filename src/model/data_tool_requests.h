// Request records of the host's sort, copy and auto-fill methods.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "model/name_tables.h"

namespace model {

struct BridgeSortCriterion {
  std::uint32_t column = 0;
  SortDirection direction = SortDirection::Asc;
  SortBy sort_by = SortBy::Value;
  bool case_sensitive = false;
};

struct BridgeSortOptions {
  std::vector<BridgeSortCriterion> criteria;
  bool has_headers = false;
};

// What a copy takes from each source cell.
enum class CopyType : std::uint8_t { All, Formulas, Values, Formats };

struct BridgeFillRangeSpec {
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
};

// Direction and mode are kept as given; the fill reads them without regard to case.
struct BridgeAutoFillRequest {
  BridgeFillRangeSpec source_range;
  BridgeFillRangeSpec target_range;
  std::string direction;
  std::string mode;
  bool include_formulas = false;
  bool include_values = false;
  bool include_formats = false;
  double step_value = 1.0;
};

// The aggregate of subtotal rows; the order is the value carried to the engine.
enum class SubtotalFunction : std::uint8_t {
  Sum, Count, Average, Max, Min, Product, CountNums, StdDev, StdDevP, Var, VarP
};

struct SubtotalOptions {
  std::uint32_t group_by_column = 0;
  SubtotalFunction function = SubtotalFunction::Sum;
  std::vector<std::uint32_t> subtotal_columns;
  bool replace_existing = true;
  bool summary_below_data = true;
};

const json::RecordSpec<BridgeSortCriterion>& json_spec(json::Tag<BridgeSortCriterion>);
const json::RecordSpec<BridgeSortOptions>& json_spec(json::Tag<BridgeSortOptions>);
const json::EnumSpec<CopyType>& json_spec(json::Tag<CopyType>);
const json::RecordSpec<BridgeFillRangeSpec>& json_spec(json::Tag<BridgeFillRangeSpec>);
const json::RecordSpec<BridgeAutoFillRequest>& json_spec(json::Tag<BridgeAutoFillRequest>);
const json::EnumSpec<SubtotalFunction>& json_spec(json::Tag<SubtotalFunction>);
const json::RecordSpec<SubtotalOptions>& json_spec(json::Tag<SubtotalOptions>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::BridgeSortOptions);
ZUV_JSON_EXTERN_CODEC(model::CopyType);
ZUV_JSON_EXTERN_CODEC(model::BridgeAutoFillRequest);
ZUV_JSON_EXTERN_CODEC(model::SubtotalOptions);
