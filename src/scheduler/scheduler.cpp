#include "scheduler/scheduler.h"

#include <cmath>

#include "eval/subexpr_cache.h"
#include "functions/function_caches.h"

namespace scheduler {

Scheduler::Scheduler() : cache_engine_id(functions::new_cache_engine_id()) {}

std::optional<ChangedCell> build_changed_cell(const mirror::CellMirror& mirror, CellId cell, const CellValue& value) {
  auto sheet = mirror.sheet_of(cell);
  if (!sheet) return std::nullopt;
  ChangedCell out;
  out.cell_id = base::id_hex(cell);
  out.sheet_id = base::id_hex(*sheet);
  if (auto pos = mirror.position_of(cell)) {
    out.row = pos->row;
    out.col = pos->col;
  }
  out.value = value;
  return out;
}

bool cell_values_equal(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case values::ValueTag::Number:
      return a.as_number() == b.as_number() || (std::isnan(a.as_number()) && std::isnan(b.as_number()));
    case values::ValueTag::Text: return a.text_view() == b.text_view();
    case values::ValueTag::Boolean: return a.as_boolean() == b.as_boolean();
    case values::ValueTag::Error:
      return a.error_kind() == b.error_kind() && !a.has_error_message() && !b.has_error_message();
    case values::ValueTag::Null: return true;
    case values::ValueTag::Array: {
      const auto& x = a.as_array();
      const auto& y = b.as_array();
      if (x.cols() != y.cols() || x.rows() != y.rows() || x.size() != y.size()) return false;
      for (std::uint32_t r = 0; r < x.rows(); ++r)
        for (std::uint32_t c = 0; c < x.cols(); ++c)
          if (!cell_values_equal(x.at(r, c), y.at(r, c))) return false;
      return true;
    }
  }
  return false;
}

void clear_subexpr_cache() { eval::subexpr_cache_clear(); }

}  // namespace scheduler
