#include "storage/storage_engine.h"

#include <algorithm>
#include <limits>

#include "base/fault.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_records_doc.h"
#include "document/workbook_settings_doc.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/merges.h"
#include "storage/compute_sheets.h"
#include "storage/defined_name_setup.h"
#include "storage/tables.h"

namespace storage {
namespace {

using values::ComputeError;

constexpr std::uint64_t kSeedMargin = 100'000;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Grid indexes read back from the document's row and column orders, with
// every snapshot cell bound at its position.
std::expected<void, ComputeError> build_grids(StorageEngine& e, const model::WorkbookSnapshot& snapshot) {
  for (const auto& sheet : snapshot.sheets) {
    auto id = sheet.id.get();
    if (!id) return std::unexpected(ComputeError::uuid_parse(id.error()));
    SheetId sid{*id};
    std::string hex = base::id_hex(sid);
    if (!document::get_sheet_map(e.storage.sheets, hex)) return std::unexpected(ComputeError::sheet_not_found(hex));
    for (const auto& cell : sheet.cells)
      if (auto cid = cell.cell_id.get(); !cid) return std::unexpected(ComputeError::uuid_parse(cid.error()));
    auto grid = load_grid_index(e.storage, sid, sheet, e.id_allocator);
    if (!grid) return std::unexpected(grid.error());
    e.grids.insert_or_assign(sid, std::move(*grid));
  }
  return {};
}

}  // namespace

base::GridIndex* StorageEngine::grid(SheetId sheet) {
  auto it = grids.find(sheet);
  return it == grids.end() ? nullptr : it->second.get();
}
const base::GridIndex* StorageEngine::grid(SheetId sheet) const {
  auto it = grids.find(sheet);
  return it == grids.end() ? nullptr : it->second.get();
}

document::MutedTxn user_transaction(StorageEngine& engine) {
  auto txn = document::transact_muted(*engine.storage.doc, engine.undo->mute,
                                      crdt::Origin(std::string(document::key::kOriginUser)));
  ZUV_ASSERT(txn.has_value(), "an edit could not open its transaction");
  return std::move(*txn);
}

document::MutedTxn unrecorded_transaction(StorageEngine& engine) {
  auto txn = document::transact_muted(*engine.storage.doc, engine.undo->mute);
  ZUV_ASSERT(txn.has_value(), "an edit could not open its transaction");
  return std::move(*txn);
}

std::uint64_t identity_seed(const model::WorkbookSnapshot& snapshot, std::uint64_t floor) {
  base::Id128 largest{};
  std::uint64_t above_low = 0;  // above every id whose high half is zero, the grid allocator's own
  auto see = [&](const model::IdText& text) {
    auto id = text.get();
    if (!id) return;
    largest = std::max(largest, *id);
    if (id->hi == 0) above_low = std::max(above_low, saturating_add(id->lo, 1));
  };
  for (const auto& sheet : snapshot.sheets) {
    see(sheet.id);
    for (const auto& cell : sheet.cells) see(cell.cell_id);
  }
  return std::max({saturating_add(largest.lo, kSeedMargin), above_low, floor});
}

void load_theme_colors(StorageEngine& e) {
  e.theme_colors.clear();
  for (auto& [name, color] : document::read_theme_color_map(e.storage.workbook))
    e.theme_colors.insert_or_assign(name, std::move(color));
}

void load_locale_and_theme(StorageEngine& e) {
  const std::string culture = document::read_workbook_settings_map(e.storage.workbook).culture;
  e.locale = culture.size() == 5 ? formats::locale_for_culture(culture) : formats::en_us_locale();
  load_theme_colors(e);
}

void load_custom_cell_styles(StorageEngine& e) {
  e.custom_cell_styles.clear();
  for (auto& [k, style] : document::read_custom_cell_styles(e.storage.workbook))
    e.custom_cell_styles.insert_or_assign(std::move(k), std::move(style));
}

namespace {

// The compute side of an engine from a snapshot of its document: the grids,
// the mirror, formula registration, the first full recalculation and the
// layouts. Whatever it held before is replaced; a rebuild keeps the
// scheduler's iteration settings and time limit.
std::expected<scheduler::RecalcResult, ComputeError> load_compute_state(StorageEngine& engine,
                                                                        const model::WorkbookSnapshot& snapshot) {
  StorageEngine* e = &engine;
  e->grids.clear();
  if (auto r = build_grids(*e, snapshot); !r) return std::unexpected(r.error());
  if (!e->identity_record)
    e->identity_record = std::make_unique<mirror::GridIndexRecord>([e](SheetId s) { return e->grid(s); },
                                                                   document::grid_document_hook(e->storage));
  std::optional<SchedulerSettings> kept;
  if (e->scheduler) kept = SchedulerSettings::of(*e->scheduler);
  auto first = initialize_scheduler(*e, snapshot, kept ? &*kept : nullptr);
  if (!first) return std::unexpected(first.error());
  load_table_records(*e);

  e->layouts.clear();
  for (const auto& sheet : snapshot.sheets) {
    SheetId sid{*sheet.id.get()};
    const base::GridIndex* g = e->grid(sid);
    e->layouts.insert_or_assign(sid, build_layout_index(e->storage, sid, sheet.rows, sheet.cols, g));
  }
  // Merges at the places their corner cells have in the grids just built.
  e->merge_cache.clear();
  for (const auto& sheet : snapshot.sheets) refresh_sheet_merge_cache(*e, SheetId{*sheet.id.get()});
  return std::move(*first);
}

// Everything after the document and the identity allocators exist.
std::expected<BuiltEngine, ComputeError> assemble_engine(std::unique_ptr<StorageEngine> e,
                                                         const model::WorkbookSnapshot& snapshot) {
  auto first = load_compute_state(*e, snapshot);
  if (!first) return std::unexpected(first.error());
  e->undo = create_undo_manager(e->storage);
  load_locale_and_theme(*e);
  load_custom_cell_styles(*e);
  // Every later walk over the sheets goes by the tab order: it must read.
  if (auto order = read_sheet_order(e->storage); !order) return std::unexpected(order.error());
  refresh_all_cf_caches(*e);
  return BuiltEngine{std::move(e), std::move(*first)};
}

}  // namespace

scheduler::RecalcOutcome initialize_scheduler(StorageEngine& e, const model::WorkbookSnapshot& snapshot,
                                              const SchedulerSettings* settings) {
  // Defined names come from the document (after their move to identity
  // form), the one reader both constructions share.
  model::WorkbookSnapshot cells_only = snapshot;
  cells_only.named_ranges.clear();
  auto mirror = mirror::build_cell_mirror(std::move(cells_only));
  if (!mirror) return std::unexpected(mirror.error());
  e.mirror = std::move(*mirror);
  e.mirror->set_line_orders(&e.grids);
  e.scheduler = std::make_unique<scheduler::Scheduler>();
  scheduler::Scheduler& s = *e.scheduler;
  if (settings) {
    s.iterative = settings->iterative;
    s.max_iterations = settings->max_iterations;
    s.max_change = settings->max_change;
    s.recalc_time_limit = settings->recalc_time_limit;
  } else {
    s.iterative = snapshot.iterative_calc;
    s.max_iterations = snapshot.max_iterations;
    s.max_change = snapshot.max_change;
  }
  s.id_allocator = e.id_allocator;
  s.identity_record = e.identity_record.get();
  for (std::size_t i = 0; i < snapshot.sheets.size(); ++i) {
    auto sid = snapshot.sheets[i].id.get();
    if (!sid) return std::unexpected(ComputeError::uuid_parse(sid.error()));
    s.sheet_order.insert_or_assign(SheetId{*sid}, i);
    // Functions that skip hidden rows read them from the mirror.
    load_mirror_hidden_rows(*e.mirror, e.storage, SheetId{*sid});
  }
  std::optional<SheetId> first_sheet;
  if (!snapshot.sheets.empty()) first_sheet = SheetId{*snapshot.sheets.front().id.get()};
  migrate_defined_name_formulas(e, first_sheet);
  register_document_names(e);
  register_sheet_formulas(s, *e.mirror, snapshot.sheets);
  return scheduler::recalc_full(s, *e.mirror);
}

SchedulerSettings SchedulerSettings::of(const scheduler::Scheduler& s) {
  return {s.iterative, s.max_iterations, s.max_change, s.recalc_time_limit};
}

std::expected<BuiltEngine, ComputeError> build_from_snapshot(model::WorkbookSnapshot snapshot) {
  auto e = std::make_unique<StorageEngine>();
  e->storage = document::init_workbook_document();
  auto written = document::write_snapshot(e->storage, snapshot);
  if (!written) return std::unexpected(written.error());
  e->id_allocator = std::make_shared<base::IdAllocator>(base::Id128{}, identity_seed(snapshot, written->final_counter));
  e->client_allocator = std::make_shared<base::IdAllocator>(base::Id128{e->storage.doc->client_id(), 0}, 1);
  return assemble_engine(std::move(e), snapshot);
}

std::expected<BuiltEngine, ComputeError> build_from_state(std::string_view state) {
  auto e = std::make_unique<StorageEngine>();
  e->storage.doc = std::make_unique<crdt::Doc>();
  if (auto applied = e->storage.doc->apply_update(state); !applied) {
    const bool decode = applied.error().kind == crdt::ErrorKind::DecodeUpdate;
    return std::unexpected(ComputeError::eval(std::string("from_yrs_state: ") +
                                              (decode ? "Failed to decode update: " : "Failed to apply update: ") +
                                              applied.error().message));
  }
  e->storage.workbook = e->storage.doc->map(document::key::kWorkbook);
  e->storage.sheets = e->storage.doc->map(document::key::kSheets);
  auto snapshot = document::snapshot_from_document(e->storage, &e->unplaced);
  if (!snapshot) return std::unexpected(snapshot.error());
  // A peer's document passes the same bounds and uniqueness checks as a snapshot.
  if (auto ok = model::check_snapshot(*snapshot); !ok) return std::unexpected(ok.error());
  // Identities made here carry this replica's client number in the high
  // half, apart from those of every other replica; one counter serves both roles.
  e->id_allocator = std::make_shared<base::IdAllocator>(base::Id128{e->storage.doc->client_id(), 0}, 1);
  e->client_allocator = e->id_allocator;
  return assemble_engine(std::move(e), *snapshot);
}

std::expected<scheduler::RecalcResult, ComputeError> rebuild_from_document(StorageEngine& engine) {
  document::DisplacedCells unplaced;
  auto snapshot = document::snapshot_from_document(engine.storage, &unplaced);
  if (!snapshot) return std::unexpected(snapshot.error());
  engine.unplaced = std::move(unplaced);
  if (auto ok = model::check_snapshot(*snapshot); !ok) return std::unexpected(ok.error());
  load_custom_cell_styles(engine);
  return load_compute_state(engine, *snapshot);
}

}  // namespace storage
