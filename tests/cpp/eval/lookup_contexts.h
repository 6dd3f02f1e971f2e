// Evaluation of lookup formulas in the three ways the engine has: the mirror
// context with the recalculation's lookup index cache, the mirror context
// without it, and what-if evaluation without overrides.
#pragma once
#include <initializer_list>
#include <string_view>

#include "common/eval_tables.h"
#include "mirror/column_lookup.h"

namespace eval_test {

// Mirror context with the recalculation's index cache.
inline CellValue indexed(Workbook& wb, mirror::LookupIndexCache& cache, std::string_view text) {
  eval::MirrorAccess access{base::CellId(), wb.sheet(0), &wb.mirror()};
  formula::NodePtr tree = wb.parse(text, access.sheet);
  eval::MirrorContext context(access);
  context.set_lookup_indexes(&cache);
  auto r = eval::evaluate_sync(*tree, context);
  return r ? *r : CellValue::text("failure: " + r.error().text());
}

// Every case in the three ways of evaluating: indexed mirror, plain mirror,
// and what-if without overrides.
inline void expect_everywhere(Workbook& wb, std::initializer_list<Case> cases) {
  mirror::LookupIndexCache cache;
  for (const Case& c : cases) {
    EXPECT_EQ(show(indexed(wb, cache, c.formula)), c.expected) << "indexed " << c.formula;
    EXPECT_EQ(show(wb.value_of(c.formula)), c.expected) << "mirror " << c.formula;
    EXPECT_EQ(show(wb.what_if(c.formula, {})), c.expected) << "what-if " << c.formula;
  }
}

}  // namespace eval_test
