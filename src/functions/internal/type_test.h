// Element-wise type tests shared by the logical and information families.
#pragma once
#include <vector>

#include "values/cell_value.h"

namespace functions::internal {

// A Boolean for a single value; for an array, an array of the same shape.
template <typename Pred>
values::CellValue type_test(const values::CellValue& v, Pred pred) {
  if (!v.is_array()) return values::CellValue::boolean(pred(v));
  const auto& a = v.as_array();
  std::vector<values::CellValue> out;
  out.reserve(a.size());
  for (const values::CellValue& e : a.data()) out.push_back(values::CellValue::boolean(pred(e)));
  return values::CellValue::array(std::move(out), a.cols());
}

}  // namespace functions::internal
