#include "storage/copy_range.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/col_letters.h"
#include "document/format_layers.h"
#include "formula/shift_refs.h"
#include "mirror/resolvers.h"
#include "storage/cell_editing.h"
#include "storage/mutation_executor.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"

namespace storage {
namespace {

using values::CellValue;
using values::ComputeError;

// A source cell as read before the copy writes anything.
struct Captured {
  std::uint32_t row = 0, col = 0;  // target
  CellValue value;
  std::optional<std::string> formula;  // relocated A1 text without "="
  std::optional<model::CellFormat> format;
};

// Shows relocated references: each stands for a place of its own, under an
// id that names no cell; every other id is shown where the mirror has it.
class RelocatedDisplay final : public formula::ReferenceDisplay {
 public:
  RelocatedDisplay(const mirror::CellMirror& m, base::SheetId current) : mirror_(m, current), current_(current) {}
  base::CellId place(CellPosition p) {
    const base::CellId id{~std::uint64_t{0}, placed_.size()};
    placed_.insert_or_assign(id, p);
    return id;
  }
  std::optional<CellPosition> cell_position(base::CellId id) override {
    if (auto it = placed_.find(id); it != placed_.end()) return it->second;
    return mirror_.cell_position(id);
  }
  std::optional<std::string> sheet_name(base::SheetId sheet) override { return mirror_.sheet_name(sheet); }
  base::SheetId current_sheet() override { return current_; }

 private:
  mirror::MirrorReferenceDisplay mirror_;
  base::SheetId current_;
  boost::unordered_flat_map<base::CellId, CellPosition, base::IdHash> placed_;
};

// Where a reference's cell is: its sheet and place, or the formula's own
// place on the default sheet when the cell is gone.
formula::ReferenceDisplay::CellPosition locate(const mirror::CellMirror& m, base::CellId id, base::SheetId fallback,
                                               std::uint32_t row, std::uint32_t col) {
  if (auto sheet = m.sheet_of(id))
    if (auto pos = m.position_in_sheet(*sheet, id)) return {*sheet, pos->row, pos->col};
  return {fallback, row, col};
}

}  // namespace

std::vector<formula::RefPositionEntry> ref_position_entries(const mirror::CellMirror& m, const formula::IdentityFormula& f,
                                                            base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  std::vector<formula::RefPositionEntry> entries;
  entries.reserve(f.refs.size());
  for (const formula::IdentityRef& ref : f.refs) {
    formula::RefPositionEntry e;
    e.tag = static_cast<std::uint8_t>(ref.index());
    if (const auto* c = std::get_if<formula::IdentityCellRef>(&ref)) {
      const auto a = locate(m, c->id, sheet, row, col);
      e.positions = {a.row, a.col, 0, 0};
    } else if (const auto* r = std::get_if<formula::IdentityRangeRef>(&ref)) {
      const auto a = locate(m, r->start_id, sheet, row, col), b = locate(m, r->end_id, sheet, row, col);
      e.positions = {a.row, a.col, b.row, b.col};
    }
    entries.push_back(e);
  }
  return entries;
}

std::string render_shifted_formula(const mirror::CellMirror& m, const formula::IdentityFormula& f, base::SheetId target,
                                   std::span<const formula::ShiftedRefPosition> shifted) {
  // Each moved reference stays on the sheet its cell is on now.
  auto sheet_of = [&](base::CellId id) { return locate(m, id, target, 0, 0).sheet; };
  RelocatedDisplay display(m, target);
  formula::IdentityFormula moved = f;
  for (const formula::ShiftedRefPosition& s : shifted) {
    if (s.out_of_bounds || s.index >= moved.refs.size()) continue;
    const auto i = static_cast<std::size_t>(s.index);
    if (auto* c = std::get_if<formula::IdentityCellRef>(&moved.refs[i])) {
      c->id = display.place({sheet_of(c->id), s.row, s.col});
    } else if (auto* r = std::get_if<formula::IdentityRangeRef>(&moved.refs[i])) {
      const base::SheetId start_sheet = sheet_of(r->start_id), end_sheet = sheet_of(r->end_id);
      r->start_id = display.place({start_sheet, s.row, s.col});
      r->end_id = display.place({end_sheet, s.end_row.value_or(s.row), s.end_col.value_or(s.col)});
    }
  }
  std::string text = formula::render_identity_formula_a1(moved, display, false);
  return text.size() < 2 ? std::string() : text.substr(1);
}

namespace {

// The formula of the source cell at (row, col) moved to (to_row, to_col) of
// the target sheet, as A1 text without "="; empty when it shows as "=" alone.
std::string relocate(const mirror::CellMirror& m, const formula::IdentityFormula& f, base::SheetId target,
                     std::uint32_t row, std::uint32_t col, std::uint32_t to_row, std::uint32_t to_col) {
  const auto entries = ref_position_entries(m, f, target, row, col);
  return render_shifted_formula(m, f, target,
                                formula::shift_ref_positions(f.refs, entries, row, col, to_row, to_col));
}

std::expected<void, ComputeError> check_copy(const StorageEngine& engine, const CopyRange& k) {
  if (auto ok = check_rect(k.source); !ok) return ok;
  const std::uint64_t height = k.source.end_row - k.source.start_row, width = k.source.end_col - k.source.start_col;
  const std::uint64_t end_row = std::uint64_t{k.target_row} + (k.transpose ? width : height);
  const std::uint64_t end_col = std::uint64_t{k.target_col} + (k.transpose ? height : width);
  // Every target place lies inside the largest sheet.
  if (end_row >= base::kMaxRows || end_col >= base::kMaxCols)
    return std::unexpected(ComputeError::invalid_input(
        "Range (" + std::to_string(k.target_row) + "," + std::to_string(k.target_col) + ")..(" +
        std::to_string(end_row) + "," + std::to_string(end_col) + ") exceeds sheet bounds (" +
        std::to_string(base::kMaxRows) + "x" + std::to_string(base::kMaxCols) + ")"));
  if ((height + 1) * (width + 1) > kMaxCopiedPositions)
    return std::unexpected(ComputeError::invalid_input("copyRange covers " + std::to_string((height + 1) * (width + 1)) +
                                                       " positions, more than the cap of " +
                                                       std::to_string(kMaxCopiedPositions)));
  for (base::SheetId s : {k.source_sheet, k.target_sheet})
    if (!engine.grids.contains(s) || !engine.mirror->sheet(s))
      return std::unexpected(ComputeError::sheet_not_found(base::id_hex(s)));
  return {};
}

std::vector<Captured> capture(const StorageEngine& engine, const CopyRange& k) {
  const mirror::CellMirror& m = *engine.mirror;
  const bool formats = k.copy_type == CopyType::All || k.copy_type == CopyType::Formats;
  const bool relocate_formulas = k.copy_type == CopyType::All || k.copy_type == CopyType::Formulas;
  const base::GridIndex* grid = engine.grid(k.source_sheet);
  std::vector<Captured> out;
  for (std::uint32_t r = k.source.start_row; r <= k.source.end_row; ++r)
    for (std::uint32_t c = k.source.start_col; c <= k.source.end_col; ++c) {
      const std::uint32_t dr = r - k.source.start_row, dc = c - k.source.start_col;
      Captured cap;
      cap.row = k.target_row + (k.transpose ? dc : dr);
      cap.col = k.target_col + (k.transpose ? dr : dc);
      if (const CellValue* v = m.value_at(k.source_sheet, r, c)) cap.value = *v;
      const std::optional<base::CellId> cell = m.cell_id_at(k.source_sheet, r, c);
      const formula::IdentityFormula* f = cell ? m.formula_of(*cell) : nullptr;
      if (f && relocate_formulas) cap.formula = relocate(m, *f, k.target_sheet, r, c, cap.row, cap.col);
      if (k.skip_blanks && !f && cap.value.is_null()) continue;
      if (formats && cell)
        cap.format = document::get_resolved_format(engine.storage, k.source_sheet, base::id_hex(*cell), r, c, nullptr,
                                                   grid);
      out.push_back(std::move(cap));
    }
  return out;
}

}  // namespace

void add_format_only_changes(const StorageEngine& engine, base::SheetId sheet,
                             std::span<const std::pair<base::CellId, CellPosition>> formatted,
                             scheduler::RecalcResult& recalc) {
  // Targets that only took a format are drawn again too.
  const std::string sheet_hex = base::id_hex(sheet);
  boost::unordered_flat_set<std::string> listed;
  for (const scheduler::ChangedCell& c : recalc.changed_cells) listed.insert(c.cell_id);
  for (const auto& [cell, at] : formatted) {
    std::string hex = base::id_hex(cell);
    if (!listed.insert(hex).second) continue;
    scheduler::ChangedCell c;
    c.cell_id = std::move(hex);
    c.sheet_id = sheet_hex;
    c.row = at.row;
    c.col = at.col;
    if (const CellValue* v = engine.mirror->value_at(sheet, at.row, at.col)) c.value = *v;
    recalc.changed_cells.push_back(std::move(c));
  }
}

std::expected<MutationResult, ComputeError> copy_range(StorageEngine& engine, const CopyRange& k) {
  if (auto ok = check_copy(engine, k); !ok) return std::unexpected(ok.error());
  const std::vector<Captured> captured = capture(engine, k);
  const base::SheetId sheet = k.target_sheet;
  std::vector<CellWrite> writes;
  std::vector<std::pair<base::CellId, const Captured*>> formatted;
  std::vector<CellValue> previous;
  {
    auto txn = user_transaction(engine);
    // The orders reach the farthest target first, so every place has an identity to take.
    std::uint32_t far_row = 0, far_col = 0;
    for (const Captured& cap : captured) far_row = std::max(far_row, cap.row), far_col = std::max(far_col, cap.col);
    if (!captured.empty() && !grow_sheet_to(engine, *txn, sheet, far_row, far_col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    base::GridIndex& grid = *engine.grid(sheet);
    auto cell_for = [&](const Captured& cap, bool create) -> std::expected<std::optional<base::CellId>, ComputeError> {
      if (auto cell = resolve_cell_id_at(engine, sheet, cap.row, cap.col)) return cell;
      if (!create) return std::nullopt;
      auto fresh = engine.id_allocator->allocate();
      if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      const base::CellId cell{*fresh};
      grid.bind_cell_id(cell, cap.row, cap.col);
      document::record_grid_cell(*txn, engine.storage.sheets, sheet, cap.row, cap.col, cell);
      engine.mirror->place_empty_record(sheet, cell, cap.row, cap.col);
      return cell;
    };
    for (const Captured& cap : captured) {
      if (k.copy_type == CopyType::Formats) {
        if (!cap.format) continue;
      } else {
        const bool blank = !cap.formula && cap.value.is_null();
        auto cell = cell_for(cap, !blank);
        if (!cell) return std::unexpected(cell.error());
        if (*cell) {
          ClassifiedInput in = cap.formula && !cap.formula->empty() ? ClassifiedInput{CellValue{}, cap.formula}
                                                                    : ClassifiedInput{cap.formula ? CellValue{} : cap.value,
                                                                                      std::nullopt};
          const bool remove = !in.formula && in.value.is_null();
          writes.push_back({**cell, cap.row, cap.col, std::move(in), remove});
        }
      }
      if (cap.format) {
        auto cell = cell_for(cap, true);
        if (!cell) return std::unexpected(cell.error());
        document::merge_cell_format_into_properties(engine.storage, sheet, base::id_hex(**cell), *cap.format);
        formatted.emplace_back(**cell, &cap);
      }
    }
    previous = store_cells_input(engine, sheet, writes);
  }
  auto recalc = register_cell_writes(engine, sheet, writes, previous);
  if (!recalc) return std::unexpected(recalc.error());
  std::vector<std::pair<base::CellId, CellPosition>> drawn;
  for (const auto& [cell, cap] : formatted) drawn.push_back({cell, {cap->row, cap->col}});
  add_format_only_changes(engine, sheet, drawn, *recalc);
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

}  // namespace storage
