// Workbook protection, defined names, document properties and page breaks
// in the document: their entry lists (in stored order) and their readers.
// Readers never fail: a missing or wrong-kind entry reads as absent.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crdt/doc.h"
#include "model/cell_style_def.h"
#include "model/settings_records.h"
#include "model/workbook_records.h"

namespace document {

// Three locks always; every other member only when present.
crdt::PrelimMap workbook_protection_to_doc_entries(const model::WorkbookProtection& protection);
model::WorkbookProtection read_workbook_protection(const crdt::MapRef& protection);

// "scope" and "comment" always (null when absent); "order" when present (or
// overridden); the three flags only when set.
crdt::PrelimMap defined_name_to_doc_entries(const model::DefinedName& name,
                                            std::optional<std::uint32_t> order_override = std::nullopt);
// The name in full Unicode upper case, then ":<scope>" for a scoped name.
std::string defined_name_key(std::string_view name, const std::optional<std::string>& scope);
// A nested map or a JSON-text entry; none for anything else.
std::optional<model::DefinedName> read_defined_name(const crdt::Out& entry);
// Ordered names first (ascending), then the rest by name, byte by byte.
std::vector<model::DefinedName> read_defined_names(const crdt::MapRef& workbook);
// Replaces whatever the key held.
void put_defined_name_entry(crdt::Txn& txn, const crdt::MapRef& named_ranges, std::string_view key,
                            const model::DefinedName& name, std::optional<std::uint32_t> order_override = std::nullopt);
// In a transaction of its own with origin "user"; nothing without "namedRanges".
void write_defined_name(crdt::Doc& doc, const crdt::MapRef& workbook, const model::DefinedName& name);

// Nine named entries always (null when absent), "custom" only when not empty.
crdt::PrelimMap document_properties_to_doc_entries(const model::DocumentProperties& properties);
model::DocumentProperties read_document_properties(const crdt::MapRef& properties);
// The workbook's "documentProperties"; the empty record without that map.
model::DocumentProperties read_workbook_document_properties(const crdt::MapRef& workbook);
// Stores the entries into "documentProperties" (created, or replacing an
// entry of another kind); other keys of the map stay.
void write_document_properties(crdt::Txn& txn, const crdt::MapRef& workbook, const model::DocumentProperties& properties);

// The stored "calculationSettings": JSON text, or a plain document map or
// array read the same way; none for any other kind and for any error.
std::optional<model::CalculationSettings> read_calculation_settings(const crdt::Out& entry);

// Stores the theme's JSON text under "data" of the workbook's "theme" map,
// creating that map when the document lacks it.
void write_theme_data_json(crdt::Txn& txn, const crdt::MapRef& workbook, const model::ThemeData& theme);
// The text under "data" of the workbook's "theme" map; none without one.
std::optional<std::string> stored_theme_text(const crdt::MapRef& workbook);
// Colour name to colour text (a later equal name wins); empty without a
// readable theme.
std::unordered_map<std::string, std::string> read_theme_color_map(const crdt::MapRef& workbook);
// The stored theme, or its snake-case form, when either gives a colour or a
// font; none otherwise.
std::optional<model::ThemeData> read_export_theme(const crdt::MapRef& workbook);

std::string serialize_page_breaks(std::span<const model::PageBreakEntry> breaks);

// The stored named cell styles of "custom_cell_styles", each under its
// entry's key: text entries that read as a style whole; others left out.
std::vector<std::pair<std::string, model::CellStyleDef>> read_custom_cell_styles(const crdt::MapRef& workbook);
// The "custom_cell_styles" map, an empty one put in first when the key is
// missing or holds anything else.
crdt::MapRef custom_cell_styles_map(crdt::Txn& txn, const crdt::MapRef& workbook);
// The style's compact JSON text under `id`, replacing what stood there.
void write_custom_cell_style(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view id,
                             const model::CellStyleDef& style);
void remove_custom_cell_style(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view id);

}  // namespace document
