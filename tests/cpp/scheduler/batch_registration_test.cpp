#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/workbook_fixture.h"
#include "scheduler/registration.h"

namespace {

using eval_test::SheetCells;
using eval_test::Workbook;

// Enough formulas for the batch to parse on the pool, mixing references to
// filled cells, to empty places (identities made in registration order, some
// shared between formulas) and to the other sheet; texts that do not parse
// are added for some filled cells.
std::vector<SheetCells> mixed_sheets() {
  SheetCells first{"Sheet1", {}}, second{"Data", {}};
  for (int r = 1; r <= 300; ++r) {
    first.cells.emplace_back(fmt::format("A{}", r), std::to_string(r));
    second.cells.emplace_back(fmt::format("A{}", r), std::to_string(r * 2));
  }
  for (int r = 1; r <= 700; ++r) {
    std::string text;
    switch (r % 7) {
      case 0: text = fmt::format("=A{0}+Data!A{0}", r % 300 + 1); break;
      case 1: text = fmt::format("=Z{}*2", r % 50 + 1); break;  // empty places, shared
      case 2: text = fmt::format("=SUM(A1:A{})+Data!Q{}", r % 300 + 1, r); break;
      case 3: text = fmt::format("=A{}-1", r % 300 + 1); break;
      case 4: text = fmt::format("=B{}+1", r + 1); break;  // the next formula cell
      case 5: text = fmt::format("=IF(A{0}>3,Y{0},0)", r); break;
      default: text = fmt::format("=Data!A{}", r % 300 + 1); break;
    }
    first.cells.emplace_back(fmt::format("B{}", r), text);
  }
  return {first, second};
}

// Registers the workbook's formulas (and `extra` texts on column A) one by
// one in `one` and as a batch in `batch`, then compares every table.
void expect_batch_equals_one_by_one(const std::vector<SheetCells>& sheets, std::size_t extra_rows) {
  Workbook one(sheets), batch(sheets);
  auto texts = [&](Workbook& wb) {
    std::vector<scheduler::FormulaToRegister> list;
    for (const auto& f : wb.formulas()) list.push_back({f.id, f.sheet, f.text});
    for (std::uint32_t row = 0; row < extra_rows; ++row)
      list.push_back({*wb.mirror().cell_id_at(wb.sheet(), row, 0), wb.sheet(), row % 2 ? "=SUM(" : "=Q1+"});
    return list;
  };
  scheduler::Scheduler s_one, s_batch;
  for (auto& f : texts(one)) scheduler::register_cell_formula(s_one, one.mirror(), f.cell, f.sheet, f.text, true);
  std::vector<scheduler::FormulaToRegister> list = texts(batch);
  ASSERT_GE(list.size(), 256u);  // large enough for the pool
  scheduler::register_cell_formulas(s_batch, batch.mirror(), std::move(list), true);

  // Identities made for empty places match, place by place.
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet)
    for (std::uint32_t row = 0; row < 710; ++row)
      for (std::uint32_t col = 0; col < 26; ++col)
        ASSERT_EQ(one.mirror().cell_id_at(one.sheet(sheet), row, col),
                  batch.mirror().cell_id_at(batch.sheet(sheet), row, col))
            << sheet << ":" << row << ":" << col;

  const auto cells_one = texts(one), cells_batch = texts(batch);
  ASSERT_EQ(cells_one.size(), cells_batch.size());
  for (std::size_t i = 0; i < cells_one.size(); ++i) {
    const base::CellId a = cells_one[i].cell, b = cells_batch[i].cell;
    ASSERT_EQ(a, b);
    SCOPED_TRACE(cells_one[i].text);
    EXPECT_EQ(s_one.formula_texts.at(a), s_batch.formula_texts.at(b));
    EXPECT_EQ(s_one.formulas.contains(a), s_batch.formulas.contains(b));
    if (auto it = s_one.formulas.find(a); it != s_one.formulas.end()) {
      const scheduler::FormulaEntry& other = s_batch.formulas.at(b);
      EXPECT_EQ(it->second.is_array, other.is_array);
      ASSERT_EQ(it->second.tree == nullptr, other.tree == nullptr);
      if (it->second.tree) EXPECT_TRUE(*it->second.tree == *other.tree);
    }
    const auto* va = one.mirror().record_value(a);
    const auto* vb = batch.mirror().record_value(b);
    ASSERT_EQ(va == nullptr, vb == nullptr);
    if (va) EXPECT_EQ(eval_test::show(*va), eval_test::show(*vb));
    const formula::IdentityFormula* fa = one.mirror().formula_of(a);
    const formula::IdentityFormula* fb = batch.mirror().formula_of(b);
    ASSERT_EQ(fa == nullptr, fb == nullptr);
    if (fa) EXPECT_EQ(*fa, *fb);
    auto pa = s_one.graph.precedents(a), pb = s_batch.graph.precedents(b);
    ASSERT_EQ(pa.has_value(), pb.has_value());
    if (pa) EXPECT_TRUE(std::equal(pa->begin(), pa->end(), pb->begin(), pb->end()));
    EXPECT_EQ(s_one.graph.is_volatile(a), s_batch.graph.is_volatile(b));
    EXPECT_EQ(s_one.range_rects.contains(a), s_batch.range_rects.contains(b));
    if (auto it = s_one.range_rects.find(a); it != s_one.range_rects.end())
      EXPECT_EQ(it->second, s_batch.range_rects.at(b));
  }
  EXPECT_EQ(s_one.id_allocator->allocate(), s_batch.id_allocator->allocate());
}

TEST(BatchRegistration, SameStateAsOneByOne) { expect_batch_equals_one_by_one(mixed_sheets(), 20); }

// Filled-down and filled-across formulas, which the batch parses once per
// shape: relative, absolute and mixed references, sliding and fixed ranges,
// other sheets (one with a quoted name), whole columns and rows, texts and
// names that look like references, and shapes whose copies reach empty
// places or leave the filled block.
std::vector<SheetCells> filled_sheets() {
  SheetCells first{"Sheet1", {}}, second{"My Data", {}};
  for (int r = 1; r <= 400; ++r) {
    first.cells.emplace_back(fmt::format("A{}", r), std::to_string(r));
    first.cells.emplace_back(fmt::format("C{}", r), std::to_string(r % 17));
    second.cells.emplace_back(fmt::format("B{}", r), std::to_string(r * 3));
  }
  const std::vector<std::string> shapes = {
      "=B{p}+A{r}",                              // a chain down column B
      "=A{r}*2+$A$1-A$2+$C{r}",                  // every kind of anchoring
      "=SUM(A{r}:C{r})+SUM($A$1:$A$10)",         // sliding and fixed rectangles
      "=SUM(A$1:A{r})",                          // a growing range
      "='My Data'!B{r}+'My Data'!$B$3",          // another sheet
      "=SUMIF(C:C,C{r},A:A)+COUNT(2:3)",         // whole columns and rows
      "=IF(A{r}>3,\"A{r}\",LOG10(A{r}))",        // a reference inside a text, a function name
      "=A{r}+Z{r}",                              // an empty place: each copy gives it an identity
      "=A{n}",                                   // leaves the filled block near the end
      "=SUM(A{r}:C)",                            // a cell end paired with a column end
      "=NOW()+A{r}",                             // volatile
      "=SEQUENCE(A{r})",                         // an array formula
  };
  for (int r = 1; r <= 400; ++r) {
    const std::string& shape = shapes[static_cast<std::size_t>(r) % shapes.size()];
    for (int c = 0; c < 3; ++c) {
      // Each shape is filled down, and across the three formula columns.
      const std::string text = fmt::format(fmt::runtime(shape), fmt::arg("r", r), fmt::arg("p", r > 1 ? r - 1 : 1),
                                           fmt::arg("n", r + 300));
      first.cells.emplace_back(fmt::format("{}{}", static_cast<char>('D' + c), r), text);
    }
  }
  for (int r = 1; r <= 300; ++r)
    first.cells.emplace_back(fmt::format("H{}", r), fmt::format("=G{}+Sheet1!A{}", r + 1, r));
  return {first, second};
}

TEST(BatchRegistration, FilledShapesSameStateAsOneByOne) { expect_batch_equals_one_by_one(filled_sheets(), 0); }

}  // namespace
