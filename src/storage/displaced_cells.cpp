#include "storage/displaced_cells.h"

#include <memory>
#include <utility>

#include "document/reads.h"
#include "formula/identity.h"
#include "mirror/resolvers.h"
#include "scheduler/registration.h"
#include "storage/formula_conversion.h"

namespace storage {


void register_formula_from_identity(StorageEngine& engine, base::CellId cell, SheetId sheet, std::string fallback_text,
                                    bool rebuilding) {
  std::string text = std::move(fallback_text);
  if (const formula::IdentityFormula* identity = engine.mirror->formula_of(cell))
    text = to_a1_display(engine, sheet, *identity);
  if (!text.empty() && text.front() != '=') text.insert(text.begin(), '=');
  scheduler::register_cell_formula(*engine.scheduler, *engine.mirror, cell, sheet, std::move(text), rebuilding);
}

bool retarget_displaced(mirror::CellMirror& mirror, base::CellId cell, const DisplacedCells& displaced) {
  if (displaced.empty()) return false;
  const formula::IdentityFormula* f = mirror.formula_of(cell);
  if (f == nullptr) return false;
  auto moved = document::formula_with_holders(*f, displaced);
  if (!moved) return false;
  mirror.set_formula(cell, std::make_shared<const formula::IdentityFormula>(std::move(*moved)));
  return true;
}

std::vector<base::CellId> rebind_displaced(StorageEngine& engine, const DisplacedCells& displaced, bool rebuilding) {
  std::vector<base::CellId> rebound;
  if (displaced.empty()) return rebound;
  std::vector<std::pair<base::CellId, std::string>> again;
  for (const auto& [cell, text] : engine.scheduler->formula_texts)
    if (retarget_displaced(*engine.mirror, cell, displaced)) again.emplace_back(cell, text);
  for (auto& [cell, text] : again) {
    auto sheet = engine.mirror->sheet_of(cell);
    if (!sheet) continue;
    register_formula_from_identity(engine, cell, *sheet, std::move(text), rebuilding);
    rebound.push_back(cell);
  }
  return rebound;
}

bool identity_form_readable(const formula::IdentityFormula& identity, formula::ReferenceDisplay& display) {
  for (const formula::IdentityRef& ref : identity.refs)
    if (!std::holds_alternative<formula::IdentityCellRef>(ref) && !std::holds_alternative<formula::IdentityRangeRef>(ref))
      return false;
  return !names_cell_where(identity, [&](base::CellId id) { return !display.cell_position(id); });
}

std::string stored_formula_text(const formula::IdentityFormula* identity, formula::ReferenceDisplay& display,
                                std::string text) {
  if (identity == nullptr || !identity_form_readable(*identity, display)) return text;
  return formula::render_identity_formula_a1(*identity, display, false);
}

std::vector<base::CellId> reread_formulas_naming(StorageEngine& engine,
                                                 const boost::unordered_flat_set<base::CellId, base::IdHash>& gone) {
  std::vector<base::CellId> reread;
  if (gone.empty()) return reread;
  auto names_gone = [&](const formula::IdentityFormula& f) {
    return names_cell_where(f, [&](base::CellId id) { return gone.contains(id); });
  };
  std::vector<std::pair<base::CellId, std::string>> again;
  for (const auto& [cell, text] : engine.scheduler->formula_texts)
    if (const formula::IdentityFormula* f = engine.mirror->formula_of(cell); f && names_gone(*f))
      again.emplace_back(cell, text);
  for (auto& [cell, text] : again) {
    auto sheet = engine.mirror->sheet_of(cell);
    if (!sheet) continue;
    auto stored = document::read_cell_snapshot(engine.storage, *sheet, cell);
    if (stored && stored->formula) text = *stored->formula;
    mirror::MirrorReferenceDisplay display(*engine.mirror, *sheet);
    text = stored_formula_text(stored && stored->identity ? &*stored->identity : nullptr, display, std::move(text));
    if (auto identity = to_identity_formula(engine, *sheet, text))
      engine.mirror->set_formula(cell, std::make_shared<const formula::IdentityFormula>(std::move(*identity)));
    register_formula_from_identity(engine, cell, *sheet, std::move(text), false);
    reread.push_back(cell);
  }
  return reread;
}

}  // namespace storage
