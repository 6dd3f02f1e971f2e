#include "model/query_results.h"

#include "base/col_letters.h"
#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

namespace {

// Query results write an absent value as null.
constexpr json::WriteProfile kQueryProfile{.absent_as_null = true};

}  // namespace

FindMatch FindMatch::at(std::uint32_t row, std::uint32_t col, std::string value) {
  std::string address;
  base::col_to_letter(address, col);
  address += std::to_string(static_cast<std::uint64_t>(row) + 1);
  return FindMatch{row, col, std::move(address), std::move(value)};
}

template <class T>
std::string query_result_json(const T& record) {
  return json::to_json(record, kQueryProfile);
}
template <class T>
std::string query_result_json(const std::optional<T>& record) {
  return record ? json::to_json(*record, kQueryProfile) : std::string("null");
}
template <class T>
std::string query_result_json(const std::vector<T>& records) {
  return json::to_json(records, kQueryProfile);
}

#define ZUV_QUERY_RESULT(T)                                               \
  template std::string query_result_json<T>(const T&);                    \
  template std::string query_result_json<T>(const std::optional<T>&);     \
  template std::string query_result_json<T>(const std::vector<T>&);
ZUV_QUERY_RESULT(CellLocation)
ZUV_QUERY_RESULT(FindMatch)
ZUV_QUERY_RESULT(DataBinding)
ZUV_QUERY_RESULT(WorkbookProtectionOptions)
ZUV_QUERY_RESULT(RangeQueryResult)
#undef ZUV_QUERY_RESULT
// Resolving many identities answers null for each one that is not placed.
template std::string query_result_json<std::optional<CellLocation>>(const std::vector<std::optional<CellLocation>>&);

const json::RecordSpec<CellLocation>& json_spec(json::Tag<CellLocation>) {
  static const json::RecordSpec<CellLocation> spec("CellLocation", {
                                                                       field("sheetId", &CellLocation::sheet_id),
                                                                       field("sheetName", &CellLocation::sheet_name),
                                                                       field("row", &CellLocation::row),
                                                                       field("col", &CellLocation::col),
                                                                   });
  return spec;
}

const json::RecordSpec<FindMatch>& json_spec(json::Tag<FindMatch>) {
  static const json::RecordSpec<FindMatch> spec("FindMatch", {
                                                                 field("row", &FindMatch::row),
                                                                 field("col", &FindMatch::col),
                                                                 field("address", &FindMatch::address),
                                                                 field("value", &FindMatch::value),
                                                             });
  return spec;
}

const json::RecordSpec<WorkbookProtectionOptions>& json_spec(json::Tag<WorkbookProtectionOptions>) {
  static const json::RecordSpec<WorkbookProtectionOptions> spec(
      "WorkbookProtectionOptions", {field("structure", &WorkbookProtectionOptions::structure).defaults(true)});
  return spec;
}

const json::RecordSpec<RangeCellEntry>& json_spec(json::Tag<RangeCellEntry>) {
  using E = RangeCellEntry;
  // The extras are left out when absent, unlike other query results.
  static const json::RecordSpec<E> spec("RangeCellEntry", {
                                                              field("row", &E::row),
                                                              field("col", &E::col),
                                                              field("cellId", &E::cell_id),
                                                              field("value", &E::value).codec(values::cell_value_codec()),
                                                              field("formula", &E::formula).write(WriteRule::OmitIfAbsent),
                                                              field("formatted", &E::formatted).write(WriteRule::OmitIfAbsent),
                                                              field("format", &E::format).write(WriteRule::OmitIfAbsent),
                                                              field("hyperlinkUrl", &E::hyperlink_url).write(WriteRule::OmitIfAbsent),
                                                          });
  return spec;
}

const json::RecordSpec<RangeQueryResult>& json_spec(json::Tag<RangeQueryResult>) {
  static const json::RecordSpec<RangeQueryResult> spec("RangeQueryResult", {
                                                                               field("cells", &RangeQueryResult::cells),
                                                                               field("merges", &RangeQueryResult::merges),
                                                                           });
  return spec;
}

}  // namespace model
ZUV_JSON_CODEC(model::WorkbookProtectionOptions);
