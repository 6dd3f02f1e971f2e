#include "storage/subtotals.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/col_letters.h"
#include "document/reads.h"
#include "model/structure_change.h"
#include "storage/cell_editing.h"
#include "storage/outline_groups.h"
#include "storage/structure_edit.h"

namespace storage {
namespace {

using values::ComputeError;

std::expected<void, ComputeError> done_or_error(const std::expected<SetCellReply, ComputeError>& r) {
  if (!r) return std::unexpected(r.error());
  return {};
}

// Rows past the sheet's row order hold nothing: a range reaching beyond it
// is read only as far as the order goes (never below its own start row).
std::uint32_t last_row_in_sheet(const base::GridIndex& grid, const CellRect& rect) {
  const std::size_t rows = grid.row_ids().size();
  if (rows == 0) return rect.start_row;
  return std::max(rect.start_row, std::min<std::uint32_t>(rect.end_row, static_cast<std::uint32_t>(rows - 1)));
}

std::uint32_t last_col_in_sheet(const base::GridIndex& grid, const CellRect& rect) {
  const std::size_t cols = grid.col_ids().size();
  if (cols == 0) return rect.start_col;
  return std::max(rect.start_col, std::min<std::uint32_t>(rect.end_col, static_cast<std::uint32_t>(cols - 1)));
}

std::expected<void, ComputeError> check_column(std::uint32_t col) {
  if (col >= base::kMaxCols)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("Subtotal column {} is outside the sheet (0..{})", col, base::kMaxCols - 1)));
  return {};
}

}  // namespace

std::uint32_t subtotal_function_number(SubtotalFunction f) {
  static constexpr std::array<std::uint32_t, 11> kNumbers{109, 102, 101, 104, 105, 106, 103, 107, 108, 110, 111};
  return kNumbers[static_cast<std::size_t>(f)];
}

// ---- The engine's editor ----

std::string EngineSheetEditor::value_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const values::CellValue* v = engine_.mirror->value_at(sheet, row, col);
  return v && !v->is_null() ? v->display_text() : std::string();
}

std::expected<void, ComputeError> EngineSheetEditor::set_cell_input(base::SheetId sheet, std::uint32_t row,
                                                                    std::uint32_t col, std::string_view input) {
  PositionedInput in{row, col, classify_cell_input(input)};
  return done_or_error(write_cell_inputs(engine_, sheet, std::span<const PositionedInput>(&in, 1)));
}

std::expected<void, ComputeError> EngineSheetEditor::set_cell_text(base::SheetId sheet, std::uint32_t row,
                                                                   std::uint32_t col, std::string_view text) {
  return done_or_error(set_cell_value_as_text(engine_, sheet, row, col, text));
}

std::expected<void, ComputeError> EngineSheetEditor::insert_rows(base::SheetId sheet, std::uint32_t at,
                                                                 std::uint32_t count) {
  return done_or_error(structure_change(engine_, sheet, model::InsertRows{at, count, {}}));
}

std::expected<void, ComputeError> EngineSheetEditor::delete_rows(base::SheetId sheet, std::uint32_t at,
                                                                 std::uint32_t count) {
  return done_or_error(structure_change(engine_, sheet, model::DeleteRows{at, count, {}}));
}

std::string EngineSheetEditor::formula_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  if (auto cell = resolve_cell_id_at(engine_, sheet, row, col))
    if (auto stored = document::read_cell_snapshot(engine_.storage, sheet, *cell); stored && stored->formula)
      return *stored->formula;
  return value_text_at(sheet, row, col);
}

// ---- Test, removal and builder ----

bool is_subtotal_cell(const SheetEditor& editor, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  std::string text = editor.formula_text_at(sheet, row, col);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
  return text.find("SUBTOTAL(") != std::string::npos;
}

std::expected<void, ComputeError> remove_subtotal_rows(StorageEngine& engine, SheetEditor& editor,
                                                       base::SheetId sheet, const CellRect& rect) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  const std::uint32_t last_row = last_row_in_sheet(*grid, rect), last_col = last_col_in_sheet(*grid, rect);
  std::vector<std::uint32_t> rows;  // bottom-up, so earlier deletions move none still to come
  for (std::uint32_t r = last_row + 1; r-- > rect.start_row;)
    for (std::uint32_t c = rect.start_col; c <= last_col; ++c)
      if (is_subtotal_cell(editor, sheet, r, c)) {
        rows.push_back(r);
        break;
      }
  if (rows.empty()) return {};
  if (auto cleared = clear_row_groups_in_range(engine, sheet, rect.start_row, rect.end_row); !cleared)
    return cleared;
  for (std::uint32_t r : rows)
    if (auto deleted = editor.delete_rows(sheet, r, 1); !deleted) return deleted;
  return {};
}

std::expected<SubtotalOutcome, ComputeError> build_subtotals(StorageEngine& engine, SheetEditor& editor,
                                                             base::SheetId sheet, const CellRect& rect,
                                                             const SubtotalOptions& options) {
  // Everything that can be refused is refused before the first write.
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  if (auto ok = check_column(options.group_by_column); !ok) return std::unexpected(ok.error());
  for (std::uint32_t c : options.subtotal_columns)
    if (auto ok = check_column(c); !ok) return std::unexpected(ok.error());

  if (options.replace_existing)
    if (auto removed = remove_subtotal_rows(engine, editor, sheet, rect); !removed)
      return std::unexpected(removed.error());

  SubtotalOutcome out;
  out.range = rect;
  const std::uint32_t end_row = last_row_in_sheet(*engine.grid(sheet), rect);
  if (end_row < rect.start_row + 1) return out;

  const std::uint32_t key_col = options.group_by_column;
  std::vector<SubtotalGroup> runs;
  runs.push_back({editor.value_text_at(sheet, rect.start_row + 1, key_col), rect.start_row + 1, rect.start_row + 1});
  for (std::uint32_t r = rect.start_row + 2; r <= end_row; ++r) {
    std::string key = editor.value_text_at(sheet, r, key_col);
    if (key == runs.back().key) runs.back().last = r;
    else runs.push_back({std::move(key), r, r});
  }

  const std::uint32_t number = subtotal_function_number(options.function);
  const bool below = options.summary_below_data;
  struct Outline {
    std::uint32_t first, last;
  };
  std::vector<Outline> outlines;  // in the order the runs are processed
  const std::size_t n = runs.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Below: the last run first, so no run has moved when its turn comes.
    // Above: the first run first, after the k rows inserted above it.
    const std::size_t j = below ? n - 1 - k : k;
    const SubtotalGroup& run = runs[j];
    const auto shift = static_cast<std::uint32_t>(k);
    const std::uint32_t at = below ? run.last + 1 : run.first + shift;
    const std::uint32_t r1 = below ? run.first + 1 : at + 2, r2 = below ? run.last + 1 : run.last + shift + 2;
    if (auto ok = editor.insert_rows(sheet, at, 1); !ok) return std::unexpected(ok.error());
    // A label is text, whatever the key looks like.
    if (auto ok = editor.set_cell_text(sheet, at, key_col, fmt::format("{} Total", run.key)); !ok)
      return std::unexpected(ok.error());
    for (std::uint32_t c : options.subtotal_columns) {
      const std::string letters = base::col_to_letter_string(c);
      if (auto ok = editor.set_cell_input(sheet, at, c,
                                          fmt::format("=SUBTOTAL({},{}{}:{}{})", number, letters, r1, letters, r2));
          !ok)
        return std::unexpected(ok.error());
    }
    // Where the group lies once every summary row is in: a run has one row
    // inserted above it for each run above it.
    outlines.push_back({run.first + static_cast<std::uint32_t>(j), run.last + static_cast<std::uint32_t>(j) + 1});
  }
  // The groups are made once no more rows move them.
  // One past the deepest outline level is skipped; any other failure stops.
  for (const Outline& o : outlines) {
    auto made = create_row_group(engine, sheet, o.first, o.last);
    if (made) ++out.groups_created;
    else if (made.error().kind != ComputeError::Kind::Eval) return std::unexpected(made.error());
  }

  out.rows_inserted = static_cast<std::uint32_t>(n);
  const std::uint32_t grown = end_row + out.rows_inserted;
  out.range.start_row = std::min(rect.start_row, grown);
  out.range.end_row = std::max(rect.start_row, grown);
  out.range.start_col = key_col;
  out.range.end_col = key_col;
  for (std::uint32_t c : options.subtotal_columns) {
    out.range.start_col = std::min(out.range.start_col, c);
    out.range.end_col = std::max(out.range.end_col, c);
  }
  return out;
}

}  // namespace storage
