#include "mirror/sheet_names.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/unicode.h"
#include "formula/normalize.h"
#include "mirror/cell_mirror.h"

namespace mirror {

namespace {
// A cache only: past this many distinct names it starts over, so hostile
// INDIRECT texts cannot grow one thread's memory without bound.
constexpr std::size_t kMemoLimit = 1 << 16;

using Memo = boost::unordered_flat_map<std::string, std::string, TransparentStringHash, TransparentStringEq>;

Memo& memo() {
  thread_local Memo m;
  return m;
}
}  // namespace

std::string sheet_name_key(std::string_view name) {
  Memo& m = memo();
  if (auto it = m.find(name); it != m.end()) return it->second;
  std::string key = base::to_lower(base::nfc(name));
  if (m.size() >= kMemoLimit) m.clear();
  m.emplace(std::string(name), key);
  return key;
}

void clear_sheet_name_key_memo() { memo().clear(); }

std::optional<base::SheetId> resolve_sheet_id_by_name(const CellMirror& mirror, std::string_view name) {
  const auto& names = mirror.sheet_names();
  if (auto it = names.find(sheet_name_key(name)); it != names.end()) return it->second;
  // Looked up again even when the name holds no reference to decode.
  const std::optional<std::string> decoded = formula::decode_xml_entities(name);
  if (auto it = names.find(sheet_name_key(decoded ? std::string_view(*decoded) : name)); it != names.end())
    return it->second;
  return std::nullopt;
}

}  // namespace mirror
