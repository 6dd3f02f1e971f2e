#include "scheduler/hidden_row_readers.h"

#include <boost/unordered/unordered_flat_set.hpp>
#include <vector>

namespace scheduler {

namespace {

using SheetSet = boost::unordered_flat_set<SheetId, base::IdHash>;

// Whether the node reads a cell or a rectangle of the sheets; a name node
// it reads counts by what the name reads.
bool reads_sheets(const Scheduler& s, const mirror::CellMirror& mirror, CellId node, const SheetSet& sheets) {
  boost::unordered_flat_set<CellId, base::IdHash> seen{node};
  std::vector<CellId> todo{node};
  while (!todo.empty()) {
    const CellId at = todo.back();
    todo.pop_back();
    const auto list = s.graph.precedents(at);
    if (!list) continue;
    for (const graph::PrecedentEntry& e : *list) {
      if (e.is_range()) {
        if (sheets.contains(e.range_key().sheet)) return true;
        continue;
      }
      const CellId cell = e.cell_id();
      if (mirror.names().is_name_node(cell)) {
        if (seen.insert(cell).second) todo.push_back(cell);
      } else if (auto sheet = mirror.sheet_of(cell); sheet && sheets.contains(*sheet)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

RecalcOutcome recalc_hidden_row_readers(Scheduler& s, mirror::CellMirror& mirror, std::span<const SheetId> sheets) {
  const SheetSet wanted(sheets.begin(), sheets.end());
  std::vector<CellId> readers;
  for (CellId node : s.graph.hidden_row_readers())
    if (reads_sheets(s, mirror, node, wanted)) readers.push_back(node);
  if (readers.empty()) return RecalcResult{};
  return recalc_incremental(s, mirror, readers);
}

}  // namespace scheduler
