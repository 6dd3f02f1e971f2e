// Cell formats in the document: the compact form (short keys, one entry per
// set field) of row, column and cell formats, the properties entry of a cell
// in its two stored forms, and the style palette.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/grid_index.h"
#include "base/id.h"
#include "crdt/doc.h"
#include "json/value.h"
#include "model/cell_format.h"

namespace document {

struct WorkbookStorage;

struct CellProperties {
  std::optional<model::CellFormat> format;
  std::optional<std::string> provenance;
  std::optional<std::string> validation;
  std::optional<std::string> connection_id;
  std::map<std::string, json::Value> extra;
};

// None when no compact key yields a value (never the empty format).
std::optional<model::CellFormat> cell_format_from_doc_map(const crdt::MapRef& map);
// The compact form of the 32 keyed fields, in key-table order; borders and
// gradient fills have no compact key.
crdt::PrelimMap cell_format_to_doc_entries(const model::CellFormat& format);

// The nested-map entry of a cell's properties: compact keys, "bd", "gf",
// "pv", "vl", "ci", "ex".
crdt::PrelimMap cell_properties_to_doc_entries(const CellProperties& properties);

std::optional<CellProperties> read_cell_properties_from_map(const crdt::MapRef& entry);
std::optional<CellProperties> read_cell_properties_from_json(std::string_view text, const crdt::MapRef& workbook);
std::optional<CellProperties> read_cell_properties(const WorkbookStorage& storage, base::SheetId sheet,
                                                   std::string_view cell_id_text);
// The palette format under a decimal index, when it reads.
std::optional<model::CellFormat> palette_format(const crdt::MapRef& workbook, std::uint32_t index);

std::optional<model::CellFormat> read_col_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                                                 const base::GridIndex* grid);
std::optional<model::CellFormat> read_row_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                                 const base::GridIndex* grid);

}  // namespace document
