// The tables of one sheet and the engine's custom table styles, listed for
// the table and style queries. Nothing here writes the document.
//
//   auto mine = storage::tables_in_sheet(engine.mirror->table_defs(), sheet);
//   auto replaced = storage::put_custom_table_style(engine.custom_table_styles, style);
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/id.h"
#include "model/custom_table_style.h"
#include "model/snapshot.h"

namespace storage {

using CustomTableStyles = boost::unordered_flat_map<std::string, model::CustomTableStyleConfig>;

// Copies of the sheet's tables, in list order.
std::vector<model::TableDef> tables_in_sheet(std::span<const model::TableDef> tables, base::SheetId sheet);

// Stores the style under its exact name; answers the style it replaced.
std::optional<model::CustomTableStyleConfig> put_custom_table_style(CustomTableStyles& styles,
                                                                    model::CustomTableStyleConfig style);
// Copies in name order.
std::vector<model::CustomTableStyleConfig> list_custom_table_styles(const CustomTableStyles& styles);

// The key of the listing order of named styles: the name lower-cased (full
// mapping), compared byte by byte, so a prefix comes first.
std::string style_sort_key(std::string_view name);

}  // namespace storage
