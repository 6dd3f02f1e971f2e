// Merged ranges as a sheet's "merges" map stores them (JSON text written by
// import, nested maps written by merging), read back with the positions they
// were stored with, and the engine's per-sheet merge cache.
//
//   for (const auto& m : storage::read_sheet_merges(engine.storage, sheet)) ...
//   storage::refresh_sheet_merge_cache(engine, sheet);  // after the map changed
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/workbook_document.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "storage/storage_engine.h"

namespace storage {

struct StoredMerge {
  std::string top_left_id;
  std::string bottom_right_id;
  std::optional<std::uint32_t> ord;
  std::uint32_t sr = 0, sc = 0, er = 0, ec = 0;
};
const json::RecordSpec<StoredMerge>& json_spec(json::Tag<StoredMerge>);
std::expected<StoredMerge, json::Error> parse_stored_merge(std::string_view text);
// The nested-map form; none when a bound is missing or not a number.
std::optional<StoredMerge> read_stored_merge_map(const crdt::MapRef& entry);

struct MergeIds {
  std::string top_left_id;
  std::string bottom_right_id;
};
struct MergedRange {
  MergeIds merge;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  // 0 for a range whose end lies before its start.
  std::uint32_t row_span = 0, col_span = 0;
};

// Every readable merge of the sheet with its stored positions, ascending by
// "ord" (none last), map order kept among equals.
std::vector<MergedRange> read_sheet_merges(const document::WorkbookStorage& storage, base::SheetId sheet);

// The merges whose current rectangle (where their corner cells are now, found
// through the sheet's grid index) meets the inclusive rectangle, in map
// order; merges whose corners are gone are left out.
std::vector<MergedRange> merges_in_range(const document::WorkbookStorage& storage, const base::GridIndex* grid,
                                         base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
                                         std::uint32_t end_row, std::uint32_t end_col);

// Re-reads the sheet's merges into the cache.
void refresh_sheet_merge_cache(StorageEngine& engine, base::SheetId sheet);

}  // namespace storage
