// The marks a drawn cell carries beside its value and format: it holds a
// formula, a comment or note is attached, a sparkline sits in it, it has a
// hyperlink. They travel as bits of a cell's 16-bit flags, whose low three
// bits carry the value kind.
//
//   storage::SheetDecorations marks(engine, sheet);   // reads the sheet once
//   flags |= marks.of(cell, row, col);
#pragma once
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/workbook_document.h"
#include "scheduler/recalc_result.h"
#include "storage/storage_engine.h"

namespace storage {

// Value kinds of the low three bits.
enum class WireValueType : std::uint16_t { Empty = 0, Number = 1, Text = 2, Boolean = 3, Error = 4 };
inline constexpr std::uint16_t kFlagFormula = 0x0008;
inline constexpr std::uint16_t kFlagComment = 0x0010;
inline constexpr std::uint16_t kFlagSparkline = 0x0020;
inline constexpr std::uint16_t kFlagHyperlink = 0x0040;
// A data bar or icon of a conditional format is drawn in the cell.
inline constexpr std::uint16_t kFlagCfOverlay = 0x0400;

// The distinct "cellRef" texts of the sheet's comments, in no particular order.
std::vector<std::string> comment_cell_refs(const document::WorkbookStorage& storage, base::SheetId sheet);
// The "h" text of the cell at the position (an empty text counts).
std::optional<std::string> read_cell_hyperlink(const document::WorkbookStorage& storage, base::SheetId sheet,
                                               std::uint32_t row, std::uint32_t col);
bool has_sparkline_at(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                      std::uint32_t col);

// One sheet's decoration sources, read once for many cells.
class SheetDecorations {
 public:
  SheetDecorations(const StorageEngine& engine, base::SheetId sheet);
  // The formula and comment bits follow the cell; the sparkline and
  // hyperlink bits the position (a merged area's covered positions show
  // their anchor's cell but keep their own links).
  std::uint16_t of(base::CellId cell, std::uint32_t row, std::uint32_t col) const;
  // The same without the formula bit.
  std::uint16_t position_marks(base::CellId cell, std::uint32_t row, std::uint32_t col) const;
  // Whether the scheduler knows the cell's formula text, else whether the
  // mirror's record holds a formula.
  bool has_formula(base::CellId cell) const;
  bool has_comment(base::CellId cell) const { return commented_.contains(cell); }
  bool has_sparkline(std::uint32_t row, std::uint32_t col) const;
  bool has_hyperlink(std::uint32_t row, std::uint32_t col) const;

 private:
  const StorageEngine& engine_;
  base::SheetId sheet_;
  const base::GridIndex* grid_;
  boost::unordered_flat_set<base::CellId, base::IdHash> commented_;
  std::optional<crdt::MapRef> cells_;
  std::optional<crdt::MapRef> sparklines_;
};

// ORs the decoration bits into each placed change whose sheet and cell ids
// read as UUIDs; bits already set stay set.
void mark_changed_cell_flags(const StorageEngine& engine, std::span<scheduler::ChangedCell> changed_cells);

}  // namespace storage
