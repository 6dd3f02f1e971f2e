#include "storage/range_grids.h"

#include <limits>

#include "formats/detection.h"
#include "json/spec.h"
#include "json/writer.h"
#include "storage/cell_display.h"
#include "storage/cell_queries.h"
#include "storage/merges.h"
#include "values/cell_value_json.h"

namespace storage {
namespace {

using values::CellValue;

std::string_view value_type_name(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number:
      return "Double";
    case values::ValueTag::Text:
      if (v.text_view().empty()) return "Empty";
      return v.text_view().starts_with('#') ? "Error" : "String";
    case values::ValueTag::Boolean:
      return "Boolean";
    case values::ValueTag::Error:
      return "Error";
    case values::ValueTag::Array:
      return "String";
    case values::ValueTag::Null:
      break;
  }
  return "Empty";
}

std::string grid_text(const WalkedCell& cell, GridKind kind) {
  switch (kind) {
    case GridKind::ValueTypes:
      return std::string(value_type_name(cell.value));
    case GridKind::DisplayTexts:
      return cell.display.empty() ? cell.value.display_text() : cell.display;
    case GridKind::FormatCategories:
      return std::string(formats::format_category_text(
          formats::detect_format_category(cell.format.number_format.value_or("General"))));
    case GridKind::Values:
      break;
  }
  return {};
}

std::string_view initial_text(GridKind kind) {
  return kind == GridKind::ValueTypes ? "Empty" : kind == GridKind::FormatCategories ? "General" : "";
}

}  // namespace

std::expected<std::string, values::ComputeError> range_grid(StorageEngine& engine, base::SheetId sheet,
                                                            const WalkRect& rect, GridKind kind) {
  const std::uint64_t rows = rect.start_row > rect.end_row ? 0 : std::uint64_t{rect.end_row} - rect.start_row + 1;
  const std::uint64_t cols = rect.start_col > rect.end_col ? 0 : std::uint64_t{rect.end_col} - rect.start_col + 1;
  if (auto ok = check_listed_positions(rows * cols); !ok) return std::unexpected(ok.error());
  // Rows without entries still count, a row at a time.
  if (auto ok = check_listed_positions(rows); !ok) return std::unexpected(ok.error());

  std::string out;
  json::TextWriter w(out);
  if (kind == GridKind::Values) {
    w.begin_array();
    for (std::uint64_t r = 0; r < rows; ++r) {
      w.begin_array();
      for (std::uint64_t c = 0; c < cols; ++c) {
        const CellValue* v = engine.mirror->value_at(sheet, static_cast<std::uint32_t>(rect.start_row + r),
                                                     static_cast<std::uint32_t>(rect.start_col + c));
        values::write_cell_value(w, v ? *v : CellValue{});
      }
      w.end_array();
    }
    w.end_array();
    return out;
  }

  std::vector<std::string> grid(rows * cols, std::string(initial_text(kind)));
  auto walked = walk_range(engine, sheet, rect, {}, [&](const WalkedCell& cell) {
    std::string text = grid_text(cell, kind);
    if (kind == GridKind::DisplayTexts && text.empty()) return;
    grid[(cell.row - rect.start_row) * cols + (cell.col - rect.start_col)] = std::move(text);
  });
  if (!walked) return std::unexpected(walked.error());
  w.begin_array();
  for (std::uint64_t r = 0; r < rows; ++r) {
    w.begin_array();
    for (std::uint64_t c = 0; c < cols; ++c) w.string(grid[r * cols + c]);
    w.end_array();
  }
  w.end_array();
  return out;
}

std::expected<SelectionRanges, json::Error> read_argument_record(std::type_identity<SelectionRanges>, json::Cursor& c) {
  auto items = json::read<decltype(SelectionRanges::items)>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return SelectionRanges{std::move(*items)};
}

std::string selection_aggregates(StorageEngine& engine, base::SheetId sheet, const SelectionRanges& ranges) {
  double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
  std::uint64_t count = 0, numeric = 0;
  if (const base::GridIndex* grid = engine.grid(sheet)) {
    for (const auto& [sr, sc, er, ec] : ranges.items) {
      const WalkRect rect{sr, sc, er, ec};
      if (rect.empty()) continue;
      const auto merges = merges_in_range(engine, sheet, {sr, sc, er, ec});
      auto covered = [&merges](const base::GridPos& p) {
        for (const MergedRange& m : merges)
          if (p.row >= m.start_row && p.row <= m.end_row && p.col >= m.start_col && p.col <= m.end_col &&
              (p.row != m.start_row || p.col != m.start_col))
            return true;
        return false;
      };
      for (const base::GridPos& p : bound_positions(*grid, rect)) {
        if (!merges.empty() && covered(p)) continue;
        const CellValue v = cell_value_by_id(engine, sheet, *grid->cell_at(p.row, p.col));
        if (v.is_number()) {
          ++count, ++numeric;
          sum += v.as_number();
          if (v.as_number() < lo) lo = v.as_number();
          if (v.as_number() > hi) hi = v.as_number();
        } else if ((v.is_text() && !v.text_view().empty()) || v.is_boolean() || v.is_error()) {
          ++count;
        }
      }
    }
  }
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("sum");
  w.number(sum);
  w.key("count");
  w.uinteger(count);
  w.key("numericCount");
  w.uinteger(numeric);
  auto nullable = [&w](std::string_view k, bool present, double v) {
    w.key(k);
    if (present) w.number(v);
    else w.null();
  };
  nullable("average", numeric > 0, numeric > 0 ? sum / static_cast<double>(numeric) : 0);
  nullable("min", numeric > 0, lo);
  nullable("max", numeric > 0, hi);
  w.end_object();
  return out;
}

}  // namespace storage
