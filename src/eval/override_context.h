// What-if evaluation: cells read their overrides, and every formula cell an
// evaluation reaches is evaluated again from its formula under the same
// overrides, once per what-if evaluation. The mirror is only read.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/hash.h"
#include "eval/context.h"

namespace eval {

// The registered formulas by cell (the scheduler's table).
class FormulaSource {
 public:
  virtual ~FormulaSource() = default;
  virtual const formula::ASTNode* formula_of(CellId cell) const = 0;
};

using OverrideMap = boost::unordered_flat_map<CellId, CellValue, base::IdHash>;

// What one what-if evaluation has computed so far; the owner empties it
// before each what-if evaluation.
struct WhatIfState {
  boost::unordered_flat_map<CellId, CellValue, base::IdHash> memo;
  boost::unordered_flat_set<CellId, base::IdHash> in_progress;
  void clear() {
    memo.clear();
    in_progress.clear();
  }
};

class OverrideContext final : public EvalContext {
 public:
  OverrideContext(MirrorAccess access, const OverrideMap& overrides, const FormulaSource& formulas, WhatIfState& state)
      : EvalContext(access), overrides_(overrides), formulas_(formulas), state_(state) {}

  CellValue cell_value(const CellRefTarget& target) override;
  CellValue cell_value_by_id(CellId id) override { return override_value(id); }
  RangeRead range_values(const CellRefTarget& start, const CellRefTarget& end, RangeType type) override;
  const mirror::CellMirror* direct_mirror() const override { return nullptr; }
  bool shares_budget() const override { return true; }

  // One cell under the overrides: its override, its value computed earlier
  // in this evaluation, its formula evaluated again (#CALC! for a cycle or a
  // failed evaluation), or the mirror's value.
  CellValue override_value(CellId id);

 private:
  const OverrideMap& overrides_;
  const FormulaSource& formulas_;
  WhatIfState& state_;
};

}  // namespace eval
