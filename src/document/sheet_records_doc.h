// Sheet-level records in the document: outline groups as nested maps under
// the "grouping" map, and the view selections and extra sheet views kept as
// JSON texts in "meta".
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/outline_records.h"
#include "json/error.h"
#include "model/print_records.h"
#include "model/sheet_settings_records.h"
#include "model/workbook_records.h"
#include "model/sheet_view_records.h"

namespace document {

// Replaces the key's value with a map holding one map per group under "0",
// "1", ...; hidden and collapsedOnMember only when set, parentId when present.
void write_outline_groups(crdt::Txn& txn, const crdt::MapRef& map, std::string_view k,
                          std::span<const model::OutlineGroup> groups);
// The groups under the key: entries that are maps with a text "id", ordered
// by their keys read as unsigned decimals ("+" allowed); a key of another
// form takes the count of entries accepted before it. Fields of the wrong
// kind read as their defaults; empty when the key holds no map.
std::vector<model::OutlineGroup> read_outline_groups(const crdt::MapRef& map, std::string_view k);

// A sheet's "grouping": the defaults (no groups, every flag true) without the
// sheet, the map, or any of "rowGroups", "columnGroups" and
// "summaryRowsBelow"; a flag of another kind reads as true.
model::SheetGroupingConfig read_sheet_grouping(const crdt::MapRef& sheets, base::SheetId sheet);
// Both lists and the four flags, in the caller's transaction; creates the
// "grouping" map when the sheet lacks it. False (nothing written) without the
// sheet's map.
bool write_sheet_grouping(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet,
                          const model::SheetGroupingConfig& config);

// The JSON array text of the selections; absent members left out.
std::string write_selections_json(std::span<const model::Selection> selections);
// "selections" and "extraSheetViews" of a "meta" map: none when missing,
// not text, or not readable as a whole.
std::optional<std::vector<model::Selection>> read_selections(const crdt::MapRef& meta);
std::optional<std::vector<model::SheetView>> read_extra_sheet_views(const crdt::MapRef& meta);
// The "extraSheetViews" text: the views as given.
std::string write_extra_sheet_views_json(std::span<const model::SheetView> views);

// The "trailingColRanges" text, or its rejection.
std::expected<std::vector<model::TrailingColRange>, json::Error> read_trailing_col_ranges(std::string_view text);

// The view options of a "meta" map; a key of another kind reads as its default.
model::SheetViewOptions read_view_options_map(const crdt::MapRef& meta);
// Each option under its key; no zoom removes "zoomScale".
void write_view_options(crdt::Txn& txn, const crdt::MapRef& meta, const model::SheetViewOptions& options);
// "scrollTopRow" and "scrollLeftCol": numbers truncated and clamped, else 0.
std::pair<std::uint32_t, std::uint32_t> read_scroll_position_map(const crdt::MapRef& meta);
// "splitConfig": none when missing, no text or rejected.
std::optional<model::SplitViewConfig> read_split_config(const crdt::MapRef& meta);
// A split is stored as its compact text and clears the frozen panes; none
// removes the text and leaves the frozen panes as they are.
void write_split_config(crdt::Txn& txn, const crdt::MapRef& meta, const std::optional<model::SplitViewConfig>& split);

// The record of a "protectionDetails" map; never fails: a key of another
// kind takes the field's default. Hashes, salts and spin counts pass through
// unchanged.
model::SheetProtection read_protection_details(const crdt::MapRef& details);
// The map form: every flag, and the texts and spin count that are present.
crdt::PrelimMap protection_details_entries(const model::SheetProtection& protection);

// The "printSettings" entries: six flags always, optional members when set,
// the three page-setup flags only when true; margins and header/footer as
// JSON texts.
crdt::PrelimMap print_settings_to_doc_entries(const model::PrintSettings& settings);
// The "hfImages" text: the list as given, neither sorted nor merged.
std::string hf_images_to_json(std::span<const model::HeaderFooterImageInfo> images);

// Readers of a sheet's "meta" map; none of them fails.
model::PrintSettings read_print_settings_map(const crdt::MapRef& print_settings);
// None when the key is missing or no text; empty when the text is rejected.
std::optional<std::vector<model::PageBreakEntry>> read_page_break_list(const crdt::MapRef& meta, std::string_view k);
// Empty when "hfImages" is missing, no text, or rejected.
std::vector<model::HeaderFooterImageInfo> read_header_footer_images(const crdt::MapRef& meta);

// "printArea": none when missing, no text or rejected. Setting none removes it.
std::optional<model::PrintRange> read_print_area(const crdt::MapRef& meta);
void set_print_area(crdt::Txn& txn, const crdt::MapRef& meta, const std::optional<model::PrintRange>& area);
// "printTitles": both absent when missing, no text or rejected. Setting both
// absent removes it.
model::PrintTitles read_print_titles(const crdt::MapRef& meta);
void set_print_titles(crdt::Txn& txn, const crdt::MapRef& meta, const model::PrintTitles& titles);

}  // namespace document
