// Defined names in the evaluator and the graph: a name's entry in the
// mirror's name index, and its node in the dependency graph reading what the
// name's formula reads, so formulas that use the name recalculate when its
// definition or its precedents change.
//
//   register_defined_name(s, mirror, NameScope::workbook(), "Rate", def);
//   unregister_defined_name_by_name(s, mirror, "rate");   // every scope
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "model/snapshot.h"
#include "scheduler/scheduler.h"

namespace scheduler {

// Enters (or replaces) the name's index entry, then registers its formula:
// the definition's raw expression, else nothing.
void register_defined_name(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                           std::string_view name, model::NamedRangeDef def);

// Gives the name's node the precedents of `text` (a leading "=" optional),
// parsed in the scope's sheet (the first sheet for a workbook name). Nothing
// changes for a name the index lacks, for no or empty text, and for text
// that does not parse. With `rebuilding` the graph's range index waits for
// the next full recalculation.
void register_defined_name_formula(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                                   std::string_view name, std::optional<std::string_view> text,
                                   bool rebuilding = false);

// Every name of the list in the index first, then every formula, so a name
// may use a name listed after it. For construction: the range index waits.
void register_defined_names(Scheduler& s, mirror::CellMirror& mirror, std::span<const model::NamedRangeDef> defs);

// Removes the name (ASCII case ignored) of the scope from the graph, the
// scheduler and the name index; formulas that read it keep their edge to its
// node, so a name defined again later reaches them.
void unregister_defined_name(Scheduler& s, mirror::CellMirror& mirror, const mirror::NameScope& scope,
                             std::string_view name);

// Removes the name (ASCII case ignored) in every scope from the graph, the
// scheduler and the name index.
void unregister_defined_name_by_name(Scheduler& s, mirror::CellMirror& mirror, std::string_view name);

// Gives every registered name its graph entries again (after the graph was
// cleared); the range index waits.
void reregister_defined_name_formulas(Scheduler& s, mirror::CellMirror& mirror);

}  // namespace scheduler
