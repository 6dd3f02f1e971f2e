// Sheet-level records in the document: outline groups as nested maps under
// the "grouping" map, and the view selections and extra sheet views kept as
// JSON texts in "meta".
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/outline_records.h"
#include "model/print_records.h"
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
