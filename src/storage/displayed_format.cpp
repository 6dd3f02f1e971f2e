#include "storage/displayed_format.h"

#include <fmt/format.h>

#include "storage/formatting.h"
#include "storage/table_format.h"
#include "storage/viewport/cf_cache.h"

namespace storage {

namespace {

constexpr std::uint64_t kMaxRangeCells = 10'000;

template <class F>
std::expected<FormatGrid, values::ComputeError> format_grid(std::string_view name, std::uint32_t start_row,
                                                            std::uint32_t start_col, std::uint32_t end_row,
                                                            std::uint32_t end_col, F&& at) {
  if (end_row < start_row || end_col < start_col)
    return std::unexpected(values::ComputeError::eval(fmt::format("{}: inverted range (start > end)", name)));
  const std::uint64_t count = (std::uint64_t{end_row} - start_row + 1) * (std::uint64_t{end_col} - start_col + 1);
  if (count > kMaxRangeCells)
    return std::unexpected(values::ComputeError::eval(
        fmt::format("{}: range too large ({} cells, max {})", name, count, kMaxRangeCells)));
  FormatGrid out;
  out.reserve(end_row - start_row + 1);
  for (std::uint32_t r = start_row; r <= end_row; ++r) {
    auto& row = out.emplace_back();
    row.reserve(end_col - start_col + 1);
    for (std::uint32_t c = start_col; c <= end_col; ++c) row.push_back(at(r, c));
  }
  return out;
}

}  // namespace

FormatReader::FormatReader(const StorageEngine& engine, base::SheetId sheet)
    : engine_(engine),
      sheet_(sheet),
      grid_(engine.grid(sheet)),
      formula_cells_(*engine.mirror),
      grid_of_([&engine](base::SheetId s) -> const base::GridIndex* { return engine.grid(s); }),
      table_format_at_(table_format_at(engine)),
      theme_(engine.theme_colors.begin(), engine.theme_colors.end()) {}

model::CellFormat FormatReader::stored(std::uint32_t row, std::uint32_t col) const {
  const std::optional<base::CellId> cell = grid_ ? grid_->cell_at(row, col) : std::nullopt;
  if (!cell) return document::resolve_row_col_format(engine_.storage, sheet_, row, col, grid_);
  return get_effective_cell_format(engine_, sheet_, *cell, row, col);
}

model::CellFormat FormatReader::displayed(std::uint32_t row, std::uint32_t col) const {
  const std::optional<base::CellId> cell = grid_ ? grid_->cell_at(row, col) : std::nullopt;
  model::CellFormat format = stored(row, col);
  if (cell && (!format.number_format || *format.number_format == "General"))
    if (auto inherited = document::infer_number_format(*cell, formula_cells_, engine_.storage, table_format_at_, grid_of_))
      format.number_format = std::move(inherited);
  model::resolve_theme_colors(format, theme_);
  if (cell)
    if (auto sheet = engine_.cf_caches.find(sheet_); sheet != engine_.cf_caches.end())
      if (auto at = sheet->second.find(base::GridPos{row, col}); at != sheet->second.end())
        apply_cf_style_to_format(format, at->second);
  return format;
}

std::expected<FormatGrid, values::ComputeError> query_range_properties(const StorageEngine& engine,
                                                                       base::SheetId sheet, std::uint32_t start_row,
                                                                       std::uint32_t start_col, std::uint32_t end_row,
                                                                       std::uint32_t end_col) {
  const FormatReader read(engine, sheet);
  return format_grid("query_range_properties", start_row, start_col, end_row, end_col,
                     [&](std::uint32_t r, std::uint32_t c) { return read.stored(r, c); });
}

std::expected<FormatGrid, values::ComputeError> get_displayed_range_properties(
    const StorageEngine& engine, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
    std::uint32_t end_row, std::uint32_t end_col) {
  const FormatReader read(engine, sheet);
  return format_grid("get_displayed_range_properties", start_row, start_col, end_row, end_col,
                     [&](std::uint32_t r, std::uint32_t c) { return read.displayed(r, c); });
}

}  // namespace storage
