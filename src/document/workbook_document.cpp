#include "document/workbook_document.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "base/fault.h"
#include "base/saturating_cast.h"
#include "document/cell_entry.h"
#include "document/defined_name_formulas.h"
#include "document/internal/read_json.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/stored_tables.h"
#include "document/reads.h"
#include "document/workbook_records_doc.h"
#include "document/workbook_settings_doc.h"
#include "json/record_io.h"

namespace document {

using values::ComputeError;

namespace {

std::string hex_text(base::Id128 id) {
  auto buf = base::encode_id_hex(id);
  return std::string(buf.data(), buf.size());
}

void set_empty_maps(crdt::Txn& txn, crdt::MapRef map, std::span<const std::string_view> keys) {
  for (auto k : keys) map.set_map(txn, k);
}

// Takes n values of the counter as identities with high half zero: the
// first of them.
base::Id128 take_order_ids(std::uint64_t& counter, std::uint32_t n) {
  const base::Id128 first{0, counter};
  counter += n;
  return first;
}

}  // namespace

WorkbookStorage init_workbook_document(std::unique_ptr<crdt::Doc> doc) {
  WorkbookStorage s;
  s.doc = std::move(doc);
  s.workbook = s.doc->map(key::kWorkbook);
  s.sheets = s.doc->map(key::kSheets);
  auto txn = s.doc->transact();
  ZUV_ASSERT(txn.has_value(), "a fresh document has no open transaction");
  s.workbook.set(*txn, key::kSheetOrder, crdt::PrelimArray{});
  set_empty_maps(*txn, s.workbook, key::kSetUpWorkbookMaps);
  txn->commit();
  return s;
}

WorkbookStorage init_workbook_document() { return init_workbook_document(std::make_unique<crdt::Doc>()); }

std::expected<crdt::ArrayRef, ComputeError> sheet_order_array(const crdt::MapRef& workbook) {
  auto order = crdt::as_array(workbook.get(key::kSheetOrder));
  if (!order) return std::unexpected(ComputeError::eval(std::string(key::kSheetOrderMissing)));
  return *order;
}

std::expected<SnapshotWritten, ComputeError> write_snapshot_sheets(crdt::Txn& txn, WorkbookStorage& storage,
                                                                   std::span<const model::SheetSnapshot> sheets,
                                                                   std::uint64_t counter, std::size_t block,
                                                                   bool bulk) {
  auto order = sheet_order_array(storage.workbook);
  if (!order) return std::unexpected(order.error());
  for (const model::SheetSnapshot& sheet : sheets) {
    auto sheet_id = sheet.id.get();
    if (!sheet_id) return std::unexpected(ComputeError::uuid_parse(sheet_id.error()));
    const std::string sheet_hex = hex_text(*sheet_id);
    order->push_back(txn, {crdt::Any(sheet_hex)});
    crdt::MapRef map = storage.sheets.set_map(txn, sheet_hex);
    map.set_map(txn, key::kMeta, crdt::PrelimMap{{{std::string(key::kName), crdt::Any(sheet.name)}}});

    // One block each, kept as a run: a sheet of a million rows makes no
    // million texts.
    const base::Id128 first_row = take_order_ids(counter, sheet.rows);
    const base::Id128 first_col = take_order_ids(counter, sheet.cols);
    for (auto [k, first, n] : {std::tuple{key::kRowOrder, first_row, sheet.rows},
                               std::tuple{key::kColOrder, first_col, sheet.cols}}) {
      crdt::PrelimArray prelim;
      if (n > 0) prelim.values.emplace_back(crdt::IdTextRun{first, n});
      map.set(txn, k, std::move(prelim));
    }
    crdt::MapRef grid = map.set_map(txn, key::kCellGrid);
    crdt::MapRef pos = map.set_map(txn, key::kCellPos);
    crdt::MapRef cells = map.set_map(txn, key::kCells);
    // Each block of cells is made ready on the pool (identity texts, grid
    // keys, entries, key hashes), then written in order: the same items as
    // one by one.
    struct Ready {
      base::IdHexBuf hex{};
      std::uint32_t hex_hash = 0;
      std::string grid_key;  // empty off the grid
      std::uint32_t grid_hash = 0;
      crdt::Any grid_value;
      crdt::PrelimMap entry;
    };
    // The three maps are new and every key in them is written once (the
    // snapshot's ids and places are unique): items are appended in bulk.
    crdt::BulkWriter writer(txn);
    if (bulk) {
      writer.reserve(sheet.cells.size() * 5);
      for (const crdt::MapRef& m : {cells, grid, pos}) writer.reserve(m, sheet.cells.size());
    }
    block = std::max<std::size_t>(block, 1);
    std::vector<Ready> ready;
    for (std::size_t from = 0; from < sheet.cells.size(); from += block) {
      const std::size_t n = std::min(block, sheet.cells.size() - from);
      ready.assign(n, Ready{});
      std::vector<char> bad(n, 0);
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 512), [&](const auto& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          const model::CellData& cell = sheet.cells[from + i];
          auto cell_id = cell.cell_id.get();
          if (!cell_id) {
            bad[i] = 1;
            continue;
          }
          Ready& r = ready[i];
          r.hex = base::encode_id_hex(*cell_id);
          const std::string_view cell_hex(r.hex.data(), r.hex.size());
          r.hex_hash = crdt::MapKey(cell_hex).hash;
          std::optional<std::string_view> formula;
          if (cell.formula) formula = cell.formula->view();
          r.entry = build_cell_entry(cell.value, formula);
          if (cell.row < sheet.rows && cell.col < sheet.cols) {
            r.grid_key.reserve(65);
            r.grid_key.append(hex_text(base::Id128{0, first_row.lo + cell.row}))
                .append(1, ':')
                .append(hex_text(base::Id128{0, first_col.lo + cell.col}));
            r.grid_hash = crdt::MapKey(r.grid_key).hash;
            r.grid_value = crdt::Any(std::string(cell_hex));
          }
        }
      });
      for (std::size_t i = 0; i < n; ++i) {
        const model::CellData& cell = sheet.cells[from + i];
        if (bad[i]) return std::unexpected(ComputeError::uuid_parse(cell.cell_id.get().error()));
        Ready& r = ready[i];
        const std::string_view cell_hex(r.hex.data(), r.hex.size());
        const formula::IdentityFormula* identity = cell.identity_formula ? &*cell.identity_formula : nullptr;
        if (!bulk) {
          write_cell_entry(txn, cells, cell_hex, std::move(r.entry), identity);
          if (r.grid_key.empty()) continue;
          grid.set(txn, r.grid_key, std::move(r.grid_value));
          pos.set(txn, cell_hex, crdt::Any(std::move(r.grid_key)));
          continue;
        }
        const crdt::MapKey cell_key(cell_hex, r.hex_hash);
        crdt::MapRef entry = writer.set_new_map(cells, cell_key, std::move(r.entry));
        if (identity) write_identity_members(txn, entry, *identity);
        if (r.grid_key.empty()) continue;
        writer.set_new(grid, crdt::MapKey(r.grid_key, r.grid_hash), std::move(r.grid_value));
        writer.set_new(pos, cell_key, crdt::Any(std::move(r.grid_key)));
      }
    }
    set_empty_maps(txn, map, key::kSnapshotFeatureMaps);
  }
  return SnapshotWritten{counter};
}

std::expected<SnapshotWritten, ComputeError> write_snapshot(WorkbookStorage& storage,
                                                            const model::WorkbookSnapshot& snapshot) {
  if (auto ok = model::check_snapshot(snapshot); !ok) return std::unexpected(ok.error());
  auto txn = storage.doc->transact();
  if (!txn) return std::unexpected(ComputeError::eval(txn.error().message));
  auto written = write_snapshot_sheets(*txn, storage, snapshot.sheets);
  if (!written) return written;  // the caller drops the partly written document
  set_empty_maps(*txn, storage.workbook, key::kSetUpWorkbookMaps);
  written->final_counter = write_snapshot_extras(*txn, storage, snapshot, written->final_counter);
  txn->commit();
  return written;
}

std::uint64_t write_snapshot_extras(crdt::Txn& txn, const WorkbookStorage& storage,
                                    const model::WorkbookSnapshot& snapshot, std::uint64_t counter) {
  auto names = crdt::as_map(storage.workbook.get(key::kNamedRanges));
  auto tables = crdt::as_map(storage.workbook.get(key::kTables));
  auto settings = crdt::as_map(storage.workbook.get(key::kWorkbookSettings));
  ZUV_ASSERT(names && tables && settings, "the workbook maps of document set-up are missing");
  for (std::size_t i = 0; i < snapshot.named_ranges.size(); ++i) {
    const model::DefinedName d = defined_name_of(snapshot.named_ranges[i], hex_text(base::Id128{0, counter++}),
                                                 base::saturating_int<std::uint32_t>(i));
    put_defined_name_entry(txn, *names, defined_name_key(d.name, d.scope), d);
  }
  for (const auto& def : snapshot.tables) put_stored_table(txn, storage.workbook, stored_table_from_def(def));
  if (!snapshot.data_table_regions.empty())
    settings->set(txn, key::kDataTableRegions, crdt::Any(json::to_json(snapshot.data_table_regions)));
  if (snapshot.calculation_settings) {
    // The engine iterates as the snapshot's own three fields say, and
    // "calculationSettings" is what every later reader follows: it says the same.
    model::CalculationSettings stored = *snapshot.calculation_settings;
    stored.enable_iterative_calculation = snapshot.iterative_calc;
    stored.max_iterations = snapshot.max_iterations;
    stored.max_change = snapshot.max_change;
    settings->set(txn, key::kCalculationSettings, calculation_settings_to_doc_any(stored));
  }
  settings->set(txn, key::kIterativeCalc, crdt::Any(snapshot.iterative_calc));
  settings->set(txn, key::kMaxIterations, crdt::Any(static_cast<double>(snapshot.max_iterations)));
  settings->set(txn, key::kMaxChange, crdt::Any(snapshot.max_change));
  return counter;
}

SnapshotExtras read_snapshot_extras(const WorkbookStorage& storage) {
  SnapshotExtras out;
  out.named_ranges = read_named_ranges(storage);
  out.tables = read_snapshot_tables(storage.workbook);
  auto settings = crdt::as_map(storage.workbook.get(key::kWorkbookSettings));
  if (!settings) return out;
  if (auto regions = internal::read_json_text<std::vector<model::DataTableRegionDef>>(*settings, key::kDataTableRegions))
    out.data_table_regions = std::move(*regions);
  out.calculation_settings = read_calculation_settings(settings->get(key::kCalculationSettings));
  const IterationSettings iteration = read_iteration_settings(storage.workbook);
  out.iterative_calc = iteration.iterative;
  out.max_iterations = iteration.max_iterations;
  out.max_change = iteration.max_change;
  return out;
}

bool record_grid_cell(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet, std::uint32_t row,
                      std::uint32_t col, base::CellId cell) {
  auto sheet_map = get_sheet_map(sheets, hex_text(sheet.value()));
  if (!sheet_map) return false;
  auto rows = get_row_order_array(*sheet_map);
  auto cols = get_col_order_array(*sheet_map);
  if (!rows || !cols || row >= rows->size() || col >= cols->size()) return false;
  auto r = internal::text_of(rows->get(row));
  auto c = internal::text_of(cols->get(col));
  // An entry that is no id names no row or column: no key is made from it.
  if (!r || !c || !base::parse_id_hex(*r) || !base::parse_id_hex(*c)) return false;
  auto grid = crdt::as_map(sheet_map->get(key::kCellGrid));
  if (!grid) grid = sheet_map->set_map(txn, key::kCellGrid);
  auto pos = crdt::as_map(sheet_map->get(key::kCellPos));
  if (!pos) pos = sheet_map->set_map(txn, key::kCellPos);
  const std::string cell_hex = hex_text(cell.value());
  std::string grid_key = *r + ":" + *c;
  grid->set(txn, grid_key, crdt::Any(cell_hex));
  pos->set(txn, cell_hex, crdt::Any(std::move(grid_key)));
  return true;
}

std::function<void(base::SheetId, std::uint32_t, std::uint32_t, base::CellId)> grid_document_hook(
    const WorkbookStorage& storage) {
  return [&storage](base::SheetId sheet, std::uint32_t row, std::uint32_t col, base::CellId cell) {
    auto txn = storage.doc->in_transaction() ? storage.doc->join() : storage.doc->transact();
    ZUV_ASSERT(txn.has_value(), "no transaction for recording a cell identity");
    record_grid_cell(*txn, storage.sheets, sheet, row, col, cell);
  };
}

}  // namespace document
