#include "storage/compute_sheets.h"

#include <boost/unordered/unordered_flat_set.hpp>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "document/keys.h"
#include "document/reads.h"
#include "formula/normalize.h"
#include "scheduler/parallel_levels.h"
#include "scheduler/registration.h"
#include "mirror/resolvers.h"
#include "storage/displaced_cells.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace storage {

namespace {

using values::ComputeError;

// A stored formula as the parser expects it: entities decoded, file-format
// prefixes stripped, a leading "=" (an empty text stays empty).
std::string normalize_stored_formula(std::string_view text) {
  if (text.empty()) return {};
  std::string out = formula::decode_xml_entities(text).value_or(std::string(text));
  out = formula::strip_function_prefixes(out);
  if (out.empty() || out.front() != '=') out.insert(out.begin(), '=');
  return out;
}

}  // namespace

std::expected<std::unique_ptr<base::GridIndex>, ComputeError> load_grid_index(
    const document::WorkbookStorage& storage, base::SheetId sheet, const model::SheetSnapshot& snapshot,
    std::shared_ptr<base::IdAllocator> allocator) {
  std::vector<base::OrderPiece> rows, cols;
  if (auto map = document::get_sheet_map(storage.sheets, base::id_hex(sheet))) {
    if (auto a = document::get_row_order_array(*map)) rows = document::read_id_order_pieces(*a);
    if (auto a = document::get_col_order_array(*map)) cols = document::read_id_order_pieces(*a);
  }
  std::unique_ptr<base::GridIndex> grid;
  if (rows.empty() && cols.empty()) {
    auto fresh = base::GridIndex::create(sheet, snapshot.rows, snapshot.cols, std::move(allocator));
    if (!fresh) return std::unexpected(ComputeError::invalid_input("identity allocator exhausted"));
    grid = std::make_unique<base::GridIndex>(std::move(*fresh));
  } else {
    auto read = base::GridIndex::from_order_pieces(sheet, rows, cols, std::move(allocator));
    if (!read) return std::unexpected(ComputeError::invalid_input("identity allocator exhausted"));
    grid = std::make_unique<base::GridIndex>(std::move(*read));
  }
  for (const auto& cell : snapshot.cells) {
    auto cid = cell.cell_id.get();
    if (!cid) continue;
    if (!grid->bind_cell_id(base::CellId{*cid}, cell.row, cell.col))
      return std::unexpected(ComputeError::invalid_input("identity allocator exhausted"));
  }
  return grid;
}

void load_mirror_hidden_rows(mirror::CellMirror& mirror, const document::WorkbookStorage& storage, base::SheetId sheet) {
  if (mirror.sheet(sheet) == nullptr) return;
  for (std::uint32_t row : read_hidden_indexes(storage, sheet, true)) mirror.set_row_hidden(sheet, row, true);
}

void register_sheet_formulas(scheduler::Scheduler& s, mirror::CellMirror& mirror,
                             std::span<const model::SheetSnapshot> sheets) {
  std::vector<std::string> sheet_names;
  sheet_names.reserve(mirror.sheets().size());
  for (const auto& [id, sm] : mirror.sheets()) sheet_names.push_back(sm->name);
  std::vector<scheduler::FormulaToRegister> formulas;
  std::vector<const model::CellData*> sources;
  for (const model::SheetSnapshot& sheet : sheets) {
    auto sid = sheet.id.get();
    if (!sid) continue;
    for (const auto& cell : sheet.cells) {
      if (!cell.formula) continue;
      // A cell id that is no identity counts as the zero identity.
      const base::CellId id{cell.cell_id.get().value_or(base::Id128{})};
      formulas.push_back({id, SheetId{*sid}, {}});
      sources.push_back(&cell);
    }
  }
  scheduler::for_each_on_pool(formulas.size(), [&](std::size_t i) {
    const model::CellData& cell = *sources[i];
    std::string text = normalize_stored_formula(cell.formula->view());
    // A stored identity form says which cells the formula reads.
    if (!text.empty() && cell.identity_formula) {
      mirror::MirrorReferenceDisplay display(mirror, formulas[i].sheet);
      text = stored_formula_text(&*cell.identity_formula, display, std::move(text));
    }
    if (!text.empty()) text = formula::normalize_formula_text(text, sheet_names);
    formulas[i].text = std::move(text);
  });
  scheduler::register_cell_formulas(s, mirror, std::move(formulas), true);
}

std::expected<void, ComputeError> add_compute_sheet(scheduler::Scheduler& s, StorageEngine& e,
                                                    model::SheetSnapshot sheet) {
  if (auto id = sheet.id.get(); !id) return std::unexpected(ComputeError::uuid_parse(id.error()));
  model::SheetSnapshot formulas;
  formulas.id = sheet.id;
  for (const auto& cell : sheet.cells)
    if (cell.formula) formulas.cells.push_back(cell);
  if (auto r = e.mirror->load_sheet(std::move(sheet)); !r) return std::unexpected(r.error());
  register_sheet_formulas(s, *e.mirror, std::span(&formulas, 1));
  s.graph.rebuild_range_index();
  return {};
}

std::vector<base::CellId> rebind_formulas_naming(scheduler::Scheduler& s, mirror::CellMirror& mirror,
                                                 std::string_view sheet_name) {
  const std::string wanted = base::to_lower(base::nfc(sheet_name));
  std::vector<scheduler::FormulaToRegister> again;
  if (wanted.empty()) return {};
  for (const auto& [cell, text] : s.formula_texts) {
    // Only a sheet-qualified reference can name a sheet.
    if (text.find('!') == std::string::npos) continue;
    if (base::to_lower(base::nfc(text)).find(wanted) == std::string::npos) continue;
    if (auto sheet = mirror.sheet_of(cell)) again.push_back({cell, *sheet, text});
  }
  std::vector<base::CellId> cells;
  cells.reserve(again.size());
  for (const auto& f : again) cells.push_back(f.cell);
  if (!again.empty()) {
    scheduler::register_cell_formulas(s, mirror, std::move(again), true);
    s.graph.rebuild_range_index();
  }
  return cells;
}

scheduler::RecalcOutcome remove_compute_sheet(scheduler::Scheduler& s, StorageEngine& e, base::SheetId sheet) {
  std::vector<base::CellId> cells;
  if (const mirror::SheetMirror* sm = e.mirror->sheet(sheet)) {
    cells.reserve(sm->records.size());
    for (const auto& [id, record] : sm->records) cells.push_back(id);
  }
  const boost::unordered_flat_set<base::CellId, base::IdHash> own(cells.begin(), cells.end());
  boost::unordered_flat_set<base::CellId, base::IdHash> seen;
  std::vector<base::CellId> dependents;
  for (base::CellId c : cells)
    if (const graph::CellIdSet* d = s.graph.dependents(c))
      d->for_each([&](base::CellId r) {
        if (!own.contains(r) && seen.insert(r).second) dependents.push_back(r);
      });
  for (base::CellId c : cells) {
    s.graph.remove_cell(c);
    s.formulas.erase(c);
    s.formula_texts.erase(c);
    s.range_rects.erase(c);
  }
  // Rectangles on the sheet leave the other formulas' lists, order kept.
  std::vector<std::pair<base::CellId, std::vector<graph::PrecedentEntry>>> trimmed;
  s.graph.for_each_precedents([&](base::CellId cell, graph::PrecedentList list) {
    bool touches = false;
    for (const auto& p : list) touches = touches || (p.is_range() && p.range_key().sheet == sheet);
    if (!touches) return;
    std::vector<graph::PrecedentEntry> kept;
    for (const auto& p : list)
      if (!(p.is_range() && p.range_key().sheet == sheet)) kept.push_back(p);
    trimmed.emplace_back(cell, std::move(kept));
  });
  for (auto& [cell, kept] : trimmed) {
    s.graph.remove_precedents(cell);
    s.graph.set_precedents(cell, std::move(kept), false);
  }
  s.graph.rebuild_range_index();
  std::string name;
  if (const mirror::SheetMirror* sm = e.mirror->sheet(sheet)) name = sm->name;
  e.mirror->remove_sheet(sheet);
  for (base::CellId c : rebind_formulas_naming(s, *e.mirror, name))
    if (seen.insert(c).second) dependents.push_back(c);
  for (const auto& [cell, kept] : trimmed)
    if (seen.insert(cell).second) dependents.push_back(cell);
  if (dependents.empty()) return scheduler::RecalcResult{};
  return scheduler::recalc_incremental(s, *e.mirror, dependents);
}

}  // namespace storage
