// The services of a sheet's outline (row and column groups in "grouping"):
// creating a row group with its level and parent, removing a range's row
// groups, finding and collapsing a group, the views the host draws from
// (symbols in a viewport, levels with visibility, level buttons), the
// linking of imported groups and the outline's step of a sheet copy.
// Collapsing sets a flag only: what the outline hides is derived each time.
//
//   auto g = storage::create_row_group(engine, sheet, 5, 2);   // rows 2..5
//   auto levels = storage::row_outline_levels(engine.storage, sheet, 0, 20);
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "json/cursor.h"
#include "json/spec_fwd.h"
#include "document/workbook_document.h"
#include "model/outline_records.h"
#include "storage/sheet_copy_step.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

inline constexpr std::uint32_t kMaxOutlineLevel = 8;

// "group-" and the 32 hexadecimal digits of a fresh identity: unique across
// replicas, and never equal to an imported "group-<n>". Every group of
// either axis takes its id here.
std::expected<std::string, values::ComputeError> new_outline_group_id(StorageEngine& engine);

// The level a new group over first..last takes among `groups` (one axis):
// one above the deepest group overlapping it, 1 when none does.
std::uint32_t outline_level_for(std::span<const model::OutlineGroup> groups, std::uint32_t first, std::uint32_t last);
// For level 2 and deeper: the narrowest group of the level above containing
// first..last (the earliest among equal spans).
std::optional<std::string> find_parent_group(std::span<const model::OutlineGroup> groups, std::uint32_t first,
                                             std::uint32_t last, std::uint32_t level);

// A row group over the rows between a and b (either order), stored in one
// "user" transaction (creating "grouping" when the sheet lacks it). Refuses
// an unknown sheet and a ninth level (an evaluation error); nothing is
// stored and no id taken then.
std::expected<model::OutlineGroup, values::ComputeError> create_row_group(StorageEngine& engine, base::SheetId sheet,
                                                                          std::uint32_t a, std::uint32_t b);
// The same for either axis.
std::expected<model::OutlineGroup, values::ComputeError> create_outline_group(StorageEngine& engine,
                                                                              base::SheetId sheet,
                                                                              model::OutlineAxis axis,
                                                                              std::uint32_t a, std::uint32_t b);
// Removes every row group touching the rows between a and b and writes the
// configuration back in one "user" transaction.
std::expected<void, values::ComputeError> clear_row_groups_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                    std::uint32_t a, std::uint32_t b);
std::expected<void, values::ComputeError> clear_outline_groups_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                        model::OutlineAxis axis, std::uint32_t a,
                                                                        std::uint32_t b);
// Takes the band between a and b out of the deepest group containing it
// (the first of equal levels): removed when the band is the whole group,
// shortened at either end, else split in two fresh groups appended at the
// end. Nothing is written when no group contains the band.
std::expected<void, values::ComputeError> ungroup_outline_range(StorageEngine& engine, base::SheetId sheet,
                                                                model::OutlineAxis axis, std::uint32_t a,
                                                                std::uint32_t b);
// Flips the first group with the id; its new state, or none for an unknown id.
std::expected<std::optional<bool>, values::ComputeError> toggle_outline_group_collapsed(StorageEngine& engine,
                                                                                        base::SheetId sheet,
                                                                                        std::string_view id);
// Every group of both axes (axis absent), or of one axis from `min_level`
// down, collapsed or expanded in one "user" transaction (none when nothing
// changes).
std::expected<void, values::ComputeError> set_outline_groups_collapsed(StorageEngine& engine, base::SheetId sheet,
                                                                       std::optional<model::OutlineAxis> axis,
                                                                       std::uint32_t min_level, bool collapsed);
// "col", "column" and "columns" (exact bytes) name the column groups; any
// other text the row groups.
model::OutlineAxis parse_outline_axis(std::string_view text);

// The four outline settings a request changes; absent ones stay.
struct OutlineSettingsUpdate {
  std::optional<bool> summary_rows_below;
  std::optional<bool> summary_columns_right;
  std::optional<bool> show_outline_symbols;
  std::optional<bool> show_outline_level_buttons;
};
const json::RecordSpec<OutlineSettingsUpdate>& json_spec(json::Tag<OutlineSettingsUpdate>);
std::expected<OutlineSettingsUpdate, json::Error> read_argument_record(std::type_identity<OutlineSettingsUpdate>,
                                                                       json::Cursor& c);
std::expected<void, values::ComputeError> update_outline_settings(StorageEngine& engine, base::SheetId sheet,
                                                                  const OutlineSettingsUpdate& update);
// No groups and every setting true, without reading what was there.
std::expected<void, values::ComputeError> clear_all_outline_groups(StorageEngine& engine, base::SheetId sheet);
// The first group with the id, row groups first.
std::optional<model::OutlineGroup> find_outline_group(const document::WorkbookStorage& storage, base::SheetId sheet,
                                                      std::string_view id);
// Sets the group's collapsed flag; true when it changed (nothing is written
// for an unknown id or an unchanged flag).
std::expected<bool, values::ComputeError> set_outline_group_collapsed(StorageEngine& engine, base::SheetId sheet,
                                                                      std::string_view id, bool collapsed);

struct OutlineViewport {
  std::uint32_t start_row = 0, end_row = 0, start_col = 0, end_col = 0;  // inclusive
};
// Row symbols in list order, then column symbols: one per group whose summary
// position lies in the viewport.
std::vector<model::OutlineSymbol> outline_symbols_in_viewport(const document::WorkbookStorage& storage,
                                                              base::SheetId sheet, const OutlineViewport& viewport);
// One entry per index from first to last (none when first > last).
std::vector<model::OutlineLevelEntry> row_outline_levels(const document::WorkbookStorage& storage, base::SheetId sheet,
                                                         std::uint32_t first, std::uint32_t last);
std::vector<model::OutlineLevelEntry> column_outline_levels(const document::WorkbookStorage& storage,
                                                            base::SheetId sheet, std::uint32_t first,
                                                            std::uint32_t last);
// The deepest level among the axis's groups, 0 without groups.
std::uint32_t max_outline_level(const document::WorkbookStorage& storage, base::SheetId sheet,
                                model::OutlineAxis axis);
// How many rows (columns) a host range is cut to before records are built:
// the sheet's count, or one past the furthest group when a group reaches
// beyond it, never past the grid's limit; 0 for an unknown sheet.
std::uint32_t outline_index_count(const StorageEngine& engine, base::SheetId sheet, model::OutlineAxis axis);
// The rows (columns) that collapsing the group hides: all of it but its
// summary position, below `count`. Empty for an unknown id or a group of the
// other axis.
std::vector<std::uint32_t> outline_affected_indices(const document::WorkbookStorage& storage, base::SheetId sheet,
                                                    std::string_view id, model::OutlineAxis axis,
                                                    std::uint32_t count);
// Levels 1 to deepest + 1 for each axis that has groups, rows first.
std::vector<model::OutlineLevelButton> outline_level_buttons(const document::WorkbookStorage& storage,
                                                             base::SheetId sheet);

// Imported groups ordered so that enclosing groups come first, each of level
// 2 or deeper given the narrowest enclosing group one level up as parent.
std::vector<model::OutlineGroup> link_imported_outline_groups(std::vector<model::OutlineGroup> groups);

// The outline's copy step: the target gets the source's groups (fresh ids,
// its own sheet id, parents following the new ids) and grouping settings.
void copy_sheet_outline(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells);

}  // namespace storage
