// The grouped and aggregated query result laid out as the pivot the host
// sees: visible groups under the expansion state, column header levels, rows
// with their label cells and subtotal rows, grand totals and the rendered
// size.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>

#include "model/pivot_result.h"
#include "pivot/prepare.h"
#include "pivot/relational.h"

namespace pivot {

using model::PivotExpansionState;
using model::PivotResult;

inline constexpr std::string_view kValuesFieldId = "__VALUES__";
inline constexpr std::string_view kSubtotalSuffix = "__SUBTOTAL__";

// Whether a group counts as expanded under one axis's set of expanded keys;
// a null or empty set expands everything. A key is the group's own key, or
// its depth, U+0001 and its item's value key.
class ExpansionTest {
 public:
  explicit ExpansionTest(const std::unordered_set<std::string>* keys) : keys_(keys && !keys->empty() ? keys : nullptr) {}
  bool in_use() const { return keys_ != nullptr; }
  const std::unordered_set<std::string>* keys() const { return keys_; }
  bool expanded(const PivotGroupNode& group) const;

 private:
  const std::unordered_set<std::string>* keys_;
};

// Never fails; `errors` stays absent.
PivotResult layout_pivot_output(const PivotQueryResult& result, const PreparedPivot& pivot,
                                const PivotExpansionState* expansion);

}  // namespace pivot
