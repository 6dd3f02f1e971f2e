// What a formula depends on: its syntax tree turned into precedent entries
// (cells, rectangles, selective rectangles), following defined names,
// structured references and spilled results, whether it is volatile, and
// whether it reads hidden rows.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formula/ast.h"
#include "graph/dependency_graph.h"
#include "mirror/cell_mirror.h"

namespace graph {

// Rectangles of at most this many cells are expanded into the cells they hold.
inline constexpr std::uint64_t kMaxExpandedCells = 255;

struct FormulaPrecedents {
  std::vector<PrecedentEntry> entries;  // without repeats, first occurrence kept
  bool is_volatile = false;
  // Calls SUBTOTAL or AGGREGATE, whose results change when rows are hidden or
  // shown. A formula that reaches them only through a defined name reads the
  // name's node, which carries the mark.
  bool reads_hidden_rows = false;
};

// `row` is the formula cell's row (none for a defined name's formula).
FormulaPrecedents collect_formula_precedents(const formula::ASTNode& root, SheetId sheet,
                                             const mirror::CellMirror& mirror, std::optional<std::uint32_t> row);

struct FormulaToRegister {
  CellId cell;
  SheetId sheet;
  const formula::ASTNode* tree = nullptr;
};
// Registers formulas that the graph does not hold yet: their precedents are
// extracted on the pool, then stored in order on this thread; volatile ones
// and readers of hidden rows are marked. The trees wait: call rebuild_range_index after the last batch.
void register_formulas(DependencyGraph& graph, std::span<const FormulaToRegister> formulas,
                       const mirror::CellMirror& mirror);

// Volatile: the registry's volatile functions plus NOW, TODAY, OFFSET and
// INDIRECT (any ASCII case).
bool is_volatile_function(std::string_view name);

// SUBTOTAL and AGGREGATE (any ASCII case): their results skip hidden rows.
bool reads_hidden_rows_function(std::string_view name);

// The node identity under which a defined name takes part in the graph.
CellId defined_name_node_id(const mirror::NameScope& scope, std::string_view name);

}  // namespace graph
