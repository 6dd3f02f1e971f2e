// The engine state a worker owns: the workbook document, the mirror of its
// cells, the recalculation state, a grid index per sheet and the identity
// allocators; and its construction from a workbook snapshot.
//
//   auto built = storage::build_from_snapshot(std::move(snapshot));
//   if (!built) return built.error();              // ComputeError
//   std::string lifecycle = built->first_recalc.serialize();
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "base/id_allocator.h"
#include "document/cell_places.h"
#include "document/workbook_document.h"
#include "formats/locale.h"
#include "mirror/cell_binding.h"
#include "mirror/cell_mirror.h"
#include "model/cell_style_def.h"
#include "model/custom_table_style.h"
#include "model/snapshot.h"
#include "scheduler/recalc.h"
#include "scheduler/recalc_result.h"
#include "scheduler/scheduler.h"
#include "storage/font_db.h"
#include "storage/layout_index.h"
#include "storage/schema_map.h"
#include "storage/sheet_meta.h"
#include "storage/undo_state.h"
#include "storage/validation_annotations.h"
#include "storage/viewport/cf_cache.h"
#include "storage/viewport/state.h"
#include "values/compute_error.h"

namespace storage {

using base::SheetId;

// A sheet's merges as stored (storage/merges.h fills the cache).
struct MergedRect {
  std::string id;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
};
using MergeCache = boost::unordered_flat_map<SheetId, std::vector<MergedRect>, base::IdHash>;

struct StorageEngine {
  document::WorkbookStorage storage;
  // Declared after the document, so it goes first: the observers and the
  // undo manager must not outlive it.
  std::unique_ptr<UndoState> undo;
  std::unique_ptr<mirror::CellMirror> mirror;
  std::unique_ptr<scheduler::Scheduler> scheduler;
  boost::unordered_flat_map<SheetId, std::unique_ptr<base::GridIndex>, base::IdHash> grids;
  // The grid allocator (low half, high half zero), shared with the scheduler
  // and every grid index; the second one carries the document's client id.
  std::shared_ptr<base::IdAllocator> id_allocator;
  std::shared_ptr<base::IdAllocator> client_allocator;
  std::unique_ptr<mirror::GridIndexRecord> identity_record;
  boost::unordered_flat_map<SheetId, SheetLayout, base::IdHash> layouts;
  MergeCache merge_cache;
  // Identities that lost a contested place, with the cell holding it, as the
  // last read of the document settled them (document/cell_places.h).
  document::DisplacedCells unplaced;
  // Evaluated conditional formats by sheet (storage/viewport/cf_cache.h).
  CfRenderCache cf_caches;
  // How a sheet's conditional formats are evaluated for the cache.
  CfEvaluation cf_evaluation = evaluate_sheet_conditional_formats;
  // The built-in fonts auto-fit measures with (process-wide, read-only).
  const FontDb* fonts = &FontDb::builtin();
  formats::LocaleInfo locale;
  boost::unordered_flat_map<std::string, std::string> theme_colors;  // theme colour name to colour text
  // Per sheet, every distinct format its viewports have drawn; kept for the
  // engine's life so indexes the host holds keep their meaning.
  PaletteMap palettes;
  ViewportRegistry viewports;
  // The last edit's recalculation, kept for the viewport encoder.
  std::optional<scheduler::RecalcResult> pending_recalc;
  // Named cell styles by their key in "custom_cell_styles": read at
  // construction and again whenever an undo, a redo or a peer changes the map.
  boost::unordered_flat_map<std::string, model::CellStyleDef> custom_cell_styles;
  // Custom table styles by their exact name (storage/table_listings.h).
  boost::unordered_flat_map<std::string, model::CustomTableStyleConfig> custom_table_styles;
  // The host's schema map (storage/schema_map.h); absent until the host sets
  // one, and while absent no edit is checked against schemas.
  std::optional<SchemaMap> schema_map;

  base::GridIndex* grid(SheetId sheet);
  const base::GridIndex* grid(SheetId sheet) const;
};

// One "user" transaction (one undo step) with the engine's observers muted:
// the engine's own writes, which it applies to its state itself.
document::MutedTxn user_transaction(StorageEngine& engine);
// The same without an origin: no undo step records it.
document::MutedTxn unrecorded_transaction(StorageEngine& engine);

struct BuiltEngine {
  std::unique_ptr<StorageEngine> engine;
  scheduler::RecalcResult first_recalc;
};

// The counter the grid allocator starts at: above every sheet and cell id of
// the snapshot by the seed margin (saturating), and at least `floor`.
std::uint64_t identity_seed(const model::WorkbookSnapshot& snapshot, std::uint64_t floor);

// The workbook's locale (English (United States) unless its settings name a
// built-in culture) and theme colours (none when the stored theme is absent
// or unreadable).
void load_locale_and_theme(StorageEngine& engine);
void load_theme_colors(StorageEngine& engine);
// The registry of named cell styles read anew from the document (a later
// equal key wins).
void load_custom_cell_styles(StorageEngine& engine);

// The settings a recalculation state keeps across a rebuild.
struct SchedulerSettings {
  bool iterative = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  std::chrono::seconds recalc_time_limit{30};
  static SchedulerSettings of(const scheduler::Scheduler& s);
};

// Replaces the engine's mirror and scheduler with ones built from the
// snapshot: every formula registered, then a full recalculation. The grids
// and the identity record must be in place (registration binds through
// them). Without `settings` the snapshot's iteration settings apply.
scheduler::RecalcOutcome initialize_scheduler(StorageEngine& engine, const model::WorkbookSnapshot& snapshot,
                                              const SchedulerSettings* settings = nullptr);

// Writes the snapshot into a new document, registers every formula, runs the
// first full recalculation and assembles the engine. Nothing is kept on error.
std::expected<BuiltEngine, values::ComputeError> build_from_snapshot(model::WorkbookSnapshot snapshot);
// Decodes another replica's full document state (no size limit: the decoder
// guards itself) into a new document and builds the engine from the snapshot
// it holds. Decode and apply failures read "from_yrs_state: ...".
std::expected<BuiltEngine, values::ComputeError> build_from_state(std::string_view state);

// Rebuilds the mirror, the grid indexes, the scheduler and the layouts from
// the engine's own document (checked like a snapshot) and recalculates fully;
// the document, its undo history and the identity allocators stay.
std::expected<scheduler::RecalcResult, values::ComputeError> rebuild_from_document(StorageEngine& engine);

}  // namespace storage
