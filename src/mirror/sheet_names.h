// Sheet names as keys: Unicode NFC plus full lower-casing, memoised per thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"

namespace mirror {

class CellMirror;

std::string sheet_name_key(std::string_view name);
// Empties the calling thread's memo (start of every recalculation pass).
void clear_sheet_name_key_memo();
// By key; failing that, by the key of the name with its XML character
// references decoded.
std::optional<base::SheetId> resolve_sheet_id_by_name(const CellMirror& mirror, std::string_view name);

}  // namespace mirror
