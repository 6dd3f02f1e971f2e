#include "eval/range_store.h"

#include "eval/context.h"

namespace eval {

CellValue materialize_range(const RangeKey& key, const mirror::CellMirror& m) {
  const mirror::SheetMirror* sm = m.sheet(key.sheet);
  if (!sm || key.last_row < key.first_row || key.last_col < key.first_col) return empty_array();
  const std::uint32_t rows = key.last_row - key.first_row + 1;
  const std::uint32_t cols = key.last_col - key.first_col + 1;
  std::vector<CellValue> out;
  out.reserve(std::size_t{rows} * cols);
  if (cols == 1) {
    const mirror::ColumnVec* cv = sm->column(key.first_col);
    const std::size_t n = cv ? cv->values.size() : 0;
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r)
      out.push_back(r < n ? cv->values[r] : CellValue());
    return CellValue::array(std::move(out), 1);
  }
  if (sm->present_columns > 0) {
    std::vector<const mirror::ColumnVec*> vecs;
    vecs.reserve(cols);
    for (std::uint64_t c = key.first_col; c <= key.last_col; ++c) vecs.push_back(sm->column(static_cast<std::uint32_t>(c)));
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r) {
      for (const mirror::ColumnVec* cv : vecs) out.push_back(cv && r < cv->values.size() ? cv->values[r] : CellValue());
    }
  } else {
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r) {
      for (std::uint64_t c = key.first_col; c <= key.last_col; ++c) {
        const CellValue* v = m.value_at(key.sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
        out.push_back(v ? *v : CellValue());
      }
    }
  }
  return CellValue::array(std::move(out), cols);
}

}  // namespace eval
