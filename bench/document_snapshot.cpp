// Writing a snapshot of 100,000 cells (one sheet of 1,000 rows by 100
// columns) into a new document, and reading every cell back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "document/reads.h"
#include "document/workbook_document.h"

namespace {

model::WorkbookSnapshot make_snapshot() {
  model::SheetSnapshot sheet;
  sheet.id = model::IdText("00000000-0000-0000-0000-0000000000aa");
  sheet.name = "S";
  sheet.rows = 1000;
  sheet.cols = 100;
  std::uint64_t id = 1;
  for (std::uint32_t r = 0; r < sheet.rows; ++r)
    for (std::uint32_t c = 0; c < sheet.cols; ++c, ++id) {
      model::CellData cell;
      auto hex = base::encode_id_hex(base::Id128{1, id});
      cell.cell_id = model::IdText(std::string_view(hex.data(), hex.size()));
      cell.row = r;
      cell.col = c;
      cell.value = (id % 3 == 0) ? values::CellValue::text("label") : values::CellValue::number(static_cast<double>(id));
      sheet.cells.push_back(std::move(cell));
    }
  model::WorkbookSnapshot snap;
  snap.sheets.push_back(std::move(sheet));
  return snap;
}

void BM_Document_WriteSnapshot100k(benchmark::State& state) {
  const auto snap = make_snapshot();
  for (auto _ : state) {
    auto storage = document::init_workbook_document(std::make_unique<crdt::Doc>(1));
    auto written = document::write_snapshot(storage, snap);
    benchmark::DoNotOptimize(written);
    state.PauseTiming();
    storage = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Document_ReadCells100k(benchmark::State& state) {
  const auto snap = make_snapshot();
  auto storage = document::init_workbook_document(std::make_unique<crdt::Doc>(1));
  if (!document::write_snapshot(storage, snap)) state.SkipWithError("snapshot refused");
  for (auto _ : state) {
    double sum = 0;
    for (std::uint64_t id = 1; id <= 100000; ++id) {
      auto cell = document::read_cell_snapshot(storage, base::SheetId(0, 0xaa), base::CellId(1, id));
      if (cell && cell->value.is_number()) sum += cell->value.as_number();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

// The sheets' cells written in bulk beside the same cells written through
// ordinary sets (each key looked up first), in one run: x_bulk is how many
// times faster the bulk pass is. Both write the same bytes.
void BM_Document_WriteSheetsBulkVsSets(benchmark::State& state) {
  const auto snap = make_snapshot();
  auto time_one = [&](bool bulk) {
    auto storage = document::init_workbook_document(std::make_unique<crdt::Doc>(1));
    const auto t0 = std::chrono::steady_clock::now();
    auto txn = storage.doc->transact();
    auto written = document::write_snapshot_sheets(*txn, storage, snap.sheets, 1, document::kSnapshotCellBlock, bulk);
    txn->commit();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!written) state.SkipWithError("snapshot refused");
    return ms;
  };
  double bulk = 0, sets = 0;
  for (auto _ : state) {
    sets += time_one(false);
    bulk += time_one(true);
  }
  state.counters["bulk_ms"] = bulk / static_cast<double>(state.iterations());
  state.counters["sets_ms"] = sets / static_cast<double>(state.iterations());
  state.counters["x_bulk"] = sets / bulk;
}

BENCHMARK(BM_Document_WriteSnapshot100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Document_WriteSheetsBulkVsSets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Document_ReadCells100k)->Unit(benchmark::kMillisecond);

}  // namespace
