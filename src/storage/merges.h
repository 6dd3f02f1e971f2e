// Merged ranges as a sheet's "merges" map stores them (JSON text written by
// import, nested maps written by merging), their readers, the engine's
// per-sheet merge cache, and the writers that store and remove merges with
// the values they set aside in "mergeBackups". The one reader and the one
// writer of both maps.
//
//   for (const auto& m : storage::read_sheet_merges(engine.storage, sheet)) ...  // stored positions
//   storage::refresh_sheet_merge_cache(engine, sheet);  // after cells or merges moved
//   auto ids = storage::merge_cells(engine, txn, sheet, rect, touched);  // inside a "user" transaction
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/workbook_document.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "storage/cell_batch.h"
#include "storage/sheet_dimensions.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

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
// One "merges" entry in either form; none when it reads in neither.
std::optional<StoredMerge> read_stored_merge(const crdt::Out& value);

struct MergeIds {
  std::string top_left_id;
  std::string bottom_right_id;
};
// {"topLeftId": ..., "bottomRightId": ...}
json::Value merge_ids_json(const MergeIds& ids);

struct MergedRange {
  MergeIds merge;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  // 0 for a range whose end lies before its start.
  std::uint32_t row_span = 0, col_span = 0;
};

std::optional<crdt::MapRef> get_sheet_merges_map(const crdt::MapRef& sheets, base::SheetId sheet);

// Every readable merge of the sheet with its stored positions, ascending by
// "ord" (none last), map order kept among equals. Stored positions go stale
// when rows or columns move; the merge cache and `merges_in_range` do not.
std::vector<MergedRange> read_sheet_merges(const document::WorkbookStorage& storage, base::SheetId sheet);

// One entry with the positions its corner cells stand at now, found through
// the sheet's grid index; none when it does not read or a corner is not
// bound (the stored positions are never used).
std::optional<MergedRange> decode_stored_merge(const base::GridIndex* grid, const crdt::Out& value);

// The merges whose current rectangle meets the given one, in map order.
std::vector<MergedRange> merges_in_range(const StorageEngine& engine, base::SheetId sheet, const CellRect& rect);

// Re-reads the sheet's merges into the cache at their current rectangles,
// in "ord" order; called after every change that moves cells or merges.
void refresh_sheet_merge_cache(StorageEngine& engine, base::SheetId sheet);
// Plain insertion; answers the list it replaced.
std::optional<std::vector<MergedRect>> merge_cache_insert(MergeCache& cache, base::SheetId sheet,
                                                          std::vector<MergedRect> list);

// The writers work inside the caller's open "user" transaction, with the
// observers muted; `touched` collects the cells whose stored value they
// changed, for the caller to bring the mirror in line afterwards.

// Stores one merge over `rect`: the corner cells get identities through the
// engine's one binder, the values of the other bound cells are set aside in
// "mergeBackups" and cleared (formulas and formats stay). None, with nothing
// written, for an inverted or one-cell rectangle or one that meets a stored
// merge. A rectangle past the sheet's rows or columns grows the sheet; the
// caller has checked the sheet and the largest-sheet bounds.
std::expected<std::optional<MergeIds>, values::ComputeError> merge_cells(StorageEngine& engine, crdt::Txn& txn,
                                                                         base::SheetId sheet, const CellRect& rect,
                                                                         std::vector<base::CellId>& touched);

// Removes the merges whose top-left cell lies in `rect` (and every entry that
// does not decode), putting the values they set aside back. Answers the
// removed merges that decoded, in map order.
std::vector<MergedRange> unmerge_cells(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                       const CellRect& rect, std::vector<base::CellId>& touched);
// Every merge of the sheet, the same way.
std::vector<MergedRange> unmerge_all(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                     std::vector<base::CellId>& touched);
// Only the entries that do not decode; answers how many.
std::uint32_t remove_undecodable_merges(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                        std::vector<base::CellId>& touched);

// The copy step of this store for a sheet copy, inside the copier's
// transaction: the target gets the source's merges and merge backups keyed
// and cornered by the copy's cells (`copied_cells`: source cell id text to
// the copy's; an entry naming a cell the table lacks is not carried). The
// target's merge cache is refreshed when its grid index is in place.
void copy_sheet_merges(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                       const CopiedCellIds& copied_cells);

}  // namespace storage
