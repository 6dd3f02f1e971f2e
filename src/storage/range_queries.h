// Range and region queries: the listed positions of a rectangle with their
// values, formulas, display texts, formats and hyperlinks plus the merges
// meeting it (one rectangle, or many named by sheet name), the same with
// identities for copying, and the contiguous data block around a cell.
//
//   auto text = storage::query_range(engine, sheet, {0, 0, 59, 29});  // {"cells":[...],"merges":[...]}
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "storage/filled_cells.h"
#include "storage/range_walk.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

std::expected<std::string, values::ComputeError> query_range(StorageEngine& engine, base::SheetId sheet,
                                                             const WalkRect& rect);
std::expected<std::string, values::ComputeError> get_range_with_identity(StorageEngine& engine, base::SheetId sheet,
                                                                         const WalkRect& rect);

struct BatchRangeRequest {
  std::string sheet_name;
  std::optional<std::uint32_t> start_row, start_col, end_row, end_col;
};
const json::RecordSpec<BatchRangeRequest>& json_spec(json::Tag<BatchRangeRequest>);
struct BatchRangeRequests {
  std::vector<BatchRangeRequest> items;
};
std::expected<BatchRangeRequests, json::Error> read_argument_record(std::type_identity<BatchRangeRequests>,
                                                                    json::Cursor& c);

// {"entries": [...]}: each request answered on its own, an unknown sheet name
// failing only its entry.
std::expected<std::string, values::ComputeError> query_ranges(StorageEngine& engine,
                                                              const BatchRangeRequests& requests);

// Bottom and right stop growing at these (0-based) indexes.
inline constexpr std::uint32_t kRegionMaxRow = 10000;
inline constexpr std::uint32_t kRegionMaxCol = 500;
WalkRect current_region(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
WalkRect current_region(const FilledCells& filled, std::uint32_t row, std::uint32_t col);
// {"startRow","startCol","endRow","endCol"}
std::string rect_json(const WalkRect& rect);
std::string current_region_json(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                std::uint32_t col);

}  // namespace storage
