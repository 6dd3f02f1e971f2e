// Defined names by scope and ASCII-folded key, with the graph-node identity
// of each, and what a definition resolves to for the evaluator.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/hash.h"
#include "base/id.h"
#include "mirror/name_node_id.h"
#include "model/snapshot.h"
#include "values/cell_value.h"

namespace mirror {

class CellMirror;
using base::CellId;
using base::SheetId;

struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct TransparentStringEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

struct NameScopeHash {
  std::size_t operator()(const NameScope& s) const noexcept {
    base::FxHasher h;
    h.add(static_cast<std::uint64_t>(s.kind));
    if (s.kind == NameScope::Kind::Sheet) {
      h.add(s.sheet.v.lo);
      h.add(s.sheet.v.hi);
    }
    return h.finish();
  }
};

struct ScopedName {
  NameScope scope;
  std::string key;
  friend bool operator==(const ScopedName&, const ScopedName&) = default;
};
struct ScopedNameHash {
  std::size_t operator()(const ScopedName& k) const noexcept {
    return NameScopeHash{}(k.scope) ^ (TransparentStringHash{}(k.key) * 0x9E3779B97F4A7C15ULL);
  }
};

using NameEntry = model::NamedRangeDef;

// ASCII letters A-Z lowered; every other byte kept.
std::string name_key(std::string_view name);
NameScope name_scope_of(const model::NamedRangeScope& scope);

class NameIndex {
 public:
  using Table = boost::unordered_flat_map<std::string, NameEntry, TransparentStringHash, TransparentStringEq>;

  // Replaces any entry of the same scope and key.
  void register_name(const NameScope& scope, std::string_view name, NameEntry entry);
  void unregister(const NameScope& scope, std::string_view name);
  std::optional<NameNodeId> node_id_of(const NameScope& scope, std::string_view name) const;
  // The scope's table; null when the scope never had a name.
  const Table* scope_table(const NameScope& scope) const;
  // The first scope, in the given order, that holds the name.
  const NameEntry* resolve_defined_name(std::string_view name, std::span<const NameScope> scopes) const;
  // The scope and key a name node stands for.
  const ScopedName* key_of(NameNodeId id) const;
  bool is_name_node(CellId id) const { return name_nodes_.contains(id); }

  const boost::unordered_flat_map<NameScope, Table, NameScopeHash>& by_scope() const { return by_scope_; }
  const boost::unordered_flat_set<NameNodeId, base::IdHash>& name_nodes() const { return name_nodes_; }

 private:
  boost::unordered_flat_map<NameScope, Table, NameScopeHash> by_scope_;
  boost::unordered_flat_map<ScopedName, NameNodeId, ScopedNameHash> id_by_key_;
  boost::unordered_flat_map<NameNodeId, ScopedName, base::IdHash> key_by_id_;
  boost::unordered_flat_set<NameNodeId, base::IdHash> name_nodes_;
};

// What a name stands for when evaluated.
namespace name_target {
struct Error {
  values::CellErrorKind kind;
};
struct Cell {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
struct Range {
  SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  friend bool operator==(const Range&, const Range&) = default;
};
struct Value {
  values::CellValue value;
};
struct Expression {
  std::string text;
};
struct NotFound {};
}  // namespace name_target
using NameTarget = std::variant<name_target::Error, name_target::Cell, name_target::Range, name_target::Value,
                                name_target::Expression, name_target::NotFound>;

// The current sheet's scope first, then the workbook's.
NameTarget lookup_name_for_evaluation(const CellMirror& mirror, SheetId current_sheet, std::string_view name);
NameTarget resolve_name_target(const CellMirror& mirror, SheetId current_sheet, const NameEntry& entry);
// The cell or rectangle a definition held by identity stands for when it is
// one reference and nothing else; none for any other definition, or when the
// reference's place is gone.
std::optional<NameTarget> defined_name_reference(const CellMirror& mirror, SheetId current_sheet,
                                                 const NameEntry& entry);

// A definition's raw text as a constant: none means "not a constant".
std::optional<values::CellValue> parse_name_constant(std::string_view text);

}  // namespace mirror
