// Which identity holds each position of a sheet, as the document says.
// Replicas that claim one empty position at once (typing there, binding it
// for a formula, typing after a clear that returned ids) each record their
// own identity there. Every replica and every reload settles the claims the
// same way:
//   - a claim is an identity's "cellPos" entry, or a "cellGrid" entry naming
//     an identity that has no "cellPos" entry;
//   - an identity with a "cells" entry beats one without (what a user typed
//     is kept over a bare identity that formulas bound);
//   - among the rest, the identity "cellGrid" names at the position wins
//     (the document's own conflict order), else the smallest identity.
// The others stay in the document without a place; whatever reads them
// reads the winner.
//
//   auto places = document::resolve_cell_places(sheet_map, row_index, col_index);
//   for (auto [cell, pos] : places.placed) ...
#pragma once
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/grid_index.h"
#include "base/hash.h"
#include "base/id.h"
#include "crdt/doc.h"
#include "document/reads.h"
#include "formula/identity.h"

namespace document {

// A displaced identity and the cell that holds its place now.
using DisplacedCells = boost::unordered_flat_map<base::CellId, base::CellId, base::IdHash>;

struct CellPlaces {
  std::vector<std::pair<base::CellId, base::GridPos>> placed;  // by identity text
  DisplacedCells displaced;
};

// The sheet map's claims settled; positions come from the orders' indexes
// (first occurrence of each id; entries that are no id name nothing).
CellPlaces resolve_cell_places(const crdt::MapRef& sheet_map, const IdTextIndex& rows, const IdTextIndex& cols);

// The formula with displaced identities replaced by their holders; none when
// it refers to none of them.
std::optional<formula::IdentityFormula> formula_with_holders(const formula::IdentityFormula& f,
                                                             const DisplacedCells& displaced);

}  // namespace document
