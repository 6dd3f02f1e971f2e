// What-if data tables: regions of TABLE cells whose values come from
// substituting input values into the mirror and recomputing the chain.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "scheduler/scheduler.h"

namespace scheduler {

bool is_table_call(const formula::ASTNode& root);
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_input_cell_ref(std::string_view text);
std::string cell_ref_to_a1(std::uint32_t row, std::uint32_t col);
std::string cell_value_debug_text(const CellValue& value);

// The results of every data-table region that the cells touch, within the
// recalculation's deadline; input and chain cells hold their previous values
// again afterwards, on every way out.
std::vector<std::pair<CellId, CellValue>> evaluate_data_tables(
    Scheduler& s, mirror::CellMirror& mirror, const boost::unordered_flat_set<CellId, base::IdHash>& cells,
    std::chrono::steady_clock::time_point deadline);

}  // namespace scheduler
