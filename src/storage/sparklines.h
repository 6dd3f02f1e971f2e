// Editing a sheet's sparklines and sparkline groups: each edit one "user"
// transaction (one undo step) on the sheet's "sparklines" map, with no
// recalculation. A sheet the workbook lacks is refused; an id that names
// nothing changes nothing. Also the store's parts in a sheet copy and in
// row and column insertions and deletions.
#pragma once
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/sparkline_records.h"
#include "storage/sheet_copy_step.h"
#include "storage/sheet_metadata.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

using SparklineEdit = std::expected<void, values::ComputeError>;

// Stored under its id and indexed at its cell; its group's member list is
// left as it is. Host cells and data ranges past the largest sheet are
// refused; the sheet grows to reach the host cell.
SparklineEdit add_sparkline(StorageEngine& engine, base::SheetId sheet, const model::Sparkline& sparkline);
// Stored under "group:<id>"; each listed sparkline that exists names the group.
SparklineEdit add_sparkline_group(StorageEngine& engine, base::SheetId sheet, const model::SparklineGroup& group);
SparklineEdit update_sparkline(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                               const model::SparklineUpdate& update);
SparklineEdit delete_sparkline(StorageEngine& engine, base::SheetId sheet, std::string_view id);
// The listed sparklines go too when `delete_sparklines`, else they leave the group.
SparklineEdit delete_sparkline_group(StorageEngine& engine, base::SheetId sheet, std::string_view group_id,
                                     bool delete_sparklines);
// Every sparkline indexed inside the rectangle (corners in any order); where
// its data lies plays no part.
SparklineEdit clear_sparklines_in_range(StorageEngine& engine, base::SheetId sheet, std::uint32_t start_row,
                                        std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col);
// Every entry of the store; the store stays, empty.
SparklineEdit clear_sparklines_for_sheet(StorageEngine& engine, base::SheetId sheet);

// The copy's sparklines and groups name the copy where they named the source
// (in the same text form); ids stay, as they are the copy's own store's keys.
void copy_sheet_sparklines(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                           const CopiedCellIds& copied_cells);

// Host cells and data ranges follow inserted and deleted lines; a sparkline
// whose host cell is deleted goes (and leaves its group).
void adjust_sheet_sparklines(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& change);

}  // namespace storage
