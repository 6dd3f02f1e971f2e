// A cell's effective format from its layers (default, column, row, table
// style, the cell's own), number-format inheritance through a formula's
// first cell reference, and the writers of per-cell properties.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "document/cell_format_doc.h"
#include "model/cell_format.h"

namespace document {

// Effective-format overlay: overlay fields win; the three tints and
// autoIndent are absent in the result whatever either side holds; borders
// and gradient fills are taken whole from one side.
model::CellFormat overlay_cell_format(const model::CellFormat& base, const model::CellFormat& overlay);
// Write-path merge: the same, but every one of the 34 fields is carried, so
// setting one field keeps stored tints and setting a tint stores it.
model::CellFormat merge_cell_format(const model::CellFormat& base, const model::CellFormat& overlay);

// The layers already read (any may be absent), lowest first: the workbook
// default, then column, row, table and the cell's own format.
model::CellFormat layer_formats(const model::CellFormat* col, const model::CellFormat* row,
                                const model::CellFormat* table, const model::CellFormat* cell);

std::optional<model::CellFormat> read_cell_format(const WorkbookStorage& storage, base::SheetId sheet,
                                                  std::string_view cell_id_text);
model::CellFormat resolve_row_col_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                         std::uint32_t col, const base::GridIndex* grid);
model::CellFormat resolve_format_with_cell_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                                  std::uint32_t col, const model::CellFormat* table_format,
                                                  const model::CellFormat* cell_format, const base::GridIndex* grid);
// An empty cell id text finds no properties.
model::CellFormat get_resolved_format(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                                      std::uint32_t row, std::uint32_t col, const model::CellFormat* table_format,
                                      const base::GridIndex* grid);

// What number-format inheritance needs of the cells' formulas (the cell
// mirror provides it).
class FormulaCellSource {
 public:
  struct Position {
    base::SheetId sheet;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
  };
  virtual ~FormulaCellSource() = default;
  // The first single-cell identity reference of the cell's formula, in
  // stored order; none without a formula or such a reference.
  virtual std::optional<base::CellId> first_cell_reference(base::CellId cell) const = 0;
  virtual std::optional<Position> position_of(base::CellId cell) const = 0;
};
using TableFormatAt = std::function<std::optional<model::CellFormat>(base::SheetId, std::uint32_t, std::uint32_t)>;
using GridIndexOf = std::function<const base::GridIndex*(base::SheetId)>;
inline constexpr int kNumberFormatInheritDepth = 8;
std::optional<std::string> infer_number_format(base::CellId cell, const FormulaCellSource& cells,
                                               const WorkbookStorage& storage, const TableFormatAt& table_format_at,
                                               const GridIndexOf& grid_index_of, int depth = kNumberFormatInheritDepth);

// Every readable entry of the sheet's "properties", in map order.
std::vector<std::pair<std::string, CellProperties>> read_all_cell_properties(const WorkbookStorage& storage,
                                                                             base::SheetId sheet);

// Writers: one transaction with origin "user" each (a cell's properties join
// a transaction already open); nothing is written when the sheet has no
// "properties" map.
void write_cell_properties(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                           const CellProperties& properties);
void merge_cell_format_into_properties(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                                       const model::CellFormat& format);
// These two join a transaction the caller holds open.
void set_format_for_cells(const WorkbookStorage& storage, base::SheetId sheet, std::span<const std::string> cell_id_texts,
                          const model::CellFormat& format);
void clear_format_for_cells(const WorkbookStorage& storage, base::SheetId sheet,
                            std::span<const std::string> cell_id_texts);

}  // namespace document
