// The workbook document: set-up of its skeleton, the snapshot writer, the
// snapshot state kept beside the sheets, and the recording of one cell
// identity in a sheet's "cellGrid"/"cellPos".
//
//   auto storage = document::init_workbook_document();
//   auto written = document::write_snapshot(storage, snapshot);  // one transaction, no origin
//   // grid allocator: start at or above written->final_counter
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/cell_places.h"
#include "model/snapshot.h"
#include "values/compute_error.h"

namespace document {

// The document with handles of its two roots.
struct WorkbookStorage {
  std::unique_ptr<crdt::Doc> doc;
  crdt::MapRef workbook;
  crdt::MapRef sheets;
};

// A new document (random client number) with "sheetOrder" and the nine
// set-up maps of "workbook", written in one transaction without origin.
WorkbookStorage init_workbook_document();
// The same on a given document (tests pin the client number).
WorkbookStorage init_workbook_document(std::unique_ptr<crdt::Doc> doc);

struct SnapshotWritten {
  // The row/column counter after the last identity it handed out: every
  // row and column identity written is below it (high half zero).
  std::uint64_t final_counter = 1;
};

// The "sheetOrder" array, or the error naming its absence.
std::expected<crdt::ArrayRef, values::ComputeError> sheet_order_array(const crdt::MapRef& workbook);

// Checks the snapshot (bounds, duplicate ids, two cells at one position,
// cells outside their sheet) before anything is written, then writes the
// sheets and the state kept beside them in one transaction without origin.
std::expected<SnapshotWritten, values::ComputeError> write_snapshot(WorkbookStorage& storage,
                                                                    const model::WorkbookSnapshot& snapshot);
// The sheets alone, in the caller's transaction; the counter continues from
// `counter`. Unchecked: `write_snapshot` checks first (cell ids and places
// unique). Cells are made ready on the pool `block` at a time and written in
// order, in bulk (no lookups for earlier entries) unless `bulk` is false; the
// document is byte for byte the same either way and for any block size.
inline constexpr std::size_t kSnapshotCellBlock = 16'384;
std::expected<SnapshotWritten, values::ComputeError> write_snapshot_sheets(
    crdt::Txn& txn, WorkbookStorage& storage, std::span<const model::SheetSnapshot> sheets, std::uint64_t counter = 1,
    std::size_t block = kSnapshotCellBlock, bool bulk = true);

// Snapshot state outside the sheets, as the document keeps it.
struct SnapshotExtras {
  std::vector<model::NamedRangeDef> named_ranges;  // in stored order, definitions as A1 text
  std::vector<model::TableDef> tables;             // by their key in "tables"
  std::vector<model::DataTableRegionDef> data_table_regions;
  bool iterative_calc = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  std::optional<model::CalculationSettings> calculation_settings;
};
// Defined names become stored records, ordered as listed, their identities
// taken from `counter`; returns the counter after the last one.
std::uint64_t write_snapshot_extras(crdt::Txn& txn, const WorkbookStorage& storage,
                                    const model::WorkbookSnapshot& snapshot, std::uint64_t counter = 1);
// Unreadable entries are skipped; missing settings keep their defaults; the
// iteration settings are read_iteration_settings's (workbook_settings_doc.h).
SnapshotExtras read_snapshot_extras(const WorkbookStorage& storage);
// The workbook snapshot a document holds: sheets in tab order with their
// positioned cells (a sheet without its map or name left out; 100 rows and
// 26 columns without order arrays), then the state kept beside them. Fails
// without "sheetOrder" or on a sheet id that is no identity.
// Two identities claiming one position are settled as cell_places.h says;
// the losers go into `displaced` (with their holders) and formulas that
// read them read the holders. Sheets listed twice count once, entries of
// "sheetOrder" that are no sheet id are skipped, and a sheet without a
// readable or unique name reads as the first free "Sheet<n>".
std::expected<model::WorkbookSnapshot, values::ComputeError> snapshot_from_document(
    const WorkbookStorage& storage, DisplacedCells* displaced = nullptr);
// One sheet as snapshot_from_document reads it (its name as stored, empty
// when unreadable); none without its map.
std::optional<model::SheetSnapshot> read_sheet_from_document(const WorkbookStorage& storage, base::SheetId sheet,
                                                             DisplacedCells* displaced = nullptr);
// The cell's "f" as stored; none for a missing entry or formula.
std::optional<std::string> read_cell_formula(const crdt::MapRef& cells, std::string_view cell_id_text);
// Marks the rows hidden in the sheet's "hiddenRows" (keys their decimal
// text) in one "user" transaction; rows hidden already are left alone,
// nothing is written without the map or for no rows.
void mark_rows_hidden(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                      std::span<const std::uint32_t> rows);
// Removes the listed rows from the sheet's "hiddenRows" in one "user"
// transaction (rows not hidden are passed over); nothing is written without
// the map or for no rows.
void unhide_rows_in_document(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                             std::span<const std::uint32_t> rows);
// The flags behind both, inside the caller's transaction, on a "hiddenRows"
// or "hiddenCols" map: each index's decimal key set to true (left alone when
// true already), or removed whatever it holds.
void write_hidden_flags(crdt::Txn& txn, const crdt::MapRef& hidden_map, std::span<const std::uint32_t> indexes,
                        bool hidden);

// Records that `cell` sits at (row, col) of the sheet: "cellGrid" and
// "cellPos" both, created when the sheet lacks them. False (nothing written)
// when the sheet or either position is missing from the document.
bool record_grid_cell(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet, std::uint32_t row,
                      std::uint32_t col, base::CellId cell);

// The document half of binding an identity to an empty position: records it
// in the caller's open transaction, or in a transaction of its own without
// origin when none is open (construction). The storage must outlive it.
std::function<void(base::SheetId, std::uint32_t, std::uint32_t, base::CellId)> grid_document_hook(
    const WorkbookStorage& storage);

}  // namespace document
