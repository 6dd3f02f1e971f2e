// What a peer's update may write into the workbook's skeleton. An update
// that gives a structural key the wrong kind (a sheet name that is a number,
// "cells" replaced by an array, "sheetOrder" deleted) is refused before any
// of it is integrated; honest replicas never write such a thing, so no
// concurrent edit can need it.
//
//   auto applied = doc.apply_update(bytes, {}, document::check_update_structure);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "crdt/doc.h"

namespace document {

// The reason to refuse the update's writes, or none.
std::optional<std::string> check_update_structure(const std::vector<crdt::KeyWrite>& writes);

}  // namespace document
