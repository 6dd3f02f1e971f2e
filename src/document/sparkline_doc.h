// A sheet's sparklines in its "sparklines" map: each sparkline a flat map
// under its id, each group a flat map under "group:<id>", and one cell index
// entry "idx:<row>,<col>" per sparkline whose value is the sparkline's id.
// Readers never fail: a map without a text "id" is no record, and every other
// missing or damaged key takes its default.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/sparkline_records.h"

namespace document {

// 15 to 31 entries: the always-written ones first, then the present optionals.
crdt::PrelimMap sparkline_to_doc_entries(const model::Sparkline& sparkline);
// 8 to 23 entries; never a cell, data, "groupId" or "dataInRows" key.
crdt::PrelimMap sparkline_group_to_doc_entries(const model::SparklineGroup& group);

std::optional<model::Sparkline> read_sparkline(const crdt::MapRef& entry);
std::optional<model::SparklineGroup> read_sparkline_group(const crdt::MapRef& entry);
// None too for an entry that is no nested map.
std::optional<model::Sparkline> read_sparkline(const crdt::Out& entry);
std::optional<model::SparklineGroup> read_sparkline_group(const crdt::Out& entry);

// The sheet's "sparklines" map; none without the sheet or the map.
std::optional<crdt::MapRef> sheet_sparklines_map(const crdt::MapRef& sheets, base::SheetId sheet);

std::string sparkline_index_key(std::uint32_t row, std::uint32_t col);
std::string sparkline_group_key(std::string_view group_id);

enum class SparklineEntryKind : std::uint8_t { Sparkline, CellIndex, Group };
// A key beginning "group:" is a group, else one beginning "idx:" an index entry.
SparklineEntryKind sparkline_entry_kind(std::string_view key);

// Whether the cell has an index entry, whatever it names.
bool has_sparkline_at(const crdt::MapRef& sheets, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The sparkline the cell's index entry names, when that reads as one.
std::optional<model::Sparkline> sparkline_at(const crdt::MapRef& store, std::uint32_t row, std::uint32_t col);
// The ids the index entries inside the rectangle (both ends inclusive, in
// order) name, row by row, each once; found from the entries, never by
// visiting the rectangle's cells.
std::vector<std::string> sparkline_ids_indexed_in(const crdt::MapRef& store, std::uint32_t first_row,
                                                  std::uint32_t first_col, std::uint32_t last_row,
                                                  std::uint32_t last_col);
// Every readable sparkline or group of the store, in key order.
std::vector<model::Sparkline> list_sparklines(const crdt::MapRef& store);
std::vector<model::SparklineGroup> list_sparkline_groups(const crdt::MapRef& store);

// The edits below run in the caller's transaction. An index entry is only
// ever removed for the sparkline it names, so a sparkline that took over a
// cell keeps answering there when the one it displaced moves or goes.

// Stores the sparkline under its id and indexes its cell. A sparkline that
// was stored under the id at another cell loses that cell's index entry.
void put_sparkline(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& sparkline);
// Removes the sparkline and its index entry, and takes its id out of its
// group, removing the group when no member is left. False when the id holds
// no readable sparkline (nothing changes then).
bool delete_sparkline(crdt::Txn& txn, crdt::MapRef store, std::string_view id);
// Applies the update's present members and moves the index entry with the
// cell (an update that keeps the cell leaves its index entry as it is).
// Groups are not touched. False when the id holds no readable sparkline.
bool update_sparkline(crdt::Txn& txn, crdt::MapRef store, std::string_view id, const model::SparklineUpdate& update);
// Replaces whatever the key held with the group's map.
void write_sparkline_group(crdt::Txn& txn, crdt::MapRef map, std::string_view key, const model::SparklineGroup& group);
// The sparkline's own index entry, when it still names the sparkline.
void remove_sparkline_index(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& sparkline);

}  // namespace document
