#include "storage/mirror_formula_cells.h"

#include <variant>

namespace storage {

std::optional<base::CellId> MirrorFormulaCells::first_cell_reference(base::CellId cell) const {
  const formula::IdentityFormula* f = mirror_.formula_of(cell);
  if (!f) return std::nullopt;
  for (const formula::IdentityRef& r : f->refs)
    if (const auto* c = std::get_if<formula::IdentityCellRef>(&r)) return c->id;
  return std::nullopt;
}

std::optional<MirrorFormulaCells::Position> MirrorFormulaCells::position_of(base::CellId cell) const {
  auto at = mirror_.locate(cell);
  if (!at) return std::nullopt;
  return Position{at->sheet, at->row, at->col};
}

}  // namespace storage
