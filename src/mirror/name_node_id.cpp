#include "mirror/name_node_id.h"

#include <cstring>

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
  std::size_t i = 0;
  for (; i + 8 <= lower_name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, lower_name.data() + i, 8);
    h.add(word);
  }
  std::uint64_t tail = 0;
  for (std::size_t s = 0; i < lower_name.size(); ++i, s += 8)
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(lower_name[i])) << s;
  h.add(tail);
  return NameNodeId(static_cast<std::uint64_t>(h.finish()), kNameNodeLow);
}

}  // namespace mirror
