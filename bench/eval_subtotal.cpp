// SUBTOTAL over a column read cell by cell: a bounded range with every
// tenth row hidden, and a whole column whose stored part is the same
// 100,000 numbers (items/s is cells per second).
#include <benchmark/benchmark.h>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"

namespace {

constexpr std::uint32_t kRows = 100'000;

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet{0x5EE7, 1};

  Book() {
    mirror.insert_sheet(sheet, "Sheet1", 0, 0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      mirror.write_cell(sheet, base::CellId(0xCE11, r + 1), r, 0, values::CellValue::number(r % 97), nullptr);
      if (r % 10 == 0) mirror.set_row_hidden(sheet, r, true);
    }
  }
};

void run(benchmark::State& state, std::string_view text) {
  Book book;
  mirror::MirrorReferenceResolver resolver(book.mirror, book.sheet);
  formula::NodePtr tree = std::move(formula::parse_formula(text, &resolver)->root);
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), book.sheet, &book.mirror});
  for (auto _ : state) {
    auto r = eval::evaluate_sync(*tree, context);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SubtotalHiddenRows(benchmark::State& state) { run(state, "=SUBTOTAL(109,A1:A100000)"); }
BENCHMARK(BM_SubtotalHiddenRows);

void BM_SubtotalWholeColumn(benchmark::State& state) { run(state, "=SUBTOTAL(9,A:A)"); }
BENCHMARK(BM_SubtotalWholeColumn);

void BM_AggregateLargeWholeColumn(benchmark::State& state) { run(state, "=AGGREGATE(14,6,A:A,10)"); }
BENCHMARK(BM_AggregateLargeWholeColumn);

}  // namespace
