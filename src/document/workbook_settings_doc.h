// The workbook settings in "workbookSettings": the record with the default
// of every entry that is missing or of another kind (never fails), its
// writers, and single entries moved as JSON.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crdt/doc.h"
#include "json/value.h"
#include "model/settings_records.h"
#include "model/workbook_records.h"

namespace document {

// The default record unless "workbookSettings" is a nested shared map.
model::WorkbookSettings read_workbook_settings_map(const crdt::MapRef& workbook);
// Protection comes from the nested "protection" map and custom settings
// from the nested "customSettings" map (text members only), not from the
// writer's plain entries of the same names.
model::WorkbookSettings workbook_settings_from_map(const crdt::MapRef& settings);
// The entry's text; none for any other kind.
std::optional<std::string> read_text_setting(const crdt::MapRef& map, std::string_view key);

// The iteration settings the recalculation follows: those of a readable
// "calculationSettings", else the snapshot's own entries, else the defaults.
struct IterationSettings {
  bool iterative = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  bool operator==(const IterationSettings&) const = default;
};
IterationSettings read_iteration_settings(const crdt::MapRef& workbook);

// The "workbookSettings" map; a missing entry, or one of another kind, is
// replaced by a new empty map first.
crdt::MapRef workbook_settings_map(crdt::Txn& txn, const crdt::MapRef& workbook);

// A JSON value as a plain document value: every number a float, arrays and
// objects as nested plain arrays and maps (a repeated key keeps its last
// value, at its first place).
crdt::Any json_to_doc_any_nested(const json::Value& value);
// The seven members in their stored order; a non-finite maxChange is null.
json::Value calculation_settings_to_json(const model::CalculationSettings& settings);
// The stored form: the plain map of those members, a non-finite maxChange
// kept as the float itself so that it reads back.
crdt::Any calculation_settings_to_doc_any(const model::CalculationSettings& settings);

// Stores the fifteen plain fields always and each optional field only when
// present: an absent one leaves its entry as it was, nothing is removed.
// Custom settings go into the nested "customSettings" map, which they
// replace whole.
void write_workbook_settings(crdt::Txn& txn, const crdt::MapRef& workbook, const model::WorkbookSettings& settings);
// Replaces whatever `key` held by the converted value.
void write_workbook_setting(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view key,
                            const json::Value& value);
// The custom settings: the text entries of the nested "customSettings" map.
std::optional<std::string> read_custom_setting(const crdt::MapRef& workbook, std::string_view key);
std::vector<std::pair<std::string, std::string>> list_custom_settings(const crdt::MapRef& workbook);
// Stores a text, or removes the entry for none; a "customSettings" entry
// that is no map is replaced by a new map first.
void write_custom_setting(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view key,
                          const std::optional<std::string>& value);

// Workbook protection, from the nested "protection" map: protected only
// when its "isProtected" is the boolean true; the structure counts as locked
// without a readable record.
bool is_workbook_protected(const crdt::MapRef& workbook);
bool workbook_structure_locked(const crdt::MapRef& workbook);
// The stored workbook hash (never logged); none without one.
std::optional<std::string> stored_workbook_hash(const crdt::MapRef& workbook);
// A new "protection" map, replacing the old one with all its entries.
void write_workbook_protection(crdt::Txn& txn, const crdt::MapRef& workbook, const model::WorkbookProtection& protection,
                               bool is_protected);

// The entry under `key` as JSON; none without the map or the entry, for a
// non-finite number, and for values JSON cannot hold (big integers, bytes,
// undefined at the top, nested shared maps, arrays and texts).
std::optional<json::Value> read_workbook_setting(const crdt::MapRef& workbook, std::string_view key);

}  // namespace document
