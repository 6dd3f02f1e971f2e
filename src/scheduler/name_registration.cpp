#include "scheduler/name_registration.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "formula/normalize.h"
#include "formula/parser.h"
#include "graph/extraction.h"
#include "mirror/resolvers.h"

namespace scheduler {

namespace {

// The sheet a workbook name's unqualified references stand on: the first in
// tab order (construction binds them there too).
SheetId sheet_of_scope(const Scheduler& s, const mirror::CellMirror& mirror, const mirror::NameScope& scope) {
  if (scope.kind == mirror::NameScope::Kind::Sheet) return scope.sheet;
  std::optional<SheetId> first;
  std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
  for (const auto& [sheet, order] : s.sheet_order)
    if (order < lowest && mirror.sheets().contains(sheet)) {
      lowest = order;
      first = sheet;
    }
  if (!first && !mirror.sheets().empty()) first = mirror.sheets().begin()->first;
  return first.value_or(SheetId{});
}

void register_name_node(Scheduler& s, mirror::CellMirror& mirror, CellId node, const NameFormula& f,
                        bool rebuilding) {
  std::vector<std::string> sheet_names;
  sheet_names.reserve(mirror.sheets().size());
  for (const auto& [id, sheet] : mirror.sheets()) sheet_names.push_back(sheet->name);
  const std::string text = formula::normalize_formula_text(f.text, sheet_names);
  const SheetId sheet = sheet_of_scope(s, mirror, f.scope);
  mirror::MirrorReferenceResolver resolver(mirror, sheet);
  auto parsed = formula::parse_formula(text, &resolver);
  if (!parsed) return;  // the node keeps what it had
  graph::FormulaPrecedents precedents = graph::collect_formula_precedents(*parsed->root, sheet, mirror, std::nullopt);
  // A name that uses itself would be its own precedent; its evaluation stops
  // at the depth limit instead.
  std::erase_if(precedents.entries, [&](const graph::PrecedentEntry& e) { return e.is_cell() && e.cell_id() == node; });
  s.graph.remove_precedents(node);
  s.graph.set_precedents(node, std::move(precedents.entries), !rebuilding);
  s.graph.set_marks(node, precedents.is_volatile, precedents.reads_hidden_rows);
  s.name_formulas.insert_or_assign(node, NameFormula{f.scope, text});
}

}  // namespace

void register_defined_name_formula(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                                   std::string_view name, std::optional<std::string_view> text, bool rebuilding) {
  auto node = mirror.names().node_id_of(scope, name);
  if (!node || !text || text->empty()) return;
  std::string with_equals = text->front() == '=' ? std::string(*text) : "=" + std::string(*text);
  register_name_node(s, mirror, *node, NameFormula{scope, std::move(with_equals)}, rebuilding);
}

void register_defined_name(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                           std::string_view name, model::NamedRangeDef def) {
  std::optional<std::string> text = def.raw_expression;
  mirror.names().register_name(scope, name, std::move(def));
  register_defined_name_formula(s, mirror, scope, name, text);
}

void register_defined_names(Scheduler& s, mirror::CellMirror& mirror, std::span<const model::NamedRangeDef> defs) {
  for (const model::NamedRangeDef& def : defs) mirror.names().register_name(mirror::name_scope_of(def.scope), def.name, def);
  for (const model::NamedRangeDef& def : defs) {
    std::optional<std::string_view> text;
    if (def.raw_expression) text = *def.raw_expression;
    register_defined_name_formula(s, mirror, mirror::name_scope_of(def.scope), def.name, text, true);
  }
}

void unregister_defined_name(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                             std::string_view name) {
  if (auto node = mirror.names().node_id_of(scope, name)) {
    s.graph.remove_precedents(*node);
    s.graph.set_marks(*node, false, false);
    s.name_formulas.erase(*node);
  }
  mirror.names().unregister(scope, name);
}

void unregister_defined_name_by_name(Scheduler& s, mirror::CellMirror& mirror, std::string_view name) {
  const std::string key = mirror::name_key(name);
  for (const mirror::NameScope& scope : mirror.scopes_defining_name(key)) unregister_defined_name(s, mirror, scope, key);
}

void reregister_defined_name_formulas(Scheduler& s, mirror::CellMirror& mirror) {
  std::vector<std::pair<CellId, NameFormula>> names(s.name_formulas.begin(), s.name_formulas.end());
  for (auto& [node, f] : names) register_name_node(s, mirror, node, f, true);
}

}  // namespace scheduler
