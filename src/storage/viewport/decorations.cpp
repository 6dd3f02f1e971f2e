#include "storage/viewport/decorations.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include "document/comments_doc.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/sparkline_doc.h"
#include "storage/cell_hyperlinks.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

namespace key = document::key;

std::optional<crdt::MapRef> sheet_submap(const document::WorkbookStorage& storage, base::SheetId sheet,
                                         std::string_view name) {
  return document::get_sheet_submap_by_id(storage.sheets, sheet, name);
}

// The "h" text of a cell entry of the sheet's "cells" map.
std::optional<std::string> hyperlink_of(const crdt::MapRef& cells, std::string_view cell_id_text) {
  auto entry = crdt::as_map(cells.get(cell_id_text));
  if (!entry) return std::nullopt;
  return string_at(*entry, key::kHyperlink);
}

boost::unordered_flat_set<base::CellId, base::IdHash> commented_cells(const document::WorkbookStorage& storage,
                                                                     base::SheetId sheet) {
  boost::unordered_flat_set<base::CellId, base::IdHash> out;
  for (const std::string& ref : comment_cell_refs(storage, sheet))
    if (auto id = base::parse_id_hex(ref)) out.insert(base::CellId{*id});
  return out;
}

}  // namespace

std::vector<std::string> comment_cell_refs(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto comments = sheet_submap(storage, sheet, key::kComments);
  if (!comments) return {};
  boost::unordered_flat_set<std::string> refs;
  for (const std::string& k : comments->keys())
    if (auto c = document::read_comment(comments->get(k))) refs.insert(std::move(c->cell_ref));
  return {refs.begin(), refs.end()};
}

std::optional<std::string> read_cell_hyperlink(const document::WorkbookStorage& storage, base::SheetId sheet,
                                               std::uint32_t row, std::uint32_t col) {
  auto cells = sheet_submap(storage, sheet, key::kCells);
  if (!cells) return std::nullopt;
  auto cell = cell_id_text_at(storage.sheets, base::id_hex(sheet), row, col);
  if (!cell) return std::nullopt;
  return hyperlink_of(*cells, *cell);
}

bool has_sparkline_at(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                      std::uint32_t col) {
  return document::has_sparkline_at(storage.sheets, sheet, row, col);
}

SheetDecorations::SheetDecorations(const StorageEngine& engine, base::SheetId sheet)
    : engine_(engine),
      sheet_(sheet),
      grid_(nullptr),
      commented_(commented_cells(engine.storage, sheet)),
      cells_(sheet_submap(engine.storage, sheet, key::kCells)),
      sparklines_(sheet_submap(engine.storage, sheet, key::kSparklines)) {
  if (auto it = engine.grids.find(sheet); it != engine.grids.end()) grid_ = it->second.get();
}

bool SheetDecorations::has_formula(base::CellId cell) const {
  if (engine_.scheduler && engine_.scheduler->formula_texts.contains(cell)) return true;
  return engine_.mirror && engine_.mirror->formula_of(cell) != nullptr;
}

bool SheetDecorations::has_sparkline(std::uint32_t row, std::uint32_t col) const {
  return sparklines_ && sparklines_->size() != 0 && sparklines_->contains(document::sparkline_index_key(row, col));
}

// The engine's grid index holds the document's "cellGrid" by position, so it
// finds the cell without walking the orders.
bool SheetDecorations::has_hyperlink(std::uint32_t row, std::uint32_t col) const {
  if (!cells_ || !grid_) return false;
  auto cell = grid_->cell_at(row, col);
  return cell && hyperlink_of(*cells_, base::id_hex(*cell)).has_value();
}

std::uint16_t SheetDecorations::position_marks(base::CellId cell, std::uint32_t row, std::uint32_t col) const {
  std::uint16_t flags = 0;
  if (has_comment(cell)) flags |= kFlagComment;
  if (has_sparkline(row, col)) flags |= kFlagSparkline;
  if (has_hyperlink(row, col)) flags |= kFlagHyperlink;
  return flags;
}

std::uint16_t SheetDecorations::of(base::CellId cell, std::uint32_t row, std::uint32_t col) const {
  return static_cast<std::uint16_t>(position_marks(cell, row, col) | (has_formula(cell) ? kFlagFormula : 0));
}

void mark_changed_cell_flags(const StorageEngine& engine, std::span<scheduler::ChangedCell> changed_cells) {
  boost::unordered_flat_map<base::SheetId, std::unique_ptr<SheetDecorations>, base::IdHash> sheets;
  for (scheduler::ChangedCell& c : changed_cells) {
    if (c.row == scheduler::kUnplaced || c.col == scheduler::kUnplaced) continue;
    auto sheet_id = base::parse_uuid(c.sheet_id);
    auto cell_id = base::parse_uuid(c.cell_id);
    if (!sheet_id || !cell_id) continue;
    const base::SheetId sheet{*sheet_id};
    const base::CellId cell{*cell_id};
    auto& marks = sheets[sheet];
    if (!marks) marks = std::make_unique<SheetDecorations>(engine, sheet);
    // The formula test falls back to the mirror's cell at the position here.
    const bool formula = (engine.scheduler && engine.scheduler->formula_texts.contains(cell)) ||
                         (engine.mirror && engine.mirror->has_formula_at(sheet, c.row, c.col));
    c.extra_flags |= static_cast<std::uint16_t>(marks->position_marks(cell, c.row, c.col) | (formula ? kFlagFormula : 0));
  }
}

}  // namespace storage
