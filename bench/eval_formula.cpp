// Evaluations per second of one formula of ten operators over five cells,
// through the mirror context (items/s is evaluations per second).
#include <benchmark/benchmark.h>

#include <memory>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"

namespace {

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet{0x5EE7, 1};
  formula::NodePtr tree;

  explicit Book(std::string_view text) {
    mirror.insert_sheet(sheet, "Sheet1", 0, 0);
    for (std::uint32_t c = 0; c < 5; ++c)
      mirror.write_cell(sheet, base::CellId(0xCE11, c + 1), 0, c, values::CellValue::number(c + 1.5), nullptr);
    mirror::MirrorReferenceResolver resolver(mirror, sheet);
    tree = std::move(formula::parse_formula(text, &resolver)->root);
  }
};

void run(benchmark::State& state, std::string_view text) {
  Book book(text);
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(0xCE11, 99), book.sheet, &book.mirror});
  for (auto _ : state) {
    auto r = eval::evaluate_sync(*book.tree, context);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TenOperators(benchmark::State& state) { run(state, "=A1+B1*C1-D1/E1+A1*B1-C1^2+D1-E1"); }
BENCHMARK(BM_TenOperators);

void BM_TenOperatorsPositional(benchmark::State& state) {
  // Places without cells: the references stay positional.
  run(state, "=F1+G1*H1-I1/J1+F1*G1-H1^2+I1-J1");
}
BENCHMARK(BM_TenOperatorsPositional);

}  // namespace
