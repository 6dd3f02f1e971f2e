// Graph-node identities of defined names: derived by hashing, so a name keeps
// its node across rebuilds without a counter. The graph and the name index
// both call this one function.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/id.h"

namespace mirror {

struct NameScope {
  enum class Kind : std::uint8_t { Workbook, Sheet };
  Kind kind = Kind::Workbook;
  base::SheetId sheet;  // meaningful for Kind::Sheet only

  static NameScope workbook() { return {}; }
  static NameScope of_sheet(base::SheetId s) { return {Kind::Sheet, s}; }
  friend bool operator==(const NameScope& a, const NameScope& b) {
    return a.kind == b.kind && (a.kind == Kind::Workbook || a.sheet == b.sheet);
  }
};

using NameNodeId = base::CellId;

inline constexpr std::uint64_t kNameNodeLow = 0xFFFFFFFFFFFFFF00ULL;

// `lower_name` is the name's key (already lower-cased). Deterministic across
// runs and processes: a fixed multiplicative hash, never a seeded one.
NameNodeId name_node_id(const NameScope& scope, std::string_view lower_name);

}  // namespace mirror
