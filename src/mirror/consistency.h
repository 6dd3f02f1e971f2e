// A whole-mirror check of the invariants the writers keep; for tests and
// debug runs. Later checks compare against the document grid and GridIndex.
#pragma once
#include <string>
#include <vector>

namespace mirror {

class CellMirror;

// One line per broken invariant; empty when the mirror is consistent.
std::vector<std::string> check_consistency(const CellMirror& mirror);

}  // namespace mirror
