#include "storage/data_extent.h"

#include <algorithm>
#include <vector>

#include "base/col_letters.h"
#include "document/format_layers.h"
#include "json/writer.h"
#include "mirror/cell_mirror.h"
#include "storage/filled_cells.h"
#include "storage/merges.h"
#include "storage/range_queries.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

void grow(std::optional<WalkRect>& b, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
  if (!b) b = WalkRect{r0, c0, r1, c1};
  else b = WalkRect{std::min(b->start_row, r0), std::min(b->start_col, c0), std::max(b->end_row, r1),
                    std::max(b->end_col, c1)};
}

bool record_has_data(const mirror::CellMirror& m, const mirror::SheetMirror& sm, base::CellId id) {
  auto r = m.record_on(sm, id);
  return r && (r->has_formula() || !r->value.is_null());
}

// Mirrored positions holding data: placed records with a value or a formula,
// and the non-empty slots of the column vectors (spilled elements included).
template <class Visit>
void for_each_mirrored_data(const mirror::CellMirror& m, const mirror::SheetMirror& sm, Visit&& visit) {
  for (const auto& [id, pos] : sm.ids)
    if (record_has_data(m, sm, id)) visit(pos.row, pos.col);
  for (std::uint32_t c = 0; c < sm.columns.size(); ++c) {
    const mirror::ColumnVec* cv = sm.column(c);
    if (!cv) continue;
    for (std::uint32_t r = 0; r < cv->values.size(); ++r)
      if (!cv->values[r].is_null()) visit(r, c);
  }
}

// Positions of the cells whose stored properties count.
template <class Visit>
void for_each_formatted(const StorageEngine& engine, base::SheetId sheet, PropertiesCount count, Visit&& visit) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return;
  for (const auto& [id_text, props] : document::read_all_cell_properties(engine.storage, sheet)) {
    if (count == PropertiesCount::WithFormat && !props.format) continue;
    if (auto id = base::parse_id_hex(id_text))
      if (auto pos = grid->pos_of(base::CellId(*id))) visit(pos->row, pos->col);
  }
}

void write_optional(json::TextWriter& w, std::string_view key, const std::optional<std::uint32_t>& v) {
  w.key(key);
  if (v) w.uinteger(*v);
  else w.null();
}

void raise(std::optional<std::uint32_t>& best, std::uint32_t v) {
  if (!best || v > *best) best = v;
}

std::string last_json(std::string_view data_key, std::optional<std::uint32_t> data, std::string_view format_key,
                      std::optional<std::uint32_t> format) {
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  write_optional(w, data_key, data);
  write_optional(w, format_key, format);
  w.end_object();
  return out;
}

// The jump to the data's edge along one line: the row (moving up or down)
// or the column (left or right) is the moving index, the other stays.
class EdgeWalk {
 public:
  EdgeWalk(const FilledCells& filled, std::vector<MergedRange> merges, std::vector<std::uint32_t> hidden,
           bool vertical, std::uint32_t fixed, int dir)
      : filled_(filled), hidden_(std::move(hidden)), vertical_(vertical), fixed_(fixed), dir_(dir),
        limit_(vertical ? base::kMaxRows - 1 : base::kMaxCols - 1) {
    // Only the merges crossing the line can be met; map order kept.
    for (MergedRange& m : merges)
      if ((vertical ? m.start_col : m.start_row) <= fixed && fixed <= (vertical ? m.end_col : m.end_row))
        merges_.push_back(std::move(m));
    for (const MergedRange& m : merges_)
      if (filled_.at(m.start_row, m.start_col)) entries_.push_back(dir > 0 ? lo(m) : hi(m));
    std::sort(entries_.begin(), entries_.end());
  }

  std::int64_t limit() const { return limit_; }
  bool outside(std::int64_t i) const { return i < 0 || i > limit_; }
  bool hidden(std::int64_t i) const { return std::binary_search(hidden_.begin(), hidden_.end(), i); }

  const MergedRange* merge_at(std::int64_t i) const {
    for (const MergedRange& m : merges_)
      if (lo(m) <= i && i <= hi(m)) return &m;
    return nullptr;
  }
  // A merged position reads as its anchor.
  bool filled(std::int64_t i) const {
    if (const MergedRange* m = merge_at(i)) return filled_.at(m->start_row, m->start_col);
    return vertical_ ? filled_.at(static_cast<std::uint32_t>(i), fixed_) : filled_.at(fixed_, static_cast<std::uint32_t>(i));
  }
  // One step, leaving a merged area whole.
  std::int64_t step(std::int64_t i) const {
    if (const MergedRange* m = merge_at(i)) return dir_ > 0 ? std::int64_t{hi(*m)} + 1 : std::int64_t{lo(*m)} - 1;
    return i + dir_;
  }
  // The nearest position past `i` that may be hidden or filled; none when
  // the rest of the line up to the sheet's edge is empty and visible.
  std::optional<std::int64_t> next_event(std::int64_t i) const {
    std::optional<std::int64_t> best;
    auto take = [&](std::int64_t e) {
      if (!best || (dir_ > 0 ? e < *best : e > *best)) best = e;
    };
    auto nearest = [&](const std::vector<std::uint32_t>& sorted) {
      if (dir_ > 0) {
        auto it = std::upper_bound(sorted.begin(), sorted.end(), i);
        if (it != sorted.end()) take(*it);
      } else {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), i);
        if (it != sorted.begin()) take(*std::prev(it));
      }
    };
    nearest(hidden_);
    nearest(vertical_ ? filled_.col(fixed_) : filled_.row(fixed_));
    nearest(entries_);
    if (best && outside(*best)) return std::nullopt;
    return best;
  }

 private:
  std::uint32_t lo(const MergedRange& m) const { return vertical_ ? m.start_row : m.start_col; }
  std::uint32_t hi(const MergedRange& m) const { return vertical_ ? m.end_row : m.end_col; }

  const FilledCells& filled_;
  std::vector<MergedRange> merges_;
  std::vector<std::uint32_t> hidden_;
  std::vector<std::uint32_t> entries_;  // where a merge with a filled anchor is entered
  bool vertical_;
  std::uint32_t fixed_;
  int dir_;
  std::int64_t limit_;
};

}  // namespace

std::optional<WalkRect> used_bounds(const StorageEngine& engine, base::SheetId sheet, PropertiesCount properties) {
  const mirror::SheetMirror* sm = engine.mirror->sheet(sheet);
  if (!sm) return std::nullopt;
  std::optional<WalkRect> b;
  for_each_mirrored_data(*engine.mirror, *sm, [&b](std::uint32_t r, std::uint32_t c) { grow(b, r, c, r, c); });
  if (const auto* spills = engine.mirror->projections().sheet_list(sheet))
    for (const auto& p : *spills)
      if (p.rows && p.cols) grow(b, p.start_row, p.start_col, p.start_row + p.rows - 1, p.start_col + p.cols - 1);
  for_each_formatted(engine, sheet, properties, [&b](std::uint32_t r, std::uint32_t c) { grow(b, r, c, r, c); });
  return b;
}

std::string data_bounds_json(const StorageEngine& engine, base::SheetId sheet) {
  auto b = sheet_data_bounds(engine, sheet);
  if (!b) return "null";
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("minRow");
  w.uinteger(b->start_row);
  w.key("minCol");
  w.uinteger(b->start_col);
  w.key("maxRow");
  w.uinteger(b->end_row);
  w.key("maxCol");
  w.uinteger(b->end_col);
  w.end_object();
  return out;
}

std::string find_last_row(const StorageEngine& engine, base::SheetId sheet, std::uint32_t col) {
  std::optional<std::uint32_t> data, format;
  if (const mirror::SheetMirror* sm = engine.mirror->sheet(sheet)) {
    for (const auto& [id, pos] : sm->ids)
      if (pos.col == col && record_has_data(*engine.mirror, *sm, id)) raise(data, pos.row);
    if (const mirror::ColumnVec* cv = sm->column(col))
      for (std::size_t r = cv->values.size(); r-- > 0;)
        if (!cv->values[r].is_null()) {
          raise(data, static_cast<std::uint32_t>(r));
          break;
        }
  }
  for_each_formatted(engine, sheet, PropertiesCount::WithFormat, [&](std::uint32_t r, std::uint32_t c) {
    if (c == col) raise(format, r);
  });
  return last_json("lastDataRow", data, "lastFormatRow", format);
}

std::string find_last_column(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row) {
  std::optional<std::uint32_t> data, format;
  if (const mirror::SheetMirror* sm = engine.mirror->sheet(sheet)) {
    for (const auto& [id, pos] : sm->ids)
      if (pos.row == row && record_has_data(*engine.mirror, *sm, id)) raise(data, pos.col);
    for (std::uint32_t c = 0; c < sm->columns.size(); ++c)
      if (const mirror::ColumnVec* cv = sm->column(c); cv && row < cv->values.size() && !cv->values[row].is_null())
        raise(data, c);
  }
  for_each_formatted(engine, sheet, PropertiesCount::WithFormat, [&](std::uint32_t r, std::uint32_t c) {
    if (r == row) raise(format, c);
  });
  return last_json("lastDataCol", data, "lastFormatCol", format);
}

std::string find_data_edge(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                           std::string_view direction) {
  auto reply = [](std::int64_t r, std::int64_t c) {
    std::string out;
    json::TextWriter w(out);
    w.begin_object();
    w.key("row");
    w.uinteger(static_cast<std::uint32_t>(r));
    w.key("col");
    w.uinteger(static_cast<std::uint32_t>(c));
    w.end_object();
    return out;
  };
  int dr = 0, dc = 0;
  if (direction == "up") dr = -1;
  else if (direction == "down") dr = 1;
  else if (direction == "left") dc = -1;
  else if (direction == "right") dc = 1;
  else return reply(row, col);
  auto filled = FilledCells::read(engine, sheet);
  if (!filled) return reply(row, col);

  const bool vertical = dr != 0;
  const std::uint32_t fixed = vertical ? col : row;
  if (fixed >= (vertical ? base::kMaxCols : base::kMaxRows)) return reply(row, col);
  // The fixed line never changes, so its own hidden flag decides at once.
  if (vertical ? is_col_hidden(engine.storage, sheet, col) : is_row_hidden(engine.storage, sheet, row))
    return reply(row, col);
  const EdgeWalk walk(*filled,
                      merges_in_range(engine, sheet, {0, 0, base::kMaxRows - 1, base::kMaxCols - 1}),
                      read_hidden_indexes(engine.storage, sheet, vertical), vertical, fixed, vertical ? dr : dc);
  auto at = [&](std::int64_t i) { return vertical ? reply(i, col) : reply(row, i); };
  // A landing cell inside a merged area answers the area's top-left cell.
  auto settle = [&](std::int64_t i) {
    if (const MergedRange* m = walk.merge_at(i)) return reply(m->start_row, m->start_col);
    return at(i);
  };

  const std::int64_t start = vertical ? row : col;
  const std::int64_t next = walk.step(start);
  if (walk.outside(next) || walk.hidden(next)) return reply(row, col);

  if (walk.filled(start) && walk.filled(next)) {
    // Inside a block: on to its far end.
    std::int64_t prev = start, cand = next;
    for (;;) {
      if (walk.hidden(cand) || !walk.filled(cand)) return settle(prev);
      const std::int64_t n = walk.step(cand);
      if (walk.outside(n)) return settle(cand);
      prev = cand;
      cand = n;
    }
  }
  // On to the next filled cell, by single cells; only the positions that may
  // be hidden or filled are looked at.
  const std::int64_t dir = vertical ? dr : dc;
  for (std::int64_t cand = next;;) {
    if (walk.hidden(cand)) return settle(cand - dir);
    if (walk.filled(cand)) return settle(cand);
    auto e = walk.next_event(cand);
    if (!e) return at(dir > 0 ? walk.limit() : 0);
    cand = *e;
  }
}

std::string data_bounds_for_range(const StorageEngine& engine, base::SheetId sheet, const SelectionBounds& s) {
  const std::uint32_t min_row = std::min(s.start_row, s.end_row), max_row = std::max(s.start_row, s.end_row);
  const std::uint32_t min_col = std::min(s.start_col, s.end_col), max_col = std::max(s.start_col, s.end_col);
  if (!s.is_full_column && !s.is_full_row) return rect_json({min_row, min_col, max_row, max_col});
  auto filled = FilledCells::read(engine, sheet);
  if (!filled) return "null";
  if (s.is_full_column) {
    std::optional<std::uint32_t> first;
    for (const auto& [r, cols] : filled->rows())
      if (r < kFullColumnScanRows && (!first || r < *first) && filled->any_in_row(r, min_col, max_col)) first = r;
    if (!first) return "null";
    const WalkRect region = current_region(*filled, *first, min_col);
    return rect_json({region.start_row, min_col, region.end_row, max_col});
  }
  std::optional<std::uint32_t> first;
  for (const auto& [c, rows] : filled->cols())
    if (c < kFullRowScanCols && (!first || c < *first) && filled->any_in_col(c, min_row, max_row)) first = c;
  if (!first) return "null";
  const WalkRect region = current_region(*filled, min_row, *first);
  return rect_json({min_row, region.start_col, max_row, region.end_col});
}

}  // namespace storage
