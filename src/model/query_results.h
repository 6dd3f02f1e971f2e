// Small records that the query methods return: where a cell is, a search hit,
// a data binding, the workbook's protection switches, the cells of a range.
// Absent optional values are written as null unless the record leaves the
// key out (the range-cell extras).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/position_records.h"
#include "model/schema_records.h"
#include "values/cell_value.h"
#include "values/cell_value_json.h"

namespace model {

struct CellLocation {
  std::string sheet_id;
  std::string sheet_name;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

struct FindMatch {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string address;  // "C5" for row 4, column 2
  std::string value;    // the text of the matching cell

  static FindMatch at(std::uint32_t row, std::uint32_t col, std::string value);
};

struct WorkbookProtectionOptions {
  bool structure = false;
};

struct RangeCellEntry {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string cell_id;
  values::CellValue value;
  std::optional<std::string> formula;
  std::optional<std::string> formatted;
  std::optional<json::Value> format;
  std::optional<std::string> hyperlink_url;
};

struct RangeQueryResult {
  std::vector<RangeCellEntry> cells;
  std::vector<SheetRangeRaw> merges;
};

// Whole results: one record, an optional record (null when absent), a list
// (of records, or of optional cell locations).
template <class T>
std::string query_result_json(const T& record);
template <class T>
std::string query_result_json(const std::optional<T>& record);
template <class T>
std::string query_result_json(const std::vector<T>& records);

const json::RecordSpec<CellLocation>& json_spec(json::Tag<CellLocation>);
const json::RecordSpec<FindMatch>& json_spec(json::Tag<FindMatch>);
const json::RecordSpec<WorkbookProtectionOptions>& json_spec(json::Tag<WorkbookProtectionOptions>);
const json::RecordSpec<RangeCellEntry>& json_spec(json::Tag<RangeCellEntry>);
const json::RecordSpec<RangeQueryResult>& json_spec(json::Tag<RangeQueryResult>);

}  // namespace model
ZUV_JSON_EXTERN_CODEC(model::WorkbookProtectionOptions);
