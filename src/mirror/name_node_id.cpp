#include "mirror/name_node_id.h"

#include "base/hash.h"

namespace mirror {

NameNodeId name_node_id(const NameScope& scope, std::string_view lower_name) {
  base::FxHasher h;
  if (scope.kind == NameScope::Kind::Workbook) {
    h.add(0x776f726b626f6f6bULL);  // a tag no sheet scope feeds first
  } else {
    h.add(0x5368656574ULL);
    h.add(scope.sheet.v.hi);
    h.add(scope.sheet.v.lo);
  }
  h.add(lower_name.size());
  // Little-endian words of the text, so the identity is the same on every host.
  std::uint64_t word = 0;
  unsigned shift = 0;
  for (char ch : lower_name) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(ch)) << shift;
    shift += 8;
    if (shift == 64) {
      h.add(word);
      word = 0;
      shift = 0;
    }
  }
  h.add(word);
  return NameNodeId(static_cast<std::uint64_t>(h.finish()), kNameNodeLow);
}

}  // namespace mirror
