#include "storage/auto_fill.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/col_letters.h"
#include "base/unicode.h"
#include "document/format_layers.h"
#include "fill/fill_range.h"
#include "storage/cell_editing.h"
#include "storage/copy_range.h"
#include "storage/merges.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

using values::CellValue;
using values::ComputeError;

std::uint64_t positions(const CellRect& r) {
  if (r.end_row < r.start_row || r.end_col < r.start_col) return 0;
  return (std::uint64_t{r.end_row} - r.start_row + 1) * (std::uint64_t{r.end_col} - r.start_col + 1);
}

std::expected<void, ComputeError> check_fill(const StorageEngine& engine, const AutoFill& k) {
  if (!engine.grids.contains(k.sheet) || !engine.mirror->sheet(k.sheet))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(k.sheet)));
  for (const CellRect* r : {&k.source, &k.target})
    if (r->end_row >= base::kMaxRows || r->end_col >= base::kMaxCols)
      return std::unexpected(ComputeError::invalid_input(
          "Range (" + std::to_string(r->start_row) + "," + std::to_string(r->start_col) + ")..(" +
          std::to_string(r->end_row) + "," + std::to_string(r->end_col) + ") exceeds sheet bounds (" +
          std::to_string(base::kMaxRows) + "x" + std::to_string(base::kMaxCols) + ")"));
  for (const CellRect* r : {&k.source, &k.target})
    if (positions(*r) > kMaxFillPositions)
      return std::unexpected(ComputeError::invalid_input("autoFill covers " + std::to_string(positions(*r)) +
                                                         " positions, more than the cap of " +
                                                         std::to_string(kMaxFillPositions)));
  return {};
}

fill::FillRect fill_rect(const CellRect& r) { return {r.start_row, r.start_col, r.end_row, r.end_col}; }

// Every source position, row-major, with its value, formula and format.
std::vector<fill::FillSourceCell> capture_source(const StorageEngine& engine, const AutoFill& k) {
  const mirror::CellMirror& m = *engine.mirror;
  const base::GridIndex* grid = engine.grid(k.sheet);
  std::vector<fill::FillSourceCell> out;
  if (positions(k.source) == 0) return out;
  for (std::uint32_t r = k.source.start_row; r <= k.source.end_row; ++r)
    for (std::uint32_t c = k.source.start_col; c <= k.source.end_col; ++c) {
      fill::FillSourceCell cell;
      cell.row = r;
      cell.col = c;
      if (const CellValue* v = m.value_at(k.sheet, r, c)) cell.value = *v;
      const std::optional<base::CellId> id = m.cell_id_at(k.sheet, r, c);
      if (const formula::IdentityFormula* f = id ? m.formula_of(*id) : nullptr) {
        auto held = std::make_shared<fill::FillFormula>();
        held->formula = *f;
        held->positions = ref_position_entries(m, *f, k.sheet, r, c);
        held->flags[0] = f->is_dynamic_array;
        held->flags[1] = f->is_volatile;
        cell.formula = std::move(held);
        cell.value = CellValue();
      }
      // Only a cell with a format of its own carries one: plain targets stay
      // without stored properties.
      if (id && document::read_cell_format(engine.storage, k.sheet, base::id_hex(*id)))
        cell.format = std::make_shared<model::CellFormat>(
            document::get_resolved_format(engine.storage, k.sheet, base::id_hex(*id), r, c, nullptr, grid));
      out.push_back(std::move(cell));
    }
  return out;
}

fill::FillInput fill_input(StorageEngine& engine, const AutoFill& k) {
  fill::FillInput in;
  in.source_cells = capture_source(engine, k);
  const CellRect bounds{std::min(k.source.start_row, k.target.start_row), std::min(k.source.start_col, k.target.start_col),
                        std::max(k.source.end_row, k.target.end_row), std::max(k.source.end_col, k.target.end_col)};
  for (const MergedRange& mr : merges_in_range(engine, k.sheet, bounds))
    in.merges.push_back({mr.start_row, mr.start_col, mr.end_row, mr.end_col});
  in.names = fill::english_name_lists();
  in.source = fill_rect(k.source);
  in.target = fill_rect(k.target);
  in.step_value = k.step_value.value_or(1.0);
  in.mode = fill::auto_fill_mode_from_text(base::to_lower(k.mode));
  in.direction = fill::fill_direction_from_text(base::to_lower(k.direction));
  in.include_formulas = k.include_formulas;
  in.include_values = k.include_values;
  in.include_formats = k.include_formats;
  for (std::uint32_t r : read_hidden_indexes(engine.storage, k.sheet, true)) in.hidden_rows.insert(r);
  for (std::uint32_t c : read_hidden_indexes(engine.storage, k.sheet, false)) in.hidden_cols.insert(c);
  return in;
}

json::Value report(const fill::FillResult& result) {
  using json::Value;
  Value data = Value::object();
  data.insert("patternType", Value::string(fill::fill_pattern_kind_name(result.pattern.kind)));
  data.insert("filledCellCount", Value::uinteger(result.filled_count));
  Value& warnings = data.insert("warnings", Value::array());
  for (const fill::FillWarning& w : result.warnings) {
    Value kind = Value::object();
    if (w.kind == fill::FillWarningKind::MergedCellsInTarget) {
      kind.insert("type", Value::string("mergedCellsInTarget"));
    } else {
      kind.insert("type", Value::string("formulaRefOutOfBounds"));
      kind.insert("ref_index", Value::uinteger(w.ref_index));
    }
    Value item = Value::object();
    item.insert("row", Value::uinteger(w.row));
    item.insert("col", Value::uinteger(w.col));
    item.insert("kind", std::move(kind));
    warnings.push_back(std::move(item));
  }
  Value& changes = data.insert("changes", Value::array());
  for (const fill::FillCell& c : result.cells) {
    Value item = Value::object();
    item.insert("row", Value::uinteger(c.row));
    item.insert("col", Value::uinteger(c.col));
    item.insert("type", Value::string(c.kind == fill::FillCellKind::Value     ? "value"
                                      : c.kind == fill::FillCellKind::Formula ? "formula"
                                                                              : "format"));
    changes.push_back(std::move(item));
  }
  return data;
}

}  // namespace

std::expected<MutationResult, ComputeError> auto_fill(StorageEngine& engine, const AutoFill& k) {
  if (auto ok = check_fill(engine, k); !ok) return std::unexpected(ok.error());
  const fill::FillResult result = fill::fill_range(fill_input(engine, k));
  // Formulas are shown before anything moves.
  std::vector<std::optional<std::string>> texts(result.cells.size());
  for (std::size_t i = 0; i < result.cells.size(); ++i)
    if (const fill::FillCell& c = result.cells[i]; c.kind == fill::FillCellKind::Formula)
      texts[i] = render_shifted_formula(*engine.mirror, c.formula->formula, k.sheet, c.shifted);

  const base::SheetId sheet = k.sheet;
  std::vector<CellWrite> writes;
  std::vector<std::pair<base::CellId, CellPosition>> formatted;
  std::vector<CellValue> previous;
  {
    auto txn = user_transaction(engine);
    std::uint32_t far_row = 0, far_col = 0;
    for (const fill::FillCell& c : result.cells) far_row = std::max(far_row, c.row), far_col = std::max(far_col, c.col);
    if (!result.cells.empty() && !grow_sheet_to(engine, *txn, sheet, far_row, far_col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    base::GridIndex& grid = *engine.grid(sheet);
    auto cell_for = [&](std::uint32_t row, std::uint32_t col,
                        bool create) -> std::expected<std::optional<base::CellId>, ComputeError> {
      if (auto cell = resolve_cell_id_at(engine, sheet, row, col)) return cell;
      if (!create) return std::nullopt;
      auto fresh = engine.id_allocator->allocate();
      if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      const base::CellId cell{*fresh};
      grid.bind_cell_id(cell, row, col);
      document::record_grid_cell(*txn, engine.storage.sheets, sheet, row, col, cell);
      engine.mirror->place_empty_record(sheet, cell, row, col);
      return cell;
    };
    for (std::size_t i = 0; i < result.cells.size(); ++i) {
      const fill::FillCell& c = result.cells[i];
      if (c.kind == fill::FillCellKind::Format) {
        auto cell = cell_for(c.row, c.col, true);
        if (!cell) return std::unexpected(cell.error());
        document::merge_cell_format_into_properties(engine.storage, sheet, base::id_hex(**cell), *c.format);
        formatted.push_back({**cell, {c.row, c.col}});
        continue;
      }
      // Values go in typed and formulas in identity form, never re-read from text.
      ClassifiedInput in = texts[i] && !texts[i]->empty() ? ClassifiedInput{CellValue{}, texts[i]}
                                                          : ClassifiedInput{texts[i] ? CellValue{} : c.value, std::nullopt};
      const bool remove = !in.formula && in.value.is_null();
      auto cell = cell_for(c.row, c.col, !remove);
      if (!cell) return std::unexpected(cell.error());
      if (*cell) writes.push_back({**cell, c.row, c.col, std::move(in), remove});
    }
    previous = store_cells_input(engine, sheet, writes);
  }
  auto recalc = register_cell_writes(engine, sheet, writes, previous);
  if (!recalc) return std::unexpected(recalc.error());
  add_format_only_changes(engine, sheet, formatted, *recalc);
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  out.data = report(result);
  return out;
}

}  // namespace storage
