#include "storage/sheet_lifecycle.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/unordered/unordered_flat_set.hpp>
#include <limits>
#include <optional>
#include <utility>

#include "base/id_allocator.h"
#include "base/saturating_cast.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "formula/lexer.h"
#include "mirror/sheet_names.h"
#include "storage/compute_sheets.h"
#include "storage/defined_names.h"
#include "storage/merges.h"
#include "storage/pending_changes.h"
#include "storage/resync.h"
#include "storage/sheet_copy.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_name_rules.h"
#include "storage/sheet_presentation.h"
#include "storage/viewport/binary.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;
using Failure = std::unexpected<ComputeError>;

constexpr std::uint32_t kNewSheetRows = 100;
constexpr std::uint32_t kNewSheetCols = 26;
constexpr double kNewSheetRowHeightPt = 15.0;
constexpr double kNewSheetColWidthChars = 8.375;

// The texts of "sheetOrder" as stored (an element that is no text reads "").
std::vector<std::string> order_texts(const crdt::ArrayRef& order) {
  std::vector<std::string> out;
  out.reserve(order.size());
  for (const crdt::Out& element : order.to_vector()) {
    const crdt::Any* v = crdt::as_any(element);
    out.push_back(v && v->is<std::string>() ? v->as<std::string>() : std::string());
  }
  return out;
}

std::optional<std::size_t> position_in(const std::vector<std::string>& texts, std::string_view hex) {
  auto it = std::find(texts.begin(), texts.end(), hex);
  if (it == texts.end()) return std::nullopt;
  return static_cast<std::size_t>(it - texts.begin());
}

std::optional<std::uint32_t> position_of(const document::WorkbookStorage& storage, std::string_view hex) {
  auto order = document::sheet_order_array(storage.workbook);
  if (!order) return std::nullopt;
  auto at = position_in(order_texts(*order), hex);
  if (!at) return std::nullopt;
  return base::saturating_int<std::uint32_t>(*at);
}

// Hidden or very hidden: a very hidden sheet stays out of sight even when
// its "hidden" flag was cleared.
bool sheet_is_hidden(const document::WorkbookStorage& storage, base::SheetId sheet) {
  return sheet_visibility(storage, sheet) != "visible";
}

// Formulas elsewhere that name the sheet, registered again and recalculated.
scheduler::RecalcOutcome rebind_and_recalc(StorageEngine& e, std::string_view name) {
  const std::vector<base::CellId> cells = rebind_formulas_naming(*e.scheduler, *e.mirror, name);
  if (cells.empty()) return scheduler::RecalcResult{};
  return scheduler::recalc_incremental(*e.scheduler, *e.mirror, cells);
}

// The evaluator's tables that stand on the sheet.
void forget_sheet_tables(StorageEngine& e, base::SheetId sheet) {
  const std::string hex = base::id_hex(sheet);
  std::erase_if(e.mirror->table_defs(), [&](const model::TableDef& t) { return t.sheet == sheet; });
  std::erase_if(e.mirror->table_records(), [&](const mirror::TableRecord& t) {
    auto id = parse_hex_id128(t.sheet_id);
    return t.sheet_id == hex || (id && base::SheetId{*id} == sheet);
  });
}

std::vector<crdt::Input> id_inputs(const std::vector<std::string>& hexes) {
  std::vector<crdt::Input> out;
  out.reserve(hexes.size());
  for (const std::string& hex : hexes) out.emplace_back(crdt::Any(hex));
  return out;
}

bool bare_name_char(char c) {
  return formula::chars::is_word_char(c) || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// The text with every sheet part that names `old_key` (as the mirror keys
// names) written as `replacement`; string literals and bracketed parts are
// passed over. None when nothing changed.
std::optional<std::string> rewrite_references(std::string_view text, std::string_view old_key,
                                              std::string_view replacement) {
  std::string out;
  bool changed = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  std::size_t copied = 0;
  auto replace = [&](std::size_t from, std::size_t to) {
    out.append(text.substr(copied, from - copied));
    out.append(replacement);
    copied = to;
    changed = true;
  };
  while (i < n) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < n; ++i)
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') ++i;
          else break;
        }
      ++i;
    } else if (c == '[') {
      int depth = 0;
      for (; i < n; ++i) {
        if (text[i] == '[') ++depth;
        else if (text[i] == ']' && --depth == 0) break;
      }
      ++i;
    } else if (c == '\'') {
      std::string name;
      std::size_t j = i + 1;
      for (; j < n; ++j) {
        if (text[j] == '\'') {
          if (j + 1 < n && text[j + 1] == '\'') {
            name += '\'';
            ++j;
            continue;
          }
          break;
        }
        name += text[j];
      }
      if (j + 1 < n && text[j + 1] == '!' && mirror::sheet_name_key(name) == old_key) replace(i, j + 1);
      i = j + 1;
    } else if (bare_name_char(c) && (i == 0 || !bare_name_char(text[i - 1]))) {
      std::size_t j = i;
      while (j < n && bare_name_char(text[j])) ++j;
      if (j < n && text[j] == '!' && mirror::sheet_name_key(text.substr(i, j - i)) == old_key) replace(i, j);
      i = j;
    } else {
      ++i;
    }
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

// The new sheet's report: its own formulas and those elsewhere that name it
// recalculated, and the change entry at its place in the tab order (the
// largest index when the order lacks it).
std::expected<NewSheet, ComputeError> finish_new_sheet(StorageEngine& e, NewSheet out, std::string name,
                                                       std::vector<base::CellId> formulas,
                                                       std::optional<std::string> source) {
  for (base::CellId c : rebind_formulas_naming(*e.scheduler, *e.mirror, name)) formulas.push_back(c);
  auto recalc = formulas.empty() ? scheduler::RecalcOutcome(scheduler::RecalcResult{})
                                 : scheduler::recalc_incremental(*e.scheduler, *e.mirror, formulas);
  if (!recalc) return Failure(std::move(recalc.error()));
  set_pending_recalc(e, *recalc);
  out.result.recalc = std::move(*recalc);
  SheetChange change;
  change.sheet_id = out.id;
  change.field = SheetChangeField::Sheet;
  change.name = std::move(name);
  change.index = position_of(e.storage, out.id).value_or(std::numeric_limits<std::uint32_t>::max());
  change.source_sheet_id = std::move(source);
  out.result.sheet_changes.push_back(std::move(change));
  return out;
}

SheetChange order_change(std::string sheet_hex) {
  SheetChange c;
  c.sheet_id = std::move(sheet_hex);
  c.kind = ChangeKind::Set;
  c.field = SheetChangeField::Order;
  return c;
}

}  // namespace

void rewrite_sheet_references(StorageEngine& engine, crdt::Txn& txn, std::string_view old_name,
                              std::string_view new_name) {
  const std::string old_key = mirror::sheet_name_key(old_name);
  if (old_key.empty() || old_name == new_name) return;
  const std::string replacement = quote_sheet_name(new_name);
  auto order = read_sheet_order(engine.storage);
  if (!order) return;
  for (base::SheetId sheet : *order) {
    auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(sheet));
    if (!cells) continue;
    for (const std::string& k : cells->keys()) {
      auto entry = crdt::as_map(cells->get(k));
      if (!entry) continue;
      for (std::string_view field : {key::kFormula, key::kFormulaTemplate}) {
        auto text = string_at(*entry, field);
        if (!text) continue;
        if (auto rewritten = rewrite_references(*text, old_key, replacement))
          entry->set(txn, field, crdt::Any(std::move(*rewritten)));
      }
    }
  }
}

std::vector<base::CellId> apply_sheet_name_changes(StorageEngine& engine, std::span<const base::SheetId> sheets) {
  std::vector<base::CellId> out;
  for (base::SheetId sheet : sheets) {
    const mirror::SheetMirror* sm = engine.mirror->sheet(sheet);
    auto meta = get_sheet_meta_map(engine.storage.sheets, sheet);
    auto stored = meta ? string_at(*meta, key::kName) : std::nullopt;
    if (!sm || !stored || *stored == sm->name) continue;
    const std::string old_name = sm->name;
    engine.mirror->rename_sheet(sheet, *stored);
    scheduler::refresh_formula_texts(*engine.scheduler, *engine.mirror);
    for (std::string_view name : {std::string_view(old_name), std::string_view(*stored)})
      for (base::CellId c : rebind_formulas_naming(*engine.scheduler, *engine.mirror, name)) out.push_back(c);
  }
  return out;
}

void forget_sheet_state(StorageEngine& engine, base::SheetId sheet) {
  engine.grids.erase(sheet);
  engine.layouts.erase(sheet);
  engine.merge_cache.erase(sheet);
  engine.cf_caches.erase(sheet);
  engine.palettes.erase(sheet);
  reset_sheet_viewports(engine, sheet);
}

void refresh_scheduler_sheet_order(StorageEngine& engine) {
  if (!engine.scheduler) return;
  auto order = read_sheet_order(engine.storage);
  if (!order) return;
  engine.scheduler->sheet_order.clear();
  for (std::size_t i = 0; i < order->size(); ++i) engine.scheduler->sheet_order.try_emplace((*order)[i], i);
}

std::expected<NewSheet, ComputeError> create_sheet(StorageEngine& engine, std::string_view name) {
  if (!name.empty())
    if (auto ok = validate_sheet_name(name); !ok) return Failure(std::move(ok.error()));
  if (auto ok = check_sheet_name_unique(engine.storage, name); !ok) return Failure(std::move(ok.error()));
  return create_sheet_in_document(engine, std::string(name));
}

std::expected<NewSheet, ComputeError> create_sheet_in_document(StorageEngine& engine, std::string name) {
  if (name.empty()) {
    auto fallback = default_sheet_name(engine.storage);
    if (!fallback) return Failure(std::move(fallback.error()));
    name = std::move(*fallback);
  }
  if (auto order = document::sheet_order_array(engine.storage.workbook); !order) return Failure(std::move(order.error()));
  // Two replicas may create sheets at once: the id carries this replica's client number.
  auto fresh = engine.client_allocator->allocate();
  if (!fresh) return Failure(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  const base::SheetId sheet{*fresh};
  NewSheet out;
  out.id = base::id_hex(sheet);

  model::SheetSnapshot snapshot;
  snapshot.id = model::IdText(out.id);
  snapshot.name = name;
  snapshot.rows = kNewSheetRows;
  snapshot.cols = kNewSheetCols;
  {
    auto txn = user_transaction(engine);
    // Every new sheet has the row ids 1 to 100 and the column ids 101 to 126.
    auto written = document::write_snapshot_sheets(*txn, engine.storage, std::span(&snapshot, 1), 1);
    if (!written) return Failure(std::move(written.error()));  // never: the id is well formed
    if (auto meta = get_sheet_meta_map(engine.storage.sheets, sheet)) {
      meta->set(*txn, key::kDefaultRowHeight, crdt::Any(kNewSheetRowHeightPt));
      meta->set(*txn, key::kDefaultColWidth, crdt::Any(kNewSheetColWidthChars));
    }
  }

  auto grid = load_grid_index(engine.storage, sheet, snapshot, engine.id_allocator);
  if (!grid) return Failure(std::move(grid.error()));
  engine.grids.insert_or_assign(sheet, std::move(*grid));
  merge_cache_insert(engine.merge_cache, sheet, {});
  engine.layouts.insert_or_assign(sheet,
                                  build_layout_index(engine.storage, sheet, kNewSheetRows, kNewSheetCols, engine.grid(sheet)));
  if (auto added = add_compute_sheet(*engine.scheduler, engine, snapshot); !added) return Failure(std::move(added.error()));
  refresh_scheduler_sheet_order(engine);

  return finish_new_sheet(engine, std::move(out), std::move(name), {}, std::nullopt);
}

std::expected<NewSheet, ComputeError> copy_sheet(StorageEngine& engine, base::SheetId source,
                                                 std::string_view new_name) {
  std::string name(new_name);
  if (!name.empty()) {
    if (auto ok = validate_sheet_name(name); !ok) return Failure(std::move(ok.error()));
    if (auto ok = check_sheet_name_unique(engine.storage, name); !ok) return Failure(std::move(ok.error()));
  } else {
    auto fallback = default_sheet_name(engine.storage);
    if (!fallback) return Failure(std::move(fallback.error()));
    name = std::move(*fallback);
  }
  auto copied = copy_sheet_in_document(engine, source, name);
  if (!copied) return Failure(std::move(copied.error()));
  const base::SheetId sheet = *copied;
  NewSheet out;
  out.id = base::id_hex(sheet);
  auto snapshot = document::read_sheet_from_document(engine.storage, sheet);
  if (!snapshot) return Failure(ComputeError::sheet_not_found(out.id));
  engine.mirror->remove_sheet(sheet);
  std::uint32_t rows = kNewSheetRows, cols = kNewSheetCols;
  if (const base::GridIndex* g = engine.grid(source)) {
    rows = base::saturating_int<std::uint32_t>(g->row_ids().size());
    cols = base::saturating_int<std::uint32_t>(g->col_ids().size());
  }
  auto grid = load_grid_index(engine.storage, sheet, *snapshot, engine.id_allocator);
  if (!grid) return Failure(std::move(grid.error()));
  engine.grids.insert_or_assign(sheet, std::move(*grid));
  refresh_sheet_merge_cache(engine, sheet);
  engine.layouts.insert_or_assign(sheet, build_layout_index(engine.storage, sheet, rows, cols, engine.grid(sheet)));
  std::vector<base::CellId> formulas;
  for (const model::CellData& c : snapshot->cells)
    if (auto id = c.cell_id.get(); id && c.formula) formulas.push_back(base::CellId{*id});
  if (auto added = add_compute_sheet(*engine.scheduler, engine, std::move(*snapshot)); !added)
    return Failure(std::move(added.error()));
  load_mirror_hidden_rows(*engine.mirror, engine.storage, sheet);
  refresh_scheduler_sheet_order(engine);
  return finish_new_sheet(engine, std::move(out), std::move(name), std::move(formulas), base::id_hex(source));
}

std::expected<MutationResult, ComputeError> rename_sheet(StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view new_name) {
  const std::string hex = base::id_hex(sheet);
  auto meta = get_sheet_meta_map(engine.storage.sheets, sheet);
  if (!meta) return Failure(ComputeError::sheet_not_found(hex));
  if (auto ok = validate_sheet_name(new_name); !ok) return Failure(std::move(ok.error()));
  if (auto ok = check_sheet_name_unique(engine.storage, new_name, sheet); !ok) return Failure(std::move(ok.error()));
  const std::optional<std::string> old_name = string_at(*meta, key::kName);
  {
    auto txn = user_transaction(engine);
    set_sheet_name(*txn, engine.storage.sheets, sheet, new_name);
    if (old_name) rewrite_sheet_references(engine, *txn, *old_name, new_name);
  }
  engine.mirror->rename_sheet(sheet, new_name);
  scheduler::refresh_formula_texts(*engine.scheduler, *engine.mirror);
  // Formulas that named the new name before it existed read the sheet now.
  auto recalc = rebind_and_recalc(engine, new_name);
  if (!recalc) return Failure(std::move(recalc.error()));
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  SheetChange change;
  change.sheet_id = hex;
  change.field = SheetChangeField::Name;
  change.name = std::string(new_name);
  change.old_name = old_name;
  out.sheet_changes.push_back(std::move(change));
  return out;
}

std::expected<MutationResult, ComputeError> delete_sheet(StorageEngine& engine, base::SheetId sheet) {
  auto order = document::sheet_order_array(engine.storage.workbook);
  if (!order) return Failure(std::move(order.error()));
  const std::vector<std::string> texts = order_texts(*order);
  if (texts.size() < 2) return Failure(ComputeError::eval("Cannot delete the last sheet"));
  const std::string hex = base::id_hex(sheet);
  const auto listed = position_in(texts, hex);
  if (!listed && !document::get_sheet_map(engine.storage.sheets, hex)) return Failure(ComputeError::sheet_not_found(hex));
  // A workbook without a visible sheet cannot be written as a file.
  if (!sheet_is_hidden(engine.storage, sheet)) {
    bool other_visible = false;
    auto ids = read_sheet_order(engine.storage);
    for (base::SheetId other : ids.value_or(std::vector<base::SheetId>{}))
      other_visible = other_visible || (other != sheet && document::get_sheet_map(engine.storage.sheets, base::id_hex(other)) &&
                                        !sheet_is_hidden(engine.storage, other));
    if (!other_visible) return Failure(ComputeError::eval("Cannot delete the last visible sheet"));
  }
  std::optional<std::string> name;
  if (auto meta = get_sheet_meta_map(engine.storage.sheets, sheet)) name = string_at(*meta, key::kName);

  std::vector<std::string> names;
  {
    auto txn = user_transaction(engine);
    engine.storage.sheets.remove(*txn, hex);
    if (listed) (void)order->remove(*txn, *listed);
    names = remove_sheet_names(engine, *txn, sheet);
  }

  forget_sheet_state(engine, sheet);
  forget_sheet_tables(engine, sheet);
  auto recalc = forget_sheet_names(engine, sheet, names);
  if (!recalc) return Failure(std::move(recalc.error()));
  auto removed = remove_compute_sheet(*engine.scheduler, engine, sheet);
  if (!removed) return Failure(std::move(removed.error()));
  merge_recalc_results(*recalc, std::move(*removed));
  refresh_scheduler_sheet_order(engine);
  set_pending_recalc(engine, *recalc);

  MutationResult out;
  out.recalc = std::move(*recalc);
  SheetChange change;
  change.sheet_id = hex;
  change.kind = ChangeKind::Removed;
  change.field = SheetChangeField::Sheet;
  change.name = std::move(name);
  out.sheet_changes.push_back(std::move(change));
  return out;
}

std::expected<MutationResult, ComputeError> move_sheet(StorageEngine& engine, base::SheetId sheet,
                                                       std::uint32_t new_index) {
  auto order = document::sheet_order_array(engine.storage.workbook);
  if (!order) return Failure(std::move(order.error()));
  const std::string hex = base::id_hex(sheet);
  const std::vector<std::string> texts = order_texts(*order);
  const auto at = position_in(texts, hex);
  if (!at) return Failure(ComputeError::sheet_not_found(hex));
  const std::size_t target = std::min<std::size_t>(new_index, texts.size() - 1);
  if (target != *at) {
    auto txn = user_transaction(engine);
    (void)order->remove(*txn, *at);
    (void)order->insert(*txn, target, id_inputs({hex}));
  }
  refresh_scheduler_sheet_order(engine);
  MutationResult out;
  SheetChange change = order_change(hex);
  change.index = new_index;
  change.old_index = base::saturating_int<std::uint32_t>(*at);
  out.sheet_changes.push_back(std::move(change));
  return out;
}

std::expected<MutationResult, ComputeError> reorder_sheets(StorageEngine& engine,
                                                           const std::vector<std::string>& new_order) {
  std::vector<std::string> wanted;
  wanted.reserve(new_order.size());
  for (const std::string& text : new_order) {
    auto id = base::parse_uuid(text);
    if (!id) return Failure(ComputeError::eval("Invalid SheetId in reorder: " + id.error()));
    wanted.push_back(base::id_hex(*id));
  }
  auto order = document::sheet_order_array(engine.storage.workbook);
  if (!order) return Failure(std::move(order.error()));
  const std::vector<std::string> current = order_texts(*order);
  if (wanted.size() != current.size())
    return Failure(ComputeError::eval(
        fmt::format("reorder: new order length ({}) must match current ({})", wanted.size(), current.size())));
  boost::unordered_flat_set<std::string> seen;
  for (const std::string& hex : wanted) {
    if (!position_in(current, hex)) return Failure(ComputeError::sheet_not_found(hex));
    if (!seen.insert(hex).second) return Failure(ComputeError::eval("reorder: duplicate sheet IDs in new order"));
  }
  if (wanted != current) {
    auto txn = user_transaction(engine);
    (void)order->remove(*txn, 0, current.size());
    order->push_back(*txn, id_inputs(wanted));
  }
  refresh_scheduler_sheet_order(engine);
  MutationResult out;
  out.sheet_changes.push_back(order_change(""));
  return out;
}

std::expected<MutationResult, ComputeError> add_compute_sheet_from_snapshot(StorageEngine& engine,
                                                                            model::SheetSnapshot snapshot) {
  auto id = snapshot.id.get();
  if (!id) return Failure(ComputeError::uuid_parse(id.error()));
  if (auto ok = model::check_sheet_snapshot(snapshot); !ok) return Failure(std::move(ok.error()));
  const base::SheetId sheet{*id};
  auto grid = base::GridIndex::create(sheet, snapshot.rows, snapshot.cols, engine.id_allocator);
  if (!grid) return Failure(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  for (const model::CellData& cell : snapshot.cells)
    if (!grid->bind_cell_id(base::CellId{*cell.cell_id.get()}, cell.row, cell.col))
      return Failure(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  engine.grids.insert_or_assign(sheet, std::make_unique<base::GridIndex>(std::move(*grid)));
  engine.layouts.insert_or_assign(sheet, build_layout_index(engine.storage, sheet, snapshot.rows, snapshot.cols,
                                                            engine.grid(sheet)));
  const std::string name = snapshot.name;
  if (auto added = add_compute_sheet(*engine.scheduler, engine, std::move(snapshot)); !added)
    return Failure(std::move(added.error()));
  auto recalc = rebind_and_recalc(engine, name);
  if (!recalc) return Failure(std::move(recalc.error()));
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::expected<MutationResult, ComputeError> remove_compute_sheet_and_recalc(StorageEngine& engine,
                                                                            base::SheetId sheet) {
  engine.grids.erase(sheet);
  auto recalc = remove_compute_sheet(*engine.scheduler, engine, sheet);
  if (!recalc) return Failure(std::move(recalc.error()));
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

}  // namespace storage
