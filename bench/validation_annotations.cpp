// One edit in a column of 100,000 numbers whose schema has a formula
// constraint: the edit re-checks every filled cell of the column. Beside it
// the same edit with no schemas set, for the cost of the checks alone.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "storage/cell_editing.h"
#include "storage/storage_engine.h"

namespace {

constexpr std::uint32_t kRows = 100'000;
const base::SheetId kSheet{0x5, 1};

std::unique_ptr<storage::StorageEngine> make_engine(bool schemas) {
  model::WorkbookSnapshot w;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = 2;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    model::CellData d;
    d.cell_id = model::IdText(base::id_hex(base::CellId{0xC0, r}));
    d.row = r;
    d.col = 0;
    d.value = values::CellValue::number(r % 1000);
    s.cells.push_back(std::move(d));
  }
  w.sheets.push_back(std::move(s));
  auto built = storage::build_from_snapshot(std::move(w));
  if (!built) return nullptr;
  auto e = std::move(built->engine);
  if (schemas) {
    model::ColumnSchema schema;
    schema.type = model::SchemaValueType::Number;
    schema.constraints.emplace();
    schema.constraints->min = 0;
    schema.constraints->formula = "=SUM(B1:B10)>=0";
    e->schema_map.emplace();
    storage::put_map_schema(*e->schema_map, *e, kSheet, 0, std::move(schema));
  }
  return e;
}

void edit_once(benchmark::State& state, bool schemas) {
  auto e = make_engine(schemas);
  if (!e) {
    state.SkipWithError("engine did not build");
    return;
  }
  std::uint32_t n = 0;
  std::size_t annotations = 0;
  for (auto _ : state) {
    const std::uint32_t row = (n * 7919) % kRows;
    auto reply = storage::set_cell(*e, kSheet, base::CellId{0xC0, row}, row, 0, fmt::format("{}", ++n));
    if (!reply) state.SkipWithError("edit failed");
    else annotations = reply->result.recalc.validation_annotations.size();
  }
  state.counters["annotations"] = static_cast<double>(annotations);
}

void BM_EditInFormulaConstrainedColumn_100k(benchmark::State& state) { edit_once(state, true); }
void BM_EditWithoutSchemas_100k(benchmark::State& state) { edit_once(state, false); }

}  // namespace

BENCHMARK(BM_EditInFormulaConstrainedColumn_100k)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EditWithoutSchemas_100k)->Unit(benchmark::kMillisecond)->Iterations(10);
