#include "storage/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <utility>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/ascii.h"
#include "base/col_letters.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/stored_tables.h"
#include "document/workbook_document.h"
#include "formula/render.h"
#include "json/spec.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/formula_conversion.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "table/structured_ref.h"
#include "table/structured_ref_rewrite.h"

namespace storage {

using values::CellValue;
using values::ComputeError;
namespace key = document::key;

namespace {

using Failure = std::unexpected<ComputeError>;

bool same_name(std::string_view a, std::string_view b) { return base::ascii_iequals(a, b); }

bool contains(const mirror::TableArea& a, std::uint32_t row, std::uint32_t col) {
  return a.first_row <= row && row <= a.last_row && a.first_col <= col && col <= a.last_col;
}

// Refuses a rectangle past the largest sheet before anything is written.
std::expected<void, ComputeError> check_rectangle(std::uint32_t r0, std::uint32_t c0, std::uint32_t r1,
                                                  std::uint32_t c1) {
  if (auto ok = check_sheet_position(std::max(r0, r1), std::max(c0, c1)); !ok) return ok;
  return check_sheet_position(std::min(r0, r1), std::min(c0, c1));
}

std::expected<void, ComputeError> check_table_name(std::string_view name) {
  if (table::valid_table_name(name)) return {};
  return Failure(ComputeError::invalid_input("Invalid table name: " + std::string(name)));
}

// A header cell's text as a column name: texts as they are, numbers in
// their shortest positional form; anything else gives none.
std::optional<std::string> header_name(const CellValue* v) {
  if (!v) return std::nullopt;
  if (v->is_text()) return std::string(v->text_view());
  if (!v->is_number() || !std::isfinite(v->as_number())) return std::nullopt;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v->as_number() == 0 ? 0.0 : v->as_number(), std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// The column at position i of a table that gains it: named from its header
// cell when the table has a header row, else Column<i+1>.
mirror::TableColumnRecord new_column(const StorageEngine& engine, base::SheetId sheet, std::uint32_t header_row,
                                     std::uint32_t first_col, std::uint32_t i, bool has_headers) {
  mirror::TableColumnRecord c;
  c.id = std::to_string(std::uint64_t{i} + 1);
  c.index = i;
  std::optional<std::string> name;
  if (has_headers) name = header_name(engine.mirror->value_at(sheet, header_row, first_col + i));
  c.name = name ? std::move(*name) : "Column" + std::to_string(std::uint64_t{i} + 1);
  return c;
}

// ---- Formula rewrites ----------------------------------------------------

struct FormulaSite {
  base::CellId cell;
  base::SheetId sheet;
  std::optional<base::GridPos> pos;
  std::string formula;  // the stored "f", without "="
};

struct Rewritten {
  base::CellId cell;
  base::SheetId sheet;
  std::string formula;
};

// Every formula cell whose registered text could hold a structured
// reference, with its stored text. A workbook map without "sheetOrder" is
// a broken document, refused before anything changes.
std::expected<std::vector<FormulaSite>, ComputeError> formula_sites(const StorageEngine& engine) {
  if (auto order = document::sheet_order_array(engine.storage.workbook); !order) return Failure(order.error());
  std::vector<FormulaSite> out;
  boost::unordered_flat_map<base::SheetId, std::optional<crdt::MapRef>, base::IdHash> cells_of;
  for (const auto& [cell, text] : engine.scheduler->formula_texts) {
    if (text.find('[') == std::string::npos) continue;
    auto sheet = engine.mirror->sheet_of(cell);
    if (!sheet) continue;
    auto it = cells_of.find(*sheet);
    if (it == cells_of.end())
      it = cells_of.emplace(*sheet, document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(*sheet))).first;
    if (!it->second) continue;
    auto entry = crdt::as_map(it->second->get(base::id_hex(cell)));
    if (!entry) continue;
    const crdt::Out stored = entry->get(key::kFormula);
    const crdt::Any* f = crdt::as_any(stored);
    if (!f || !f->is<std::string>()) continue;
    std::string formula = f->as<std::string>();
    if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
    out.push_back({cell, *sheet, engine.mirror->position_in_sheet(*sheet, cell), std::move(formula)});
  }
  // Hash order differs between runs; the rewrite is written in one order.
  std::sort(out.begin(), out.end(), [](const FormulaSite& a, const FormulaSite& b) { return a.cell < b.cell; });
  return out;
}

// Whether a bare reference written at the site means the table.
bool bare_means(const StorageEngine& engine, const FormulaSite& s, const mirror::TableRecord& t) {
  if (!s.pos) return false;
  const model::TableDef* def = table::find_referenced_table(*engine.mirror, "", s.sheet, s.pos);
  return def && same_name(def->name, t.name);
}

template <class Rewrite>
std::expected<std::vector<Rewritten>, ComputeError> rewrite_formulas(const StorageEngine& engine, Rewrite&& rewrite) {
  auto sites = formula_sites(engine);
  if (!sites) return Failure(sites.error());
  std::vector<Rewritten> out;
  for (const FormulaSite& s : *sites)
    if (auto text = rewrite(s)) out.push_back({s.cell, s.sheet, std::move(*text)});
  return out;
}

// The new texts into their entries, each with its identity form again (so
// references a range rewrite wrote name cells), inside the open transaction.
void write_rewritten(StorageEngine& engine, crdt::Txn& txn, const std::vector<Rewritten>& rewritten) {
  for (const Rewritten& r : rewritten) {
    auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(r.sheet));
    auto entry = cells ? crdt::as_map(cells->get(base::id_hex(r.cell))) : std::nullopt;
    if (!entry) continue;
    entry->set(txn, key::kFormula, crdt::Any(r.formula));
    for (std::string_view k : {key::kFormulaTemplate, key::kFormulaRefs, key::kFormulaDynamicArray, key::kFormulaVolatile})
      if (entry->contains(k)) entry->remove(txn, k);
    if (auto identity = to_identity_formula(engine, r.sheet, r.formula))
      document::write_identity_members(txn, *entry, *identity);
  }
}

// A formula to register again from the text the document stores (bare
// this-row references as written), else the registered one.
std::optional<scheduler::FormulaToRegister> stored_registration(const StorageEngine& engine, base::CellId cell,
                                                                const std::string& registered) {
  auto sheet = engine.mirror->sheet_of(cell);
  if (!sheet) return std::nullopt;
  auto stored = document::read_cell_snapshot(engine.storage, *sheet, cell);
  return scheduler::FormulaToRegister{cell, *sheet, stored && stored->formula ? *stored->formula : registered};
}

// Formulas registered again (rewritten ones with their new text, others as
// they stand) and recalculated; the report is kept for the viewports.
std::expected<scheduler::RecalcResult, ComputeError> register_and_recalc(StorageEngine& engine,
                                                                        const std::vector<Rewritten>& rewritten,
                                                                        std::vector<base::CellId> again) {
  std::vector<scheduler::FormulaToRegister> formulas;
  boost::unordered_flat_set<base::CellId, base::IdHash> seen;
  for (const Rewritten& r : rewritten)
    if (seen.insert(r.cell).second) formulas.push_back({r.cell, r.sheet, "=" + r.formula});
  for (base::CellId c : again) {
    auto text = engine.scheduler->formula_texts.find(c);
    if (text == engine.scheduler->formula_texts.end() || !seen.insert(c).second) continue;
    if (auto f = stored_registration(engine, c, text->second)) formulas.push_back(std::move(*f));
  }
  if (formulas.empty()) return scheduler::RecalcResult{};
  std::vector<base::CellId> cells;
  cells.reserve(formulas.size());
  for (const auto& f : formulas) cells.push_back(f.cell);
  {
    auto mute = mute_observers(engine);
    scheduler::register_cell_formulas(*engine.scheduler, *engine.mirror, std::move(formulas), true);
    engine.scheduler->graph.rebuild_range_index();
  }
  auto recalc = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, cells);
  if (!recalc) return Failure(recalc.error());
  set_pending_recalc(engine, *recalc);
  return std::move(*recalc);
}

// Formula cells that read the table: by its name anywhere (their
// dependencies were taken from its old bounds, or from no table at all), and
// with a this-row reference inside its area.
std::vector<base::CellId> formulas_reading(const StorageEngine& engine, const mirror::TableRecord& t) {
  std::vector<base::CellId> out;
  const auto sheet = base::parse_uuid(t.sheet_id);
  for (const auto& [cell, text] : engine.scheduler->formula_texts) {
    if (text.find('[') == std::string::npos) continue;
    bool reads = table::formula_mentions_table(text, t.name, false);
    if (!reads && sheet && text.find("[@") != std::string::npos) {
      auto pos = engine.mirror->position_in_sheet(base::SheetId{*sheet}, cell);
      reads = pos && contains(t.range, pos->row, pos->col);
    }
    if (reads) out.push_back(cell);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The table's entries and its references go in one transaction; the
// formulas that named it read their new texts.
std::expected<scheduler::RecalcResult, ComputeError> remove_table(StorageEngine& engine, const mirror::TableRecord& t,
                                                                 const std::vector<Rewritten>& rewritten) {
  {
    auto txn = user_transaction(engine);
    document::remove_stored_tables_named(*txn, engine.storage.workbook, t.name);
    write_rewritten(engine, *txn, rewritten);
  }
  mirror::remove_eval_table(*engine.mirror, t.name);
  return register_and_recalc(engine, rewritten, {});
}

model::TableDef def_of(const mirror::TableRecord& t) { return mirror::table_def_from_record(t); }

}  // namespace

const mirror::TableRecord* find_table(const StorageEngine& engine, std::string_view name) {
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (same_name(t.name, name)) return &t;
  return nullptr;
}

ComputeError table_not_found(std::string_view name) { return ComputeError::eval("Table not found: " + std::string(name)); }

void store_table_record(StorageEngine& engine, crdt::Txn& txn, const mirror::TableRecord& record,
                        std::optional<std::string_view> previous_name) {
  auto tables = crdt::as_map(engine.storage.workbook.get(key::kTables));
  if (!tables) return;
  crdt::PrelimMap entry = document::stored_table_entry(engine.storage.workbook, mirror::stored_table_from_record(record),
                                                       previous_name.value_or(record.name));
  if (previous_name) document::remove_stored_tables_named(txn, engine.storage.workbook, *previous_name);
  document::remove_stored_tables_named(txn, engine.storage.workbook, record.name);
  tables->set_map(txn, record.name, std::move(entry));
}

std::expected<void, ComputeError> update_table_options(StorageEngine& engine, crdt::Txn& txn, std::string_view name) {
  const mirror::TableRecord* t = find_table(engine, name);
  if (!t) return Failure(table_not_found(name));
  auto tables = crdt::as_map(engine.storage.workbook.get(key::kTables));
  if (!tables) return {};
  // The entry of the stored name, whatever spelling the caller used.
  auto entry = crdt::as_map(tables->get(t->name));
  if (!entry) {
    store_table_record(engine, txn, *t);
    return {};
  }
  entry->set(txn, key::kTableStyleName, crdt::Any(t->style));
  entry->set(txn, key::kTableShowRowStripes, crdt::Any(t->banded_rows));
  entry->set(txn, key::kTableShowColumnStripes, crdt::Any(t->banded_columns));
  entry->set(txn, key::kTableShowFirstColumn, crdt::Any(t->emphasize_first_column));
  entry->set(txn, key::kTableShowLastColumn, crdt::Any(t->emphasize_last_column));
  return {};
}

scheduler::RecalcOutcome reregister_this_row_formulas(StorageEngine& engine, const mirror::TableRecord& table) {
  return register_and_recalc(engine, {}, formulas_reading(engine, table));
}

std::vector<std::uint8_t> table_area_patch(StorageEngine& engine, std::string_view name) {
  const mirror::TableRecord* t = find_table(engine, name);
  if (!t) return {};
  const base::SheetId sheet{base::parse_uuid(t->sheet_id).value_or(base::Id128{})};
  const mirror::SheetMirror* sm = engine.mirror->sheet(sheet);
  if (!sm) return {};
  std::vector<RenderedCell> cells;
  for (const auto& [id, record] : sm->records) {
    auto pos = engine.mirror->position_in_sheet(sheet, id);
    if (pos && contains(t->range, pos->row, pos->col)) cells.push_back({id, pos->row, pos->col});
  }
  if (cells.empty()) return {};
  std::sort(cells.begin(), cells.end(),
            [](const RenderedCell& a, const RenderedCell& b) { return std::pair(a.row, a.col) < std::pair(b.row, b.col); });
  return encode_cells_patch(engine, sheet, cells);
}

std::expected<MutationResult, ComputeError> create_table(StorageEngine& engine, const CreateTable& q) {
  if (!engine.mirror->sheet(q.sheet)) return Failure(ComputeError::sheet_not_found(base::id_hex(q.sheet)));
  if (auto ok = check_table_name(q.name); !ok) return Failure(ok.error());
  if (auto ok = check_rectangle(q.start_row, q.start_col, q.end_row, q.end_col); !ok) return Failure(ok.error());
  mirror::TableRecord t;
  t.id = q.name;
  t.name = q.name;
  t.display_name = q.name;
  t.sheet_id = base::id_hex(q.sheet);
  t.style = "TableStyleMedium2";
  t.range = {std::min(q.start_row, q.end_row), std::min(q.start_col, q.end_col), std::max(q.start_row, q.end_row),
             std::max(q.start_col, q.end_col)};
  t.has_header_row = q.has_headers;
  if (!q.columns.empty()) {
    for (std::size_t i = 0; i < q.columns.size(); ++i) {
      mirror::TableColumnRecord c;
      c.id = std::to_string(i + 1);
      c.name = q.columns[i];
      c.index = static_cast<std::uint32_t>(i);
      t.columns.push_back(std::move(c));
    }
  } else {
    for (std::uint32_t i = 0; i <= t.range.last_col - t.range.first_col; ++i)
      t.columns.push_back(new_column(engine, q.sheet, t.range.first_row, t.range.first_col, i, q.has_headers));
  }
  // A table that takes another's name (in any letter case) replaces it.
  const mirror::TableRecord* replaced = find_table(engine, q.name);
  {
    auto txn = user_transaction(engine);
    if (!grow_sheet_to(engine, *txn, q.sheet, t.range.last_row, t.range.last_col))
      return Failure(ComputeError::invalid_input("identity space exhausted"));
    if (replaced) document::remove_stored_tables_named(*txn, engine.storage.workbook, replaced->name);
    store_table_record(engine, *txn, t);
  }
  mirror::upsert_eval_table(*engine.mirror, t);
  auto recalc = reregister_this_row_formulas(engine, t);
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::expected<MutationResult, ComputeError> delete_table(StorageEngine& engine, std::string_view name) {
  const mirror::TableRecord* found = find_table(engine, name);
  if (!found) return Failure(table_not_found(name));
  const mirror::TableRecord t = *found;
  auto rewritten = rewrite_formulas(engine, [&](const FormulaSite& s) {
    return table::remove_table_refs(s.formula, t.name, bare_means(engine, s, t));
  });
  if (!rewritten) return Failure(rewritten.error());
  auto recalc = remove_table(engine, t, *rewritten);
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::expected<MutationResult, ComputeError> convert_table_to_range(StorageEngine& engine, std::string_view name) {
  const mirror::TableRecord* found = find_table(engine, name);
  if (!found) return Failure(table_not_found(name));
  const mirror::TableRecord t = *found;
  const model::TableDef def = def_of(t);
  std::string table_sheet_name;
  if (const mirror::SheetMirror* sm = engine.mirror->sheet(def.sheet)) table_sheet_name = sm->name;
  auto rewritten = rewrite_formulas(engine, [&](const FormulaSite& s) {
    table::RangeSite site;
    if (s.pos) site.row = s.pos->row;
    site.bare_resolves = bare_means(engine, s, t);
    if (s.sheet != def.sheet && !table_sheet_name.empty()) {
      formula::write_sheet_name(table_sheet_name, site.sheet_prefix);
      site.sheet_prefix += '!';
    }
    return table::table_refs_to_range(s.formula, def, site);
  });
  if (!rewritten) return Failure(rewritten.error());
  auto recalc = remove_table(engine, t, *rewritten);
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  out.table_changes.push_back({std::string(name), t.sheet_id, ChangeKind::Removed});
  out.data = json::Value::uinteger(rewritten->size());
  return out;
}

std::expected<MutationResult, ComputeError> rename_table(StorageEngine& engine, std::string_view old_name,
                                                         std::string_view new_name) {
  const mirror::TableRecord* found = find_table(engine, old_name);
  if (!found) return Failure(table_not_found(old_name));
  if (auto ok = check_table_name(new_name); !ok) return Failure(ok.error());
  mirror::TableRecord t = *found;
  const std::string was = t.name;
  t.name = std::string(new_name);
  std::vector<Rewritten> rewritten;
  if (was != new_name) {
    auto r = rewrite_formulas(engine, [&](const FormulaSite& s) { return table::rename_table_refs(s.formula, was, new_name); });
    if (!r) return Failure(r.error());
    rewritten = std::move(*r);
  }
  {
    auto txn = user_transaction(engine);
    store_table_record(engine, *txn, t, was);
    write_rewritten(engine, *txn, rewritten);
  }
  // The renamed table goes to the end of the list, unless it takes the
  // place of a table that held the new name.
  mirror::remove_eval_table(*engine.mirror, was);
  mirror::upsert_eval_table(*engine.mirror, t);
  auto recalc = register_and_recalc(engine, rewritten, formulas_reading(engine, t));
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::expected<MutationResult, ComputeError> resize_table(StorageEngine& engine, std::string_view name,
                                                         std::uint32_t start_row, std::uint32_t start_col,
                                                         std::uint32_t end_row, std::uint32_t end_col) {
  const mirror::TableRecord* found = find_table(engine, name);
  if (!found) return Failure(table_not_found(name));
  auto sheet_id = base::parse_uuid(found->sheet_id);
  if (!sheet_id) return Failure(ComputeError::eval("Invalid sheet ID in table: " + std::string(name)));
  if (auto ok = check_rectangle(start_row, start_col, end_row, end_col); !ok) return Failure(ok.error());
  const base::SheetId sheet{*sheet_id};
  mirror::TableRecord t = *found;
  t.range = {std::min(start_row, end_row), std::min(start_col, end_col), std::max(start_row, end_row),
             std::max(start_col, end_col)};
  const std::uint32_t width = t.range.last_col - t.range.first_col + 1;
  if (t.columns.size() > width) t.columns.resize(width);
  for (auto i = static_cast<std::uint32_t>(t.columns.size()); i < width; ++i)
    t.columns.push_back(new_column(engine, sheet, t.range.first_row, t.range.first_col, i, t.has_header_row));
  {
    auto txn = user_transaction(engine);
    if (engine.mirror->sheet(sheet) && !grow_sheet_to(engine, *txn, sheet, t.range.last_row, t.range.last_col))
      return Failure(ComputeError::invalid_input("identity space exhausted"));
    store_table_record(engine, *txn, t);
  }
  mirror::upsert_eval_table(*engine.mirror, t);
  auto recalc = reregister_this_row_formulas(engine, t);
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

// ---- Columns, data rows, options and style -------------------------------

namespace {

// Formula cells that read the table as it stood or as it stands now.
std::vector<base::CellId> formulas_reading_either(const StorageEngine& engine, const mirror::TableRecord& before,
                                                  const mirror::TableRecord& after) {
  std::vector<base::CellId> out = formulas_reading(engine, before);
  std::vector<base::CellId> now = formulas_reading(engine, after);
  out.insert(out.end(), now.begin(), now.end());
  return out;
}

// A changed record as one undo step: the entry, the sheet grown to reach the
// area, and the rewritten formulas in one transaction; then the lists in
// step and every formula that read the table before or reads it now
// registered again and recalculated.
std::expected<MutationResult, ComputeError> commit_table_change(StorageEngine& engine, const mirror::TableRecord before,
                                                                const mirror::TableRecord& after,
                                                                const std::vector<Rewritten>& rewritten = {}) {
  const auto sheet_id = base::parse_uuid(after.sheet_id);
  const mirror::TableArea& a = after.range;
  const bool reachable = sheet_id && engine.mirror->sheet(base::SheetId{*sheet_id}) &&
                         check_rectangle(a.first_row, a.first_col, a.last_row, a.last_col);
  {
    auto txn = user_transaction(engine);
    if (reachable && !grow_sheet_to(engine, *txn, base::SheetId{*sheet_id}, a.last_row, a.last_col))
      return Failure(ComputeError::invalid_input("identity space exhausted"));
    store_table_record(engine, *txn, after);
    write_rewritten(engine, *txn, rewritten);
  }
  mirror::upsert_eval_table(*engine.mirror, after);
  auto recalc = register_and_recalc(engine, rewritten, formulas_reading_either(engine, before, after));
  if (!recalc) return Failure(recalc.error());
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

void renumber(mirror::TableRecord& t) {
  for (std::size_t i = 0; i < t.columns.size(); ++i) t.columns[i].index = static_cast<std::uint32_t>(i);
}

// One above the largest decimal id the table's columns hold, so that ids
// stay unique after a removal (a count would repeat the last one).
std::string next_column_id(const mirror::TableRecord& t) {
  std::uint64_t top = 0;
  for (const mirror::TableColumnRecord& c : t.columns) {
    std::uint64_t v = 0;
    const char* end = c.id.data() + c.id.size();
    if (auto [p, ec] = std::from_chars(c.id.data(), end, v); ec == std::errc{} && p == end) top = std::max(top, v);
  }
  return std::to_string(top == UINT64_MAX ? top : top + 1);
}

std::expected<std::pair<const mirror::TableRecord*, std::size_t>, ComputeError> find_column(
    const StorageEngine& engine, std::string_view table, std::uint32_t column_index) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  if (column_index >= found->columns.size())
    return Failure(ComputeError::eval("Column index " + std::to_string(column_index) + " out of range (table has " +
                                      std::to_string(found->columns.size()) + " columns)"));
  return std::pair{found, std::size_t{column_index}};
}

// The data rows between the header and totals rows; none when last < first.
struct DataRows {
  std::int64_t first = 0, last = -1;
  std::uint64_t count() const { return last < first ? 0 : static_cast<std::uint64_t>(last - first + 1); }
};
DataRows data_rows(const mirror::TableRecord& t) {
  return {std::int64_t{t.range.first_row} + (t.has_header_row ? 1 : 0),
          std::int64_t{t.range.last_row} - (t.has_totals_row ? 1 : 0)};
}

constexpr std::pair<std::string_view, TableFlag> kTableFlags[] = {
    {"bandedRows", &mirror::TableRecord::banded_rows},
    {"bandedColumns", &mirror::TableRecord::banded_columns},
    {"emphasizeFirstColumn", &mirror::TableRecord::emphasize_first_column},
    {"emphasizeLastColumn", &mirror::TableRecord::emphasize_last_column},
    {"showFilterButtons", &mirror::TableRecord::show_filter_buttons},
};

// A change of look: the style and the four stripe and column flags go into
// the entry (the whole record too when `whole_record`), one undo step; the
// cells of the area are drawn again.
std::expected<std::vector<std::uint8_t>, ComputeError> restyle_table(
    StorageEngine& engine, std::string_view name, const mirror::TableRecord& changed, bool whole_record) {
  mirror::upsert_eval_table(*engine.mirror, changed);
  {
    auto txn = user_transaction(engine);
    if (whole_record) store_table_record(engine, *txn, changed);
    if (auto ok = update_table_options(engine, *txn, name); !ok) return Failure(ok.error());
  }
  return table_area_patch(engine, name);
}

}  // namespace

std::expected<MutationResult, ComputeError> add_table_column(StorageEngine& engine, std::string_view table,
                                                             std::string column_name, std::uint32_t position) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  mirror::TableRecord t = *found;
  mirror::TableColumnRecord c;
  c.id = next_column_id(t);
  c.name = std::move(column_name);
  const std::size_t at = std::min<std::size_t>(position, t.columns.size());
  t.columns.insert(t.columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
  renumber(t);
  // One sheet column more on the right; a column past the largest sheet is refused.
  const auto e =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{t.range.last_col} + 1, base::kMaxCols));
  if (auto ok = check_sheet_position(std::nullopt, e); !ok) return Failure(ok.error());
  t.range = {std::min(t.range.first_row, t.range.last_row), std::min(t.range.first_col, e),
             std::max(t.range.first_row, t.range.last_row), std::max(t.range.first_col, e)};
  return commit_table_change(engine, *found, t);
}

std::expected<MutationResult, ComputeError> remove_table_column(StorageEngine& engine, std::string_view table,
                                                                std::uint32_t column_index) {
  auto found = find_column(engine, table, column_index);
  if (!found) return Failure(found.error());
  const mirror::TableRecord before = *found->first;
  mirror::TableRecord t = before;
  const std::string removed = t.columns[found->second].name;
  t.columns.erase(t.columns.begin() + static_cast<std::ptrdiff_t>(found->second));
  renumber(t);
  // The area keeps at least one column, also when the list empties.
  if (t.range.last_col > t.range.first_col) --t.range.last_col;
  std::vector<Rewritten> rewritten;
  if (!removed.empty()) {
    auto r = rewrite_formulas(engine, [&](const FormulaSite& s) {
      return table::remove_column_refs(s.formula, before.name, removed, bare_means(engine, s, before));
    });
    if (!r) return Failure(r.error());
    rewritten = std::move(*r);
  }
  return commit_table_change(engine, before, t, rewritten);
}

std::expected<MutationResult, ComputeError> rename_table_column(StorageEngine& engine, std::string_view table,
                                                                std::uint32_t column_index,
                                                                std::string_view new_name) {
  auto found = find_column(engine, table, column_index);
  if (!found) return Failure(found.error());
  const mirror::TableRecord before = *found->first;
  const std::string old_name = before.columns[found->second].name;
  if (old_name == new_name) return MutationResult{};
  mirror::TableRecord t = before;
  t.columns[found->second].name = std::string(new_name);
  std::vector<Rewritten> rewritten;
  // A reference cannot name an empty column: formulas keep the old name then.
  if (!old_name.empty() && !new_name.empty()) {
    auto r = rewrite_formulas(engine, [&](const FormulaSite& s) {
      return table::rename_column_refs(s.formula, before.name, old_name, new_name, bare_means(engine, s, before));
    });
    if (!r) return Failure(r.error());
    rewritten = std::move(*r);
  }
  return commit_table_change(engine, before, t, rewritten);
}

std::expected<MutationResult, ComputeError> add_table_data_row(const StorageEngine& engine, std::string_view table,
                                                               std::optional<std::uint32_t> relative_row) {
  const mirror::TableRecord* t = find_table(engine, table);
  if (!t) return Failure(table_not_found(table));
  const DataRows rows = data_rows(*t);
  // A relative row at or past the count means the row below the last one.
  const std::int64_t insert =
      relative_row ? rows.first + static_cast<std::int64_t>(std::min<std::uint64_t>(*relative_row, rows.count()))
                   : rows.last + 1;
  MutationResult out;
  out.data = json::Value::object();
  out.data->insert("insertRow", json::Value::uinteger(static_cast<std::uint64_t>(insert)));
  out.data->insert("needsRangeExpand", json::Value::boolean(insert > std::int64_t{t->range.last_row}));
  return out;
}

std::expected<MutationResult, ComputeError> remove_table_data_row(const StorageEngine& engine, std::string_view table,
                                                                  std::uint32_t relative_row) {
  const mirror::TableRecord* t = find_table(engine, table);
  if (!t) return Failure(table_not_found(table));
  const DataRows rows = data_rows(*t);
  if (rows.count() < 2 || relative_row >= rows.count())
    return Failure(ComputeError::eval("Cannot remove row " + std::to_string(relative_row) + " from table " +
                                      std::string(table) + ": out of bounds or would leave 0 data rows"));
  MutationResult out;
  out.data = json::Value::uinteger(static_cast<std::uint64_t>(rows.first) + relative_row);
  return out;
}

std::expected<MutationResult, ComputeError> toggle_header_row(StorageEngine& engine, std::string_view table) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  mirror::TableRecord t = *found;
  t.has_header_row = !t.has_header_row;
  return commit_table_change(engine, *found, t);
}

std::expected<MutationResult, ComputeError> toggle_totals_row(StorageEngine& engine, std::string_view table) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  mirror::TableRecord t = *found;
  std::uint32_t e = t.range.last_row;
  if (t.has_totals_row) {
    // The area never loses its only row, nor grows upwards.
    if (e > t.range.first_row) --e;
  } else if (e < base::kMaxRows - 1) {
    ++e;  // on the sheet's last row the totals row takes that row
  }
  t.has_totals_row = !t.has_totals_row;
  t.range = {std::min(t.range.first_row, e), std::min(t.range.first_col, t.range.last_col),
             std::max(t.range.first_row, e), std::max(t.range.first_col, t.range.last_col)};
  return commit_table_change(engine, *found, t);
}

std::optional<TableFlag> table_flag_named(std::string_view option) {
  for (const auto& [name, flag] : kTableFlags)
    if (name == option) return flag;
  return std::nullopt;
}

std::expected<std::vector<std::uint8_t>, ComputeError> toggle_table_flag(StorageEngine& engine, std::string_view table,
                                                                         TableFlag flag) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  mirror::TableRecord t = *found;
  t.*flag = !(t.*flag);
  return restyle_table(engine, table, t, false);
}

std::expected<std::vector<std::uint8_t>, ComputeError> set_table_flag(StorageEngine& engine, std::string_view table,
                                                                      std::string_view option, bool value) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  auto flag = table_flag_named(option);
  if (!flag) return Failure(ComputeError::eval("Unknown table option: " + std::string(option)));
  mirror::TableRecord t = *found;
  t.**flag = value;
  return restyle_table(engine, table, t, true);
}

std::expected<std::vector<std::uint8_t>, ComputeError> set_table_style(StorageEngine& engine, std::string_view table,
                                                                       std::string style_name) {
  const mirror::TableRecord* found = find_table(engine, table);
  if (!found) return Failure(table_not_found(table));
  mirror::TableRecord t = *found;
  t.style = std::move(style_name);
  return restyle_table(engine, table, t, false);
}

// ---- Queries -------------------------------------------------------------

namespace {

const mirror::TableRecord* table_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                    std::uint32_t col) {
  const std::string hex = base::id_hex(sheet);
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (t.sheet_id == hex && contains(t.range, row, col)) return &t;
  return nullptr;
}

}  // namespace

std::optional<model::TableInfo> table_at_cell(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col) {
  const mirror::TableRecord* t = table_at(engine, sheet, row, col);
  if (!t) return std::nullopt;
  return mirror::table_info_from_record(*t);
}

std::optional<model::TableInfo> table_by_name(const StorageEngine& engine, std::string_view name) {
  const mirror::TableRecord* t = find_table(engine, name);
  if (!t) return std::nullopt;
  return mirror::table_info_from_record(*t);
}

std::vector<model::TableInfo> table_infos_in_sheet(const StorageEngine& engine, base::SheetId sheet) {
  const std::string hex = base::id_hex(sheet);
  std::vector<model::TableInfo> out;
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (t.sheet_id == hex) out.push_back(mirror::table_info_from_record(t));
  return out;
}

std::optional<model::HitRegion> table_hit_region(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                 std::uint32_t col) {
  const mirror::TableRecord* t = table_at(engine, sheet, row, col);
  if (!t) return std::nullopt;
  model::HitRegion h;
  h.table_name = t->name;
  if (row == t->range.first_row && t->has_header_row) h.region = "header";
  else if (t->has_totals_row && row == t->range.last_row) h.region = "totals";
  else h.region = "data";
  h.column_index = col - t->range.first_col;
  if (h.column_index < t->columns.size()) h.column_name = t->columns[h.column_index].name;
  h.start_row = t->range.first_row;
  h.start_col = t->range.first_col;
  h.end_row = t->range.last_row;
  h.end_col = t->range.last_col;
  h.has_headers = t->has_header_row;
  h.has_totals = t->has_totals_row;
  return h;
}

std::vector<model::SheetTableInfo> all_tables_in_workbook(const StorageEngine& engine) {
  std::vector<model::SheetTableInfo> out;
  auto order = read_sheet_order(engine.storage);
  if (!order) return out;
  for (base::SheetId sheet : *order)
    for (model::TableInfo& t : table_infos_in_sheet(engine, sheet)) out.push_back({base::id_hex(sheet), std::move(t)});
  return out;
}

// ---- Calculated columns and automatic expansion ----

std::expected<ColumnFormulaList, json::Error> read_argument_record(std::type_identity<ColumnFormulaList>,
                                                                   json::Cursor& c) {
  auto items = json::read<std::vector<std::pair<std::uint32_t, std::string>>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return ColumnFormulaList{std::move(*items)};
}

namespace {

// The writes of one calculated-column edit, as one batch of typed input.
MutationOutput write_table_cells(StorageEngine& engine, std::string_view name,
                                 const std::function<void(const mirror::TableRecord&, base::SheetId,
                                                          std::vector<PositionedCellInput>&)>& collect) {
  const mirror::TableRecord* t = find_table(engine, name);
  if (!t) return MutationFailed{table_not_found(name)};
  const base::SheetId sheet{base::parse_uuid(t->sheet_id).value_or(base::Id128{})};
  if (!engine.grid(sheet)) return MutationFailed{ComputeError::sheet_not_found(base::id_hex(sheet))};
  std::vector<PositionedCellInput> writes;
  collect(*t, sheet, writes);
  for (const PositionedCellInput& w : writes)
    if (auto ok = check_sheet_position(w.row, w.col); !ok) return MutationFailed{ok.error()};
  if (writes.empty()) return MutationPlain{};
  return execute_mutation(engine, SetCellsByPosition{std::move(writes), false});
}

// A column offset past the largest sheet stays past it (and is refused).
std::uint32_t offset_col(const mirror::TableRecord& t, std::uint32_t offset) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{t.range.first_col} + offset, base::kMaxCols));
}

}  // namespace

MutationOutput set_calculated_column_formula(StorageEngine& engine, std::string_view table, std::uint32_t column_index,
                                             const std::string& formula) {
  return write_table_cells(engine, table, [&](const mirror::TableRecord& t, base::SheetId sheet, auto& writes) {
    const std::uint64_t first = std::uint64_t{t.range.first_row} + (t.has_header_row ? 1 : 0);
    const std::int64_t last = std::int64_t{t.range.last_row} - (t.has_totals_row ? 1 : 0);
    const std::uint32_t col = offset_col(t, column_index);
    for (std::int64_t r = static_cast<std::int64_t>(first); r <= last; ++r)
      writes.push_back({sheet, static_cast<std::uint32_t>(r), col, formula});
  });
}

MutationOutput apply_calculated_formulas_to_row(StorageEngine& engine, std::string_view table, std::uint32_t row,
                                                const ColumnFormulaList& formulas) {
  return write_table_cells(engine, table, [&](const mirror::TableRecord& t, base::SheetId sheet, auto& writes) {
    // The same column twice is written twice in turn: the later text stands.
    boost::unordered_flat_map<std::uint32_t, std::size_t> at;
    for (const auto& [offset, text] : formulas.items) {
      const std::uint32_t col = offset_col(t, offset);
      if (auto [it, fresh] = at.emplace(col, writes.size()); !fresh) writes[it->second].input = text;
      else writes.push_back({sheet, row, col, text});
    }
  });
}

std::expected<const mirror::TableRecord*, ComputeError> find_table_exactly(const StorageEngine& engine,
                                                                           std::string_view name) {
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (t.name == name) return &t;
  return Failure(table_not_found(name));
}

std::expected<const mirror::TableRecord*, ComputeError> find_table_in_sheet(const StorageEngine& engine,
                                                                            base::SheetId sheet,
                                                                            std::string_view name) {
  const std::string hex = base::id_hex(sheet);
  for (const mirror::TableRecord& t : engine.mirror->table_records())
    if (t.name == name && t.sheet_id == hex) return &t;
  return Failure(ComputeError::eval("Table not found: " + std::string(name) + " in sheet"));
}

void reregister_structured_formulas(StorageEngine& engine) {
  std::vector<scheduler::FormulaToRegister> formulas;
  for (const auto& [cell, text] : engine.scheduler->formula_texts)
    if (text.find('[') != std::string::npos)
      if (auto f = stored_registration(engine, cell, text)) formulas.push_back(std::move(*f));
  if (formulas.empty()) return;
  auto mute = mute_observers(engine);
  scheduler::register_cell_formulas(*engine.scheduler, *engine.mirror, std::move(formulas), true);
}

void load_table_records(StorageEngine& engine) {
  for (document::TableEntry& entry : document::read_table_entries(engine.storage.workbook)) {
    auto* stored = std::get_if<model::StoredTable>(&entry);
    // A table without a name or a sheet cannot be referred to.
    if (!stored || stored->name.empty() || !base::parse_uuid(stored->sheet_id)) continue;
    mirror::upsert_eval_table(*engine.mirror, mirror::table_record_from_stored(*stored));
  }
}

// ---- Sheet copy ----------------------------------------------------------

void copy_sheet_tables(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                       const CopiedCellIds&) {
  std::unordered_set<std::string> taken;
  std::vector<mirror::TableRecord> copies;
  for (const mirror::TableRecord& t : engine.mirror->table_records()) {
    taken.insert(base::ascii_lower_string(t.name));
    auto id = base::parse_uuid(t.sheet_id);
    if (id && base::SheetId{*id} == source) copies.push_back(t);
  }
  if (copies.empty()) return;
  std::vector<std::pair<std::string, std::string>> renamed;
  for (mirror::TableRecord& t : copies) {
    std::string name;
    for (int n = 2; name.empty() || taken.contains(base::ascii_lower_string(name)); ++n)
      name = t.name + "_" + std::to_string(n);
    taken.insert(base::ascii_lower_string(name));
    renamed.emplace_back(t.name, name);
    t.id = name;
    t.name = name;
    t.display_name = name;
    t.sheet_id = base::id_hex(target);
    document::put_stored_table(txn, engine.storage.workbook, mirror::stored_table_from_record(t));
    mirror::upsert_eval_table(*engine.mirror, t);
  }
  // The copy's formulas read the copy's tables.
  auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(target));
  if (!cells) return;
  for (const std::string& k : cells->keys()) {
    auto entry = crdt::as_map(cells->get(k));
    if (!entry) continue;
    for (std::string_view field : {key::kFormula, key::kFormulaTemplate}) {
      const crdt::Out stored = entry->get(field);
      const crdt::Any* v = crdt::as_any(stored);
      if (!v || !v->is<std::string>()) continue;
      std::string text = v->as<std::string>();
      bool changed = false;
      for (const auto& [from, to] : renamed)
        if (auto r = table::rename_table_refs(text, from, to)) text = std::move(*r), changed = true;
      if (changed) entry->set(txn, field, crdt::Any(std::move(text)));
    }
  }
}

}  // namespace storage
