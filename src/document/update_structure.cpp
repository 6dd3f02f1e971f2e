#include "document/update_structure.h"

#include <algorithm>
#include <string_view>

#include "document/keys.h"

namespace document {
namespace {

using Kind = crdt::KeyWrite::Kind;

std::string kind_text(const crdt::KeyWrite& w) {
  switch (w.kind) {
    case Kind::Map: return "a map";
    case Kind::Array: return "an array";
    case Kind::OtherType: return "a shared type";
    case Kind::Deleted: return "deleted";
    case Kind::Value: break;
  }
  if (!w.value) return "a value";
  if (w.value->is<std::string>()) return "a text";
  if (w.value->is<double>()) return "a number";
  if (w.value->is<bool>()) return "a boolean";
  return "a value";
}

std::string refused(std::string_view what, std::string_view must, const crdt::KeyWrite& w) {
  return "update refused: " + std::string(what) + " must be " + std::string(must) + ", the update makes it " +
         kind_text(w);
}

bool is(const std::vector<std::string>& path, std::initializer_list<std::string_view> want) {
  return path.size() == want.size() && std::equal(path.begin(), path.end(), want.begin());
}

}  // namespace

std::optional<std::string> check_update_structure(const std::vector<crdt::KeyWrite>& writes) {
  for (const crdt::KeyWrite& w : writes) {
    const auto& p = w.path;
    if (w.kind == Kind::Deleted) {
      // A sheet order that goes must come back in the same update.
      if (is(p, {key::kWorkbook}) && w.key == key::kSheetOrder &&
          std::none_of(writes.begin(), writes.end(), [](const crdt::KeyWrite& o) {
            return o.kind == Kind::Array && is(o.path, {key::kWorkbook}) && o.key == key::kSheetOrder;
          }))
        return refused("\"sheetOrder\"", "an array", w);
      continue;
    }
    if (is(p, {key::kWorkbook}) && w.key == key::kSheetOrder && w.kind != Kind::Array)
      return refused("\"sheetOrder\"", "an array", w);
    if (is(p, {key::kSheets}) && w.kind != Kind::Map) return refused("sheet \"" + w.key + "\"", "a map", w);
    if (p.size() == 2 && p[0] == key::kSheets) {
      const bool map = w.key == key::kCells || w.key == key::kCellGrid || w.key == key::kCellPos || w.key == key::kMeta;
      const bool array = w.key == key::kRowOrder || w.key == key::kColOrder;
      if ((map && w.kind != Kind::Map) || (array && w.kind != Kind::Array))
        return refused("\"" + w.key + "\" of sheet \"" + p[1] + "\"", map ? "a map" : "an array", w);
    }
    if (p.size() == 3 && p[0] == key::kSheets && p[2] == key::kMeta && w.key == key::kName &&
        !(w.kind == Kind::Value && w.value && w.value->is<std::string>()))
      return refused("the name of sheet \"" + p[1] + "\"", "a text", w);
  }
  return std::nullopt;
}

}  // namespace document
