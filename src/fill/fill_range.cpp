#include "fill/fill_range.h"

#include <algorithm>
#include <map>

#include <boost/unordered/unordered_flat_map.hpp>

namespace fill {
namespace {

using values::CellValue;

std::int64_t floor_mod(std::int64_t x, std::int64_t m) {
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

std::uint64_t visible_between(std::uint32_t lo, std::uint32_t hi, const std::set<std::uint32_t>& hidden) {
  if (lo > hi) return 0;
  const auto first = hidden.lower_bound(lo), last = hidden.upper_bound(hi);
  return std::uint64_t{hi} - lo + 1 - static_cast<std::uint64_t>(std::distance(first, last));
}

bool contains(const FillRect& r, std::uint32_t row, std::uint32_t col) {
  return row >= r.start_row && row <= r.end_row && col >= r.start_col && col <= r.end_col;
}

struct LineResult {
  FillPattern pattern;
  std::vector<CellValue> series;
  std::size_t taken = 0;
};

// The source position that a target position repeats, or none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> source_for(const FillInput& in, std::int64_t r, std::int64_t c) {
  const FillRect& s = in.source;
  const std::int64_t rows = std::int64_t{s.end_row} - s.start_row + 1, cols = std::int64_t{s.end_col} - s.start_col + 1;
  const std::int64_t sr0 = s.start_row, sc0 = s.start_col, sr1 = s.end_row, sc1 = s.end_col;
  std::int64_t sr = r, sc = c;
  switch (in.direction) {
    case FillDirection::Down:
    case FillDirection::Up:
      if (c < sc0) return std::nullopt;
      sc = sc0 + floor_mod(c - sc0, cols);
      if (in.direction == FillDirection::Down && r > sr1) sr = sr0 + floor_mod(r - sr1 - 1, rows);
      if (in.direction == FillDirection::Up && r < sr0) sr = sr1 - floor_mod(sr0 - r - 1, rows);
      break;
    case FillDirection::Right:
    case FillDirection::Left:
      if (r < sr0) return std::nullopt;
      sr = sr0 + floor_mod(r - sr0, rows);
      if (in.direction == FillDirection::Right && c > sc1) sc = sc0 + floor_mod(c - sc1 - 1, cols);
      if (in.direction == FillDirection::Left && c < sc0) sc = sc1 - floor_mod(sc0 - c - 1, cols);
      break;
  }
  return std::pair{static_cast<std::uint32_t>(sr), static_cast<std::uint32_t>(sc)};
}

}  // namespace

FillDirection fill_direction_from_text(std::string_view lower) {
  if (lower == "up") return FillDirection::Up;
  if (lower == "right") return FillDirection::Right;
  if (lower == "left") return FillDirection::Left;
  return FillDirection::Down;
}

AutoFillMode auto_fill_mode_from_text(std::string_view lower) {
  static constexpr std::pair<std::string_view, AutoFillMode> kModes[] = {
      {"copy", AutoFillMode::Copy},           {"series", AutoFillMode::Series},
      {"days", AutoFillMode::Days},           {"weekdays", AutoFillMode::Weekdays},
      {"months", AutoFillMode::Months},       {"years", AutoFillMode::Years},
      {"formats", AutoFillMode::Formats},     {"values", AutoFillMode::Values},
      {"withoutformats", AutoFillMode::WithoutFormats}, {"lineartrend", AutoFillMode::LinearTrend},
      {"growthtrend", AutoFillMode::GrowthTrend},
  };
  for (const auto& [word, mode] : kModes)
    if (word == lower) return mode;
  return AutoFillMode::Auto;
}

std::uint64_t target_line_length(const FillRect& target, std::uint32_t key, bool vertical,
                                 const std::set<std::uint32_t>& hidden_rows, const std::set<std::uint32_t>& hidden_cols) {
  if (vertical)
    return hidden_cols.contains(key) ? 0 : visible_between(target.start_row, target.end_row, hidden_rows);
  return hidden_rows.contains(key) ? 0 : visible_between(target.start_col, target.end_col, hidden_cols);
}

FillResult fill_range(const FillInput& in) {
  FillResult out;
  // The modular mapping of target to source needs a source of one row and column at least.
  if (in.source_cells.empty() || in.source.end_row < in.source.start_row || in.source.end_col < in.source.start_col)
    return out;
  const bool vertical = in.direction == FillDirection::Down || in.direction == FillDirection::Up;
  const int sign = in.direction == FillDirection::Down || in.direction == FillDirection::Right ? 1 : -1;
  bool write_formulas = in.include_formulas, write_values = in.include_values, write_formats = in.include_formats;
  if (in.mode == AutoFillMode::Formats) write_formulas = write_values = false, write_formats = true;
  if (in.mode == AutoFillMode::Values || in.mode == AutoFillMode::WithoutFormats)
    write_formulas = write_values = true, write_formats = false;

  std::map<std::uint32_t, std::vector<CellValue>> line_values;
  boost::unordered_flat_map<std::uint64_t, std::size_t> at;  // first source cell per position
  for (std::size_t i = 0; i < in.source_cells.size(); ++i) {
    const FillSourceCell& cell = in.source_cells[i];
    at.try_emplace((std::uint64_t{cell.row} << 32) | cell.col, i);
    if (!cell.formula) line_values[vertical ? cell.col : cell.row].push_back(cell.value);
  }

  const FillRect& s = in.source;
  const FillRect& t = in.target;
  const bool overlap = std::max(s.start_row, t.start_row) <= std::min(s.end_row, t.end_row) &&
                       std::max(s.start_col, t.start_col) <= std::min(s.end_col, t.end_col);
  const std::uint32_t key_lo = vertical ? s.start_col : s.start_row, key_hi = vertical ? s.end_col : s.end_row;
  auto line_length = [&](std::uint32_t key) {
    return target_line_length(t, key, vertical, in.hidden_rows, in.hidden_cols);
  };

  std::map<std::uint32_t, LineResult> lines;
  for (const auto& [key, vals] : line_values) {
    FillPattern p;
    switch (in.mode) {
      case AutoFillMode::Copy: break;
      case AutoFillMode::Days:
      case AutoFillMode::Weekdays:
      case AutoFillMode::Months:
      case AutoFillMode::Years:
        p.kind = FillPatternKind::Date;
        p.step = 1.0;
        p.date_unit = static_cast<DateUnit>(static_cast<int>(in.mode) - static_cast<int>(AutoFillMode::Days));
        break;
      case AutoFillMode::LinearTrend:
        p.kind = FillPatternKind::Linear;
        p.step = 1.0;
        break;
      case AutoFillMode::GrowthTrend:
        p.kind = FillPatternKind::Growth;
        p.ratio = 2.0;
        break;
      default:
        p = detect_fill_pattern(vals, in.custom_lists, in.names);
        if (in.mode == AutoFillMode::Series && p.kind == FillPatternKind::Copy &&
            std::any_of(vals.begin(), vals.end(), [](const CellValue& v) { return v.is_number(); })) {
          p.kind = FillPatternKind::Linear;
          p.step = in.step_value;
        }
    }
    const bool step_applies = in.mode != AutoFillMode::Days && in.mode != AutoFillMode::Weekdays &&
                              in.mode != AutoFillMode::Months && in.mode != AutoFillMode::Years &&
                              in.mode != AutoFillMode::GrowthTrend;
    if (p.kind == FillPatternKind::Linear && in.step_value != 1.0 && step_applies) p.step = in.step_value;
    std::uint64_t n = line_length(key);
    if (overlap && key >= key_lo && key <= key_hi) {
      const std::uint64_t shared =
          vertical ? visible_between(std::max(s.start_row, t.start_row), std::min(s.end_row, t.end_row), in.hidden_rows)
                   : visible_between(std::max(s.start_col, t.start_col), std::min(s.end_col, t.end_col), in.hidden_cols);
      n = n > shared ? n - shared : 0;
    }
    LineResult line;
    if (p.kind != FillPatternKind::Copy) line.series = generate_fill_series(p, vals, n, sign, in.names, in.custom_lists);
    line.pattern = std::move(p);
    lines.emplace(key, std::move(line));
  }

  // Target lines beside the source's repeat the source line they fall on.
  const std::uint32_t first_line = vertical ? std::max(s.start_col, t.start_col) : std::max(s.start_row, t.start_row);
  const std::uint32_t last_line = vertical ? t.end_col : t.end_row;
  const std::int64_t width = std::int64_t{key_hi} - key_lo + 1;
  for (std::int64_t k = first_line; k <= last_line; ++k) {
    const auto key = static_cast<std::uint32_t>(k);
    if (lines.contains(key)) continue;
    const auto src = static_cast<std::uint32_t>(key_lo + floor_mod(k - key_lo, width));
    const auto found = lines.find(src);
    if (found == lines.end()) continue;
    LineResult line;
    line.pattern = found->second.pattern;
    line.series = generate_fill_series(line.pattern, line_values[src], line_length(key), sign, in.names,
                                       in.custom_lists);
    lines.emplace(key, std::move(line));
  }
  if (!lines.empty()) out.pattern = lines.begin()->second.pattern;

  for (const FillRect& m : in.merges)
    if (m.end_row >= t.start_row && m.start_row <= t.end_row && m.end_col >= t.start_col && m.start_col <= t.end_col) {
      out.warnings.push_back({FillWarningKind::MergedCellsInTarget, 0, t.start_row, t.start_col});
      break;
    }

  auto visit = [&](std::uint32_t r, std::uint32_t c) {
    if (contains(s, r, c)) return;
    for (const FillRect& m : in.merges)
      if (contains(m, r, c) && (r != m.start_row || c != m.start_col)) return;
    const auto src = source_for(in, r, c);
    if (!src) return;
    const auto found = at.find((std::uint64_t{src->first} << 32) | src->second);
    if (found == at.end()) return;
    const FillSourceCell& cell = in.source_cells[found->second];
    if (!cell.formula && write_values) {
      FillCell w{FillCellKind::Value, r, c, cell.value, nullptr, {}, nullptr};
      if (auto line = lines.find(vertical ? c : r); line != lines.end() && !line->second.series.empty()) {
        LineResult& l = line->second;
        if (l.taken < l.series.size()) w.value = l.series[l.taken];
        ++l.taken;
      }
      out.cells.push_back(std::move(w));
      ++out.filled_count;
    } else if (cell.formula && write_formulas) {
      FillCell w{FillCellKind::Formula, r, c, {}, cell.formula, {}, nullptr};
      w.shifted = formula::shift_ref_positions(cell.formula->formula.refs, cell.formula->positions, cell.row, cell.col,
                                               r, c);
      for (const formula::ShiftedRefPosition& p : w.shifted)
        if (p.out_of_bounds) out.warnings.push_back({FillWarningKind::FormulaRefOutOfBounds, p.index, r, c});
      out.cells.push_back(std::move(w));
      ++out.filled_count;
    }
    if (write_formats && cell.format) out.cells.push_back({FillCellKind::Format, r, c, {}, nullptr, {}, cell.format});
  };
  const bool up = in.direction == FillDirection::Up, left = in.direction == FillDirection::Left;
  const std::uint64_t area = (std::uint64_t{t.end_row} - t.start_row + 1) * (std::uint64_t{t.end_col} - t.start_col + 1);
  if (t.end_row >= t.start_row && t.end_col >= t.start_col) out.cells.reserve(std::min<std::uint64_t>(area, 1u << 22));
  for (std::int64_t i = 0, rows = std::int64_t{t.end_row} - t.start_row + 1; i < rows; ++i) {
    const auto r = static_cast<std::uint32_t>(up ? t.end_row - i : t.start_row + i);
    if (in.hidden_rows.contains(r)) continue;
    for (std::int64_t j = 0, cols = std::int64_t{t.end_col} - t.start_col + 1; j < cols; ++j) {
      const auto c = static_cast<std::uint32_t>(left ? t.end_col - j : t.start_col + j);
      if (!in.hidden_cols.contains(c)) visit(r, c);
    }
  }
  const auto by_place = [](const FillCell& a, const FillCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  // Fills down and right already come in order.
  if (!std::is_sorted(out.cells.begin(), out.cells.end(), by_place))
    std::stable_sort(out.cells.begin(), out.cells.end(), by_place);
  return out;
}

}  // namespace fill
