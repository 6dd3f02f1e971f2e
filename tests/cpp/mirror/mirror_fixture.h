// Shared helpers for the mirror tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "formula/identity.h"
#include "mirror/cell_mirror.h"
#include "mirror/consistency.h"

namespace mirror_test {

using base::CellId;
using base::SheetId;
using mirror::CellMirror;
using mirror::FormulaPtr;
using values::CellValue;

// The mirror never looks inside a formula; any formula stands for one here.
inline FormulaPtr some_formula() {
  auto f = std::make_shared<formula::IdentityFormula>();
  f->template_text = "1+1";
  return f;
}

inline CellId cell(std::uint64_t n) { return CellId(0xC0, n); }
inline CellValue num(double d) { return CellValue::number(d); }

inline const SheetId kS1{0x51, 1};
inline const SheetId kS2{0x51, 2};

inline void expect_consistent(const CellMirror& m) {
  auto problems = mirror::check_consistency(m);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

inline std::optional<double> number_at(const CellMirror& m, SheetId s, std::uint32_t r, std::uint32_t c) {
  const CellValue* v = m.value_at(s, r, c);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_number();
}

}  // namespace mirror_test
