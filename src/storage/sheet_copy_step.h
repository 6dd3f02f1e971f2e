// The shape of one store's part in a sheet copy: after the generic copy has
// written the new sheet's map, each store that keeps per-sheet records copies
// what that copy leaves out and maps the identities it leaves pointing at the
// source, inside the copier's one transaction.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <string>

#include "base/id.h"
#include "crdt/doc.h"

namespace storage {

struct StorageEngine;

// Source cell id text (32 hex digits) to the copy's.
using CopiedCellIds = boost::unordered_flat_map<std::string, std::string>;

using SheetCopyStep = void (*)(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                               const CopiedCellIds& copied_cells);

}  // namespace storage
