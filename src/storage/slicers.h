// The workbook's slicers in its "slicers" map: creating, changing, selecting
// and listing them, each change one "user" transaction (one undo step), and
// the pure questions the host asks about slicer lists, table columns, slicer
// caches and reason texts. Nothing here filters rows or recalculates.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/slicer_records.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

using SlicerEdit = std::expected<void, values::ComputeError>;

// An empty id gets a fresh identity in hyphenated form; the sheet id becomes
// the sheet's 32-digit text. A slicer with that id is replaced whole. A sheet
// the workbook lacks is refused.
std::expected<model::StoredSlicer, values::ComputeError> create_slicer(StorageEngine& engine, base::SheetId sheet,
                                                                       model::StoredSlicer config);
// The edits below find the slicer by id alone; an id that names no readable
// slicer changes nothing.
void delete_slicer(StorageEngine& engine, std::string_view id);
void update_slicer_config(StorageEngine& engine, std::string_view id, const model::StoredSlicerUpdate& update);
// Takes out the first selected value equal to `value` (texts without regard
// to case, kinds never mixed), or appends it.
void toggle_slicer_item(StorageEngine& engine, std::string_view id, const values::CellValue& value);
void clear_slicer_selection(StorageEngine& engine, std::string_view id);

std::optional<model::StoredSlicer> slicer_state(const StorageEngine& engine, std::string_view id);
// The slicers whose sheet id names the sheet, in whatever UUID form it is
// stored; none: every readable slicer of the workbook. In key order.
std::vector<model::StoredSlicer> list_slicers(const StorageEngine& engine, std::optional<base::SheetId> sheet);

// Positions in the list, ascending: table slicers on the table, and table
// slicers whose table is not among the ids (compared byte for byte).
std::vector<std::uint64_t> find_slicers_for_table(const std::vector<model::Slicer>& slicers, std::string_view table_id);
std::vector<std::uint64_t> find_disconnected_slicers(const std::vector<model::Slicer>& slicers,
                                                     const std::vector<std::string>& existing_table_ids);
bool is_slicer_column_connected(std::string_view source_column_id, const std::vector<model::TableColumn>& columns);

// The fixed answer to a hyphenated reason text, or the refusal naming it.
std::expected<std::string, values::ComputeError> map_slicer_invalidation_reason(std::string_view reason);
std::expected<std::string, values::ComputeError> map_slicer_disconnection_reason(std::string_view reason);

}  // namespace storage
