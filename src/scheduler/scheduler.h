// The recalculation state of one workbook: registered formulas, their texts
// and the rectangles they read, the dependency graph, the settings, and the
// helpers every driver uses to report a cell.
//
//   Scheduler s;                                   // 30 s limit, iteration off
//   register_cell_input(s, mirror, sheet, cell, 0, 1, CellValue::number(5));
//   auto report = recalc_incremental(s, mirror, {cell});
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/id_allocator.h"
#include "formula/ast.h"
#include "graph/dependency_graph.h"
#include "mirror/cell_binding.h"
#include "mirror/cell_mirror.h"
#include "mirror/cell_resolver.h"
#include "scheduler/recalc_result.h"

namespace scheduler {

struct LookupReaderIndex;

using base::CellId;
using base::SheetId;
using values::CellValue;

struct FormulaEntry {
  formula::NodePtr tree;      // null for a formula kept only as text
  bool is_array = false;      // the formula can produce an array that spills
};

// A defined name's formula as registered: its scope and its text with "=".
struct NameFormula {
  mirror::NameScope scope;
  std::string text;
};

struct Scheduler {
  std::chrono::seconds recalc_time_limit{30};
  graph::DependencyGraph graph;
  std::shared_ptr<base::IdAllocator> id_allocator = std::make_shared<base::IdAllocator>(base::Id128{}, 1);
  // Where minted identities are recorded besides the mirror (the engine's
  // grid indexes and document); none in a bare scheduler.
  mirror::IdentityRecord* identity_record = nullptr;
  boost::unordered_flat_map<CellId, FormulaEntry, base::IdHash> formulas;
  boost::unordered_flat_map<CellId, std::string, base::IdHash> formula_texts;
  boost::unordered_flat_map<CellId, std::vector<mirror::RangeKey>, base::IdHash> range_rects;
  boost::unordered_flat_map<SheetId, std::uint64_t, base::IdHash> sheet_order;
  // By the name's graph node; the graph's entries of a name are rebuilt from it.
  boost::unordered_flat_map<CellId, NameFormula, base::IdHash> name_formulas;
  double max_change = 0.001;
  std::uint32_t max_iterations = 100;
  bool iterative = false;
  bool data_table_active = false;
  // Spills that an edit's registration removed (a write landed in them or
  // on their source): the next incremental recalculation reports the
  // source's new value and the emptied cells, which it cannot see change.
  struct BrokenSpill {
    mirror::Projection area;
    CellValue shown;  // the source's value before
  };
  std::vector<BrokenSpill> broken_spills;
  // Formulas whose spill a cell blocks, with the rectangle they would fill:
  // a write there lets them try again.
  boost::unordered_flat_map<CellId, mirror::RangeKey, base::IdHash> blocked_spills;
  // Identifies this engine to the per-thread function caches; each
  // recalculation is a new run of it.
  std::uint64_t cache_engine_id = 0;
  std::uint64_t cache_run = 0;
  // How edits find the lookups among a rectangle's readers (see lookup_readers.h).
  std::shared_ptr<LookupReaderIndex> lookup_readers;

  Scheduler();
};

// The report entry of a cell; none when the mirror does not know its sheet.
std::optional<ChangedCell> build_changed_cell(const mirror::CellMirror& mirror, CellId cell, const CellValue& value);

// Change detection: errors with a message never equal anything; arrays
// compare shape and elements; NaN equals NaN.
bool cell_values_equal(const CellValue& a, const CellValue& b);

// Empties the calling thread's sub-expression cache.
void clear_subexpr_cache();

}  // namespace scheduler
