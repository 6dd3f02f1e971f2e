// Formula texts and identity formulas converted into each other in the
// context of a sheet, against the engine's current positions.
//
//   auto f = storage::to_identity_formula(engine, sheet, "SUM(A1:B2)");   // "=" optional
//   std::string a1 = storage::to_a1_display(engine, sheet, *f);         // "=SUM(A1:B2)"
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "document/observers.h"
#include "formula/identity.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// References to empty positions get identities through the engine's one
// binder (mirror, grid index and document at once). A text that does not
// parse gives the Parse error with the parser's message; an unknown sheet
// SheetNotFound.
std::expected<formula::IdentityFormula, values::ComputeError> to_identity_formula(StorageEngine& engine, SheetId sheet,
                                                                                  std::string_view text);
// With its leading "="; references whose place is gone show as #REF!.
std::string to_a1_display(const StorageEngine& engine, SheetId sheet, const formula::IdentityFormula& formula);

// Raised while the engine brings itself in line with the document: identities
// it records then are its own writes, not changes to observe.
std::optional<document::MuteGuard> mute_observers(const StorageEngine& engine);

}  // namespace storage
