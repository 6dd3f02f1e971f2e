// Identities that lost their place to another cell. Replicas that bound a
// position concurrently each minted an identity for it; the document keeps
// one at the place, and every formula that bound another must read that one,
// or each replica's formulas would read a different cell.
//
//   DisplacedCells gone;
//   gone.insert_or_assign(loser, holder);
//   auto rebound = storage::rebind_displaced(engine, gone, false);
#pragma once
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/id.h"
#include "document/cell_places.h"
#include "formula/identity.h"
#include "mirror/cell_mirror.h"
#include "storage/storage_engine.h"

namespace storage {

using document::DisplacedCells;

// Points the formula of `cell` at the holders of the displaced identities it
// refers to; false when it refers to none (or the cell holds no formula).
bool retarget_displaced(mirror::CellMirror& mirror, base::CellId cell, const DisplacedCells& displaced);

// Every registered formula that refers to a displaced identity refers to the
// holder of the place instead and is registered again from that form (with
// `rebuilding`, the caller rebuilds the graph afterwards). Answers the
// formula cells it registered.
std::vector<base::CellId> rebind_displaced(StorageEngine& engine, const DisplacedCells& displaced, bool rebuilding);

// Whether a cell or range reference of the formula names a cell for which
// `pred` holds.
template <class Pred>
bool names_cell_where(const formula::IdentityFormula& f, Pred pred) {
  for (const formula::IdentityRef& ref : f.refs) {
    if (const auto* c = std::get_if<formula::IdentityCellRef>(&ref); c && pred(c->id)) return true;
    if (const auto* r = std::get_if<formula::IdentityRangeRef>(&ref); r && (pred(r->start_id) || pred(r->end_id)))
      return true;
  }
  return false;
}

// The text a stored formula registers with: its identity form shown where
// its cells stand (`display`), when every reference is to cells that have a
// place; else its A1 text `text`, read where the cells stand now (an undo or
// a peer took a cell it names away, or it names whole rows or columns).
std::string stored_formula_text(const formula::IdentityFormula* identity, formula::ReferenceDisplay& display,
                                std::string text);
// Whether `stored_formula_text` reads the identity form.
bool identity_form_readable(const formula::IdentityFormula& identity, formula::ReferenceDisplay& display);

// Every registered formula that names one of `gone` (identities the document
// no longer places) is read again from its stored form, as a reload reads it:
// the identity form when the entry has one, else its text where the cells
// stand now. Answers the formula cells it registered.
std::vector<base::CellId> reread_formulas_naming(StorageEngine& engine,
                                                 const boost::unordered_flat_set<base::CellId, base::IdHash>& gone);

// Registers a formula cell from its identity form as the mirror holds it,
// read at the places its cells stand now.
void register_formula_from_identity(StorageEngine& engine, base::CellId cell, SheetId sheet, std::string fallback_text,
                                    bool rebuilding);

}  // namespace storage
