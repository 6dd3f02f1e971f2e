// Keeping the mirror and the scheduler consistent with a cell's input: typed
// literals go to the mirror, formula texts are parsed, bound to identities,
// checked for self-dependence and registered in the graph.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/scheduler.h"

namespace scheduler {

// What a cell received: a formula comes only from `formula`; `value` is the
// typed value the document holds (a text "=x" stays a text).
struct CellInput {
  CellValue value;
  std::optional<std::string> formula;
};

// The cells to recalculate besides the edited one (a spill source displaced
// by the input). `rebuilding` skips the eager cycle check.
std::vector<CellId> register_cell_input(Scheduler& s, mirror::CellMirror& mirror, SheetId sheet, CellId cell,
                                        std::uint32_t row, std::uint32_t col, const CellInput& input,
                                        bool rebuilding = false);

// Registers the formula text of the cell. Never fails: unparsable text gives
// #NAME?, a formula that depends on itself #REF! (the text is kept either way).
// With `rebuilding` the graph's range index is left stale until
// DependencyGraph::rebuild_range_index (recalc_full calls it).
void register_cell_formula(Scheduler& s, mirror::CellMirror& mirror, CellId cell, SheetId sheet, std::string text,
                           bool rebuilding);

// Registers many formulas as register_cell_formula would one after another,
// in their order, with the same results; large batches parse on the pool.
struct FormulaToRegister {
  CellId cell;
  SheetId sheet;
  std::string text;
};
void register_cell_formulas(Scheduler& s, mirror::CellMirror& mirror, std::vector<FormulaToRegister> formulas,
                            bool rebuilding);

// Forgets everything the scheduler keeps about the cell's formula.
void unregister_formula(Scheduler& s, mirror::CellMirror& mirror, CellId cell);

// Whether the tree can produce an array result that spills.
bool formula_is_array(const formula::ASTNode& root);

// The rectangles the tree reads on the cell's sheet (none when the mirror
// does not know the sheet).
std::vector<mirror::RangeKey> formula_range_rects(const formula::ASTNode& root, const mirror::CellMirror& mirror,
                                                  CellId cell);

// Removes the cell's spill and empties the spilled positions (the source
// itself excepted), kept for the next incremental recalculation's report.
// True when it had one.
bool remove_spill(Scheduler& s, mirror::CellMirror& mirror, CellId source);

// The formulas whose blocked spill would cover the position, to recalculate
// after a write there.
std::vector<CellId> blocked_spills_at(const Scheduler& s, SheetId sheet, std::uint32_t row, std::uint32_t col,
                                      CellId cell);

// Breaks the spill of another formula that covers the position (its source
// becomes #SPILL!). The source, when there was one, is to recalculate.
std::optional<CellId> break_spill_at(Scheduler& s, mirror::CellMirror& mirror, SheetId sheet, std::uint32_t row,
                                     std::uint32_t col, CellId cell);

}  // namespace scheduler
