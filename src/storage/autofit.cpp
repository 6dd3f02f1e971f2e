#include "storage/autofit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "document/workbook_document.h"
#include "storage/cell_display.h"
#include "storage/merges.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/undo_state.h"
#include "storage/viewport/display_text.h"

namespace storage {
namespace {

using values::ComputeError;

bool is_cjk(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x1100, 0x11FF}, {0x3000, 0x303F}, {0x3040, 0x309F}, {0x30A0, 0x30FF},   {0x31F0, 0x31FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}, {0x20000, 0x2A6DF}, {0x2F800, 0x2FA1F},
  };
  for (auto [lo, hi] : ranges)
    if (c >= lo && c <= hi) return true;
  return false;
}

std::uint32_t paragraph_lines(const FontFace& face, std::string_view para, float px, float available) {
  std::vector<std::size_t> breaks;
  bool after_space = false;
  for (std::size_t pos = 0; pos < para.size();) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(para, pos);
    if (base::is_white_space(c)) {
      breaks.push_back(pos);
      after_space = true;
      continue;
    }
    if (is_cjk(c)) {
      if (start != 0 && !after_space) breaks.push_back(start);
      breaks.push_back(pos);
    }
    after_space = false;
  }
  if (breaks.empty()) return 1;
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  auto fits = [&](std::size_t from, std::size_t to) {
    return measure_text_width(face, para.substr(from, to - from), px) <= available;
  };
  std::vector<std::size_t> candidates = breaks;
  candidates.push_back(para.size());
  std::size_t start = 0;
  std::uint32_t lines = 1;
  for (std::size_t c : candidates) {
    if (c <= start || fits(start, c)) continue;
    // The last break up to c that still fits from the line's start.
    std::size_t fit = start;
    for (std::size_t q : breaks) {
      if (q <= start) continue;
      if (q > c || !fits(start, q)) break;
      fit = q;
    }
    if (fit > start) {
      start = fit;
      ++lines;
    } else if (c < para.size()) {
      start = c;  // the overflowing word keeps a line of its own
      ++lines;
    }
  }
  return lines;
}

// The font of a resolved format as measurement takes it.
struct CellFont {
  std::string family;
  float size_pt;
  bool bold, italic;
  std::uint16_t rotation;  // 0: not rotated
};

CellFont cell_font(const model::CellFormat& f) {
  return {f.font_family.value_or("Calibri"),
          f.font_size ? static_cast<float>(f.font_size->value) / 1000.0f : 11.0f,
          f.bold.value_or(false),
          f.italic.value_or(false),
          static_cast<std::uint16_t>(std::clamp(f.text_rotation.value_or(0), 0, 0xFFFF))};
}

// Largest width among the text's lines: a carriage return before a line feed
// belongs to the break, a final line feed starts no empty line.
float widest_line(const FontFace& face, std::string_view text, float px) {
  if (text.find('\n') == std::string_view::npos) return measure_text_width(face, text, px);
  float widest = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    widest = std::max(widest, measure_text_width(face, line, px));
    start = next;
  }
  return widest;
}

enum class Axis { Row, Col };

// One measurement pass over a row or a column: the cells bound in it, the
// merges and hidden flags read once.
class AxisMeasure {
 public:
  AxisMeasure(StorageEngine& engine, base::SheetId sheet, Axis axis)
      : engine_(engine), sheet_(sheet), axis_(axis), texts_(engine) {
    auto it = engine.layouts.find(sheet);
    layout_ = it == engine.layouts.end() ? nullptr : &it->second;
  }

  double measure(const base::GridIndex& grid, std::uint32_t index) {
    const CellRect line = axis_ == Axis::Row ? CellRect{index, 0, index, kMaxCol} : CellRect{0, index, kMaxRow, index};
    const std::vector<MergedRange> merges = merges_in_range(engine_, sheet_, line);
    double largest = 0;
    for_each_cell(grid, index, [&](std::uint32_t row, std::uint32_t col, base::CellId cell) {
      if (crossing_hidden(row, col)) return;
      // The later of overlapping merges wins.
      for (auto m = merges.rbegin(); m != merges.rend(); ++m) {
        if (row < m->start_row || row > m->end_row || col < m->start_col || col > m->end_col) continue;
        const bool single = axis_ == Axis::Row ? m->end_row <= row : m->end_col <= col;
        if (row != m->start_row || col != m->start_col || !single) return;
        break;
      }
      largest = std::max(largest, axis_ == Axis::Row ? cell_height(row, col, cell) : cell_width(row, col, cell));
    });
    return axis_ == Axis::Row ? std::clamp(largest, kMinAutoRowHeight, kMaxAutoRowHeight)
                              : std::clamp(largest, kMinAutoColWidth, kMaxAutoColWidth);
  }

 private:
  static constexpr std::uint32_t kMaxRow = 1'048'575, kMaxCol = 16'383;

  // The cells bound in the row or column, walking whichever is smaller: the
  // positions along it or the sheet's bound cells.
  template <class F> void for_each_cell(const base::GridIndex& grid, std::uint32_t index, F&& f) const {
    const std::size_t along = axis_ == Axis::Row ? grid.col_ids().size() : grid.row_ids().size();
    if (along <= grid.bound_cells()) {
      for (std::uint32_t i = 0; i < along; ++i) {
        const std::uint32_t row = axis_ == Axis::Row ? index : i, col = axis_ == Axis::Row ? i : index;
        if (auto cell = grid.cell_at(row, col)) f(row, col, *cell);
      }
      return;
    }
    for (const auto& [pos, cell] : grid.pos_to_id())
      if ((axis_ == Axis::Row ? pos.row : pos.col) == index && pos.row < grid.row_ids().size() &&
          pos.col < grid.col_ids().size())
        f(pos.row, pos.col, cell);
  }

  // A row skips cells of hidden columns, a column cells of hidden rows.
  bool crossing_hidden(std::uint32_t row, std::uint32_t col) const {
    if (axis_ == Axis::Row)
      return layout_ ? layout_->cols.is_hidden(col) : is_col_hidden(engine_.storage, sheet_, col);
    return layout_ ? layout_->rows.is_hidden(row) : is_row_hidden(engine_.storage, sheet_, row);
  }

  // A cell's display text with its format and font: the box of rotated
  // text, else the face to measure with (none when unusable).
  struct Shown {
    std::string text;
    model::CellFormat format;
    CellFont font;
    std::optional<std::pair<float, float>> rotated;
    const FontFace* face = nullptr;
    float px() const { return font.size_pt * 4.0f / 3.0f; }
  };
  std::optional<Shown> shown(std::uint32_t row, std::uint32_t col, base::CellId cell) const {
    const values::CellValue value = cell_value_by_id(engine_, sheet_, cell);
    if (value.is_null()) return std::nullopt;
    Shown out{{}, texts_.layered_format(sheet_, cell, row, col), {}, {}, nullptr};
    out.text = format_display_text(engine_, value, out.format.number_format);
    if (out.text.empty()) return std::nullopt;
    const CellFont& f = out.font = cell_font(out.format);
    if (f.rotation > 0) {
      out.rotated = measure_text(*engine_.fonts, f.family, f.bold, f.italic, out.text, f.rotation, f.size_pt);
    } else if (const FontFace* face = engine_.fonts->face_for(f.family, f.bold, f.italic); face && face->font) {
      out.face = face;
    }
    return out;
  }

  double cell_height(std::uint32_t row, std::uint32_t col, base::CellId cell) const {
    auto s = shown(row, col, cell);
    if (!s) return 0;
    if (s->rotated) return s->rotated->second;
    const float px = s->px();
    if (s->face == nullptr) return px * 1.2f;
    const double column_width = layout_ ? layout_->cols.size_of(col) : 72.0;
    std::uint32_t lines = 1;
    if (s->format.wrap_text.value_or(false) && column_width > 8) {
      lines = count_wrapped_lines(*s->face, s->text, px, static_cast<float>(column_width - 8));
    } else {
      lines += static_cast<std::uint32_t>(std::count(s->text.begin(), s->text.end(), '\n'));
    }
    return static_cast<double>(line_height(*s->face, px)) * lines + 8;
  }

  double cell_width(std::uint32_t row, std::uint32_t col, base::CellId cell) const {
    auto s = shown(row, col, cell);
    if (!s) return 0;
    if (s->rotated) return s->rotated->first;
    if (s->face == nullptr) return 0;
    const double indent = s->format.indent.value_or(0);
    return indent * 8 + (static_cast<double>(widest_line(*s->face, s->text, s->px())) + 8 + 2);
  }

  StorageEngine& engine_;
  base::SheetId sheet_;
  Axis axis_;
  DisplayTexts texts_;
  const SheetLayout* layout_ = nullptr;
};

bool sheet_exists(const StorageEngine& engine, base::SheetId sheet) {
  return engine.grid(sheet) != nullptr && engine.mirror->sheet(sheet) &&
         document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
}

using SizeSetter = std::expected<MutationResult, ComputeError> (*)(StorageEngine&, base::SheetId, std::uint32_t,
                                                                   double);

std::expected<MutationResult, ComputeError> auto_fit_and_set(StorageEngine& engine, base::SheetId sheet, Axis axis,
                                                             std::span<const std::uint32_t> indexes) {
  if (!sheet_exists(engine, sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  for (std::uint32_t i : indexes) {
    auto ok = axis == Axis::Row ? check_sheet_position(i, std::nullopt) : check_sheet_position(std::nullopt, i);
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  std::vector<double> sizes;
  sizes.reserve(indexes.size());
  {
    AxisMeasure measure(engine, sheet, axis);
    const base::GridIndex& grid = *engine.grid(sheet);
    for (std::uint32_t i : indexes) sizes.push_back(measure.measure(grid, i));
  }
  const SizeSetter set = axis == Axis::Row ? set_row_height_px : set_col_width_px;
  MutationResult out;
  OneUndoStep step(engine.undo.get());
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    auto r = set(engine, sheet, indexes[k], sizes[k]);
    if (!r) return std::unexpected(std::move(r.error()));
    absorb_dimension_changes(out, std::move(*r));
  }
  return out;
}

}  // namespace

std::uint32_t count_wrapped_lines(const FontFace& face, std::string_view text, float px, float available) {
  std::uint32_t total = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view para = text.substr(start, end == std::string_view::npos ? end : end - start);
    total += para.empty() ? 1 : paragraph_lines(face, para, px, available);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::max<std::uint32_t>(total, 1);
}

double measure_row_height(StorageEngine& engine, base::SheetId sheet, std::uint32_t row) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr) return 20;
  return AxisMeasure(engine, sheet, Axis::Row).measure(*grid, row);
}

double measure_column_width(StorageEngine& engine, base::SheetId sheet, std::uint32_t col) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr) return 72;
  return AxisMeasure(engine, sheet, Axis::Col).measure(*grid, col);
}

void absorb_dimension_changes(MutationResult& target, MutationResult&& other) {
  std::move(other.dimension_changes.begin(), other.dimension_changes.end(),
            std::back_inserter(target.dimension_changes));
  std::move(other.floating_object_changes.begin(), other.floating_object_changes.end(),
            std::back_inserter(target.floating_object_changes));
}

std::expected<MutationResult, ComputeError> auto_fit_rows_and_set(StorageEngine& engine, base::SheetId sheet,
                                                                  std::span<const std::uint32_t> rows) {
  return auto_fit_and_set(engine, sheet, Axis::Row, rows);
}

std::expected<MutationResult, ComputeError> auto_fit_columns_and_set(StorageEngine& engine, base::SheetId sheet,
                                                                     std::span<const std::uint32_t> cols) {
  return auto_fit_and_set(engine, sheet, Axis::Col, cols);
}

}  // namespace storage
