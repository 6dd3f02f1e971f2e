// Merging and unmerging as the host asks for it: each writing call is one
// "user" transaction (one undo step) over the merge store, after which the
// cells whose values were set aside or put back reach the mirror and their
// readers recalculate, the sheet's merge cache is refreshed and the change
// is reported.
//
//   auto r = storage::merge_range(engine, sheet, {1, 1, 3, 3});  // B2:D4
//   auto loss = storage::check_merge_data_loss(engine, sheet, {1, 1, 3, 3});
#pragma once
#include <cstdint>
#include <expected>
#include <utility>

#include "base/id.h"
#include "storage/merges.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// One "Set" change when a merge was stored, none otherwise.
std::expected<MutationResult, values::ComputeError> merge_range(StorageEngine& engine, base::SheetId sheet,
                                                                const CellRect& rect);
// One merge per row; "data" lists the corner records of the merged rows.
std::expected<MutationResult, values::ComputeError> merge_across(StorageEngine& engine, base::SheetId sheet,
                                                                 const CellRect& rect);
// Unmerges what starts inside, then merges the whole; "data" is the corner
// record, or null when nothing was stored.
std::expected<MutationResult, values::ComputeError> merge_and_center(StorageEngine& engine, base::SheetId sheet,
                                                                     const CellRect& rect);
// One "Removed" change per merge removed, with its rectangle.
std::expected<MutationResult, values::ComputeError> unmerge_range(StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect);
std::expected<MutationResult, values::ComputeError> clear_all_merges(StorageEngine& engine, base::SheetId sheet);
// "data" is the number of entries removed because they no longer decode.
std::expected<MutationResult, values::ComputeError> validate_and_clean_merges(StorageEngine& engine,
                                                                              base::SheetId sheet);

// Whether a merge is stored under the cell at (row, col).
bool is_merge_origin(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The cells other than the top-left whose stored values a merge would set
// aside: numbers, booleans and non-empty texts. (count > 0, count).
std::pair<bool, std::uint32_t> check_merge_data_loss(StorageEngine& engine, base::SheetId sheet,
                                                     const CellRect& rect);

}  // namespace storage
