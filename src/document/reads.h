// Typed reads of the workbook document. They never write and never fail:
// anything missing or of another kind reads as none (or empty).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "formula/identity.h"
#include "values/cell_value.h"

namespace document {

struct WorkbookStorage;

// A cell as stored: formula always with a leading "=", value, identity form.
struct StoredCell {
  std::optional<std::string> formula;
  values::CellValue value;
  std::optional<formula::IdentityFormula> identity;
};

std::optional<crdt::MapRef> get_sheet_map(const crdt::MapRef& sheets, std::string_view sheet_id_text);
std::optional<crdt::MapRef> get_sheet_cells_map(const crdt::MapRef& sheets, std::string_view sheet_id_text);
std::optional<crdt::MapRef> get_sheet_submap(const crdt::MapRef& sheets, std::string_view sheet_id_text,
                                             std::string_view key);
std::optional<crdt::MapRef> get_sheet_format_map(const crdt::MapRef& sheets, base::SheetId sheet, std::string_view key);
// The same lookup by identity: the sheet's entry under `key` when it is a map.
std::optional<crdt::MapRef> get_sheet_submap_by_id(const crdt::MapRef& sheets, base::SheetId sheet,
                                                   std::string_view key);
// A sheet map's "cellGrid" when it is a map.
std::optional<crdt::MapRef> get_sheet_cell_grid(const crdt::MapRef& sheet_map);
std::optional<crdt::ArrayRef> get_row_order_array(const crdt::MapRef& sheet_map);
std::optional<crdt::ArrayRef> get_col_order_array(const crdt::MapRef& sheet_map);

// Text elements only, in order; other elements are skipped.
std::vector<std::string> read_string_array(const crdt::ArrayRef& array);
std::vector<std::string> read_string_array_via_ref(const crdt::TypeRef& array);
// A row or column order: one text per element, so every element keeps its
// position; an element that is not a text reads as the empty text.
std::vector<std::string> read_id_order(const crdt::ArrayRef& array);
// The same order in pieces: the document's identity runs stay runs.
std::vector<base::OrderPiece> read_id_order_pieces(const crdt::ArrayRef& array);
std::optional<std::size_t> find_id_text_index(const std::vector<std::string>& ids, std::string_view text);
// Each id text's first place in an order, for finding many places at once.
// Entries that do not read as ids name nothing but keep their place.
// The place of each identity text of a sheet order, first match: runs of
// identities stay runs, so a sheet of a million rows indexes in a few bytes.
class IdTextIndex {
 public:
  std::optional<std::uint32_t> find(std::string_view text) const;
  void add_text(std::string_view text, std::uint32_t place);
  void add_run(base::Id128 first, std::uint32_t count, std::uint32_t place);

 private:
  struct Run {
    base::Id128 first;
    std::uint32_t count, place;
  };
  std::unordered_map<std::string, std::uint32_t> texts_;  // entries outside the runs
  std::map<base::Id128, Run> runs_;                        // by first identity; spans never overlap
};
IdTextIndex index_id_texts(const std::vector<std::string>& ids);
IdTextIndex index_id_order(const crdt::ArrayRef& order);
// At the first colon; none when either half is empty.
std::optional<std::pair<std::string, std::string>> split_grid_key(std::string_view key);
std::optional<std::string> grid_cell_id_text(const crdt::MapRef& cell_grid, std::string_view row_id_text,
                                             std::string_view col_id_text);
// The value as text to columns sees it; empty text for a missing cell.
std::string cell_value_text(const crdt::MapRef& cells, std::string_view cell_id_text);
// A value as that text: a number's general display, TRUE or FALSE, an
// error's code, a text as it is; empty for anything else.
std::string value_as_text(const values::CellValue& value);
std::optional<StoredCell> read_cell_snapshot(const WorkbookStorage& storage, base::SheetId sheet, base::CellId cell);
// The same from the sheet's "cells" map, by the cell's key there.
std::optional<StoredCell> read_cell_entry(const crdt::MapRef& cells, std::string_view cell_hex);

}  // namespace document
