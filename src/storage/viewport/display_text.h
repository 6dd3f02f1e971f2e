// The display text of a value shown at a position: the cell's layered format
// (column, row, table, its own), number-format inheritance through a
// formula's first reference, then the value under that number format in the
// workbook's locale. No conditional style or merge is considered.
//
//   storage::DisplayTexts texts(engine);
//   std::string shown = texts.render(value, sheet, row, col);
//   storage::fill_display_texts(engine, recalc.changed_cells);
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/id.h"
#include "document/format_layers.h"
#include "mirror/cell_mirror.h"
#include "storage/cell_display.h"
#include "scheduler/recalc_result.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"

namespace storage {

class DisplayTexts {
 public:
  explicit DisplayTexts(const StorageEngine& engine);
  // The format a cell shows with before conditional styles: its layers,
  // then the inferred number format when it has a cell and none (or
  // "General") of its own. Theme colours are not resolved here.
  model::CellFormat layered_format(base::SheetId sheet, std::optional<base::CellId> cell, std::uint32_t row,
                                   std::uint32_t col) const;
  std::string render(const values::CellValue& value, base::SheetId sheet, std::uint32_t row, std::uint32_t col) const;
  // The same for a cell already known (none for a position without one).
  std::string render(const values::CellValue& value, base::SheetId sheet, std::optional<base::CellId> cell,
                     std::uint32_t row, std::uint32_t col) const;

 private:
  const StorageEngine& engine_;
  MirrorFormulaCells formula_cells_;
  document::GridIndexOf grid_of_;
  document::TableFormatAt table_format_at_;
};

// Sets the display text of every placed change whose sheet id reads as a
// UUID, replacing what it had; other entries keep theirs.
void fill_display_texts(const StorageEngine& engine, std::span<scheduler::ChangedCell> changed_cells);

}  // namespace storage
