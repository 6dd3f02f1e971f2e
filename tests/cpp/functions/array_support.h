// Builders of array arguments shared by the array function tests.
#pragma once
#include <initializer_list>
#include <vector>

#include "support.h"

namespace test_support {

// One column or one row of the given cells.
inline CellValue col(std::initializer_list<CellValue> cells) {
  std::vector<std::vector<CellValue>> rows;
  for (const CellValue& c : cells) rows.push_back({c});
  return CellValue::array_from_rows(std::move(rows));
}
inline CellValue row(std::initializer_list<CellValue> cells) { return arr({cells}); }
// No rows and no columns.
inline CellValue empty_array() { return CellValue::array({}, 0); }

}  // namespace test_support
