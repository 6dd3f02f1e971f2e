#include "eval/range_store.h"

#include <algorithm>
#include <bit>

#include "eval/context.h"
#include "eval/mirror_context.h"

namespace eval {

CellValue materialize_range(const RangeKey& key, const mirror::CellMirror& m) {
  const mirror::SheetMirror* sm = m.sheet(key.sheet);
  if (!sm || key.last_row < key.first_row || key.last_col < key.first_col) return empty_array();
  const std::uint32_t rows = key.last_row - key.first_row + 1;
  const std::uint32_t cols = key.last_col - key.first_col + 1;
  std::vector<CellValue> out;
  out.reserve(std::size_t{rows} * cols);
  if (cols == 1) {
    const mirror::ColumnVec* cv = sm->column(key.first_col);
    const std::size_t n = cv ? cv->values.size() : 0;
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r)
      out.push_back(r < n ? cv->values[r] : CellValue());
    return CellValue::array(std::move(out), 1);
  }
  if (sm->present_columns > 0) {
    std::vector<const mirror::ColumnVec*> vecs;
    vecs.reserve(cols);
    for (std::uint64_t c = key.first_col; c <= key.last_col; ++c) vecs.push_back(sm->column(static_cast<std::uint32_t>(c)));
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r) {
      for (const mirror::ColumnVec* cv : vecs) out.push_back(cv && r < cv->values.size() ? cv->values[r] : CellValue());
    }
  } else {
    for (std::uint64_t r = key.first_row; r <= key.last_row; ++r) {
      for (std::uint64_t c = key.first_col; c <= key.last_col; ++c) {
        const CellValue* v = m.value_at(key.sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
        out.push_back(v ? *v : CellValue());
      }
    }
  }
  return CellValue::array(std::move(out), cols);
}

}  // namespace eval

namespace eval {

namespace {

// Rectangles wider than this are kept once per sheet instead of per column.
constexpr std::uint32_t kMaxIndexedWidth = 64;
constexpr std::uint32_t kWideColumn = UINT32_MAX;

std::uint8_t height_class_of(const RangeKey& k) {
  return static_cast<std::uint8_t>(std::bit_width(std::uint64_t{k.last_row} - k.first_row + 1) - 1);
}

// Calls `f` with each column under which a rectangle is indexed.
template <class F>
void for_each_indexed_column(std::uint32_t first_col, std::uint32_t last_col, F f) {
  if (last_col - first_col >= kMaxIndexedWidth) {
    f(kWideColumn);
    return;
  }
  for (std::uint32_t c = first_col;; ++c) {
    f(c);
    if (c == last_col) break;
  }
}

}  // namespace

void RangeStore::index_key(const RangeKey& key) {
  if (key.last_row < key.first_row || key.last_col < key.first_col) return;  // covers no cell
  const Entry e{height_class_of(key), key.first_row, key.last_row, key.first_col, key.last_col};
  for_each_indexed_column(key.first_col, key.last_col, [&](std::uint32_t col) {
    Bucket& b = by_column_[mirror::SheetCol{key.sheet, col}];
    b.entries.insert(e);
    b.classes |= std::uint64_t{1} << e.height_class;
  });
}

void RangeStore::unindex(base::SheetId sheet, const Entry& e) {
  for_each_indexed_column(e.first_col, e.last_col, [&](std::uint32_t col) {
    auto it = by_column_.find(mirror::SheetCol{sheet, col});
    if (it == by_column_.end()) return;
    it->second.entries.erase(e);
    if (it->second.entries.empty()) by_column_.erase(it);
  });
}

void RangeStore::drain_pending() {
  for (Pending& p : pending_) {
    std::vector<RangeKey> keys;
    {
      std::lock_guard lock(p.mutex);
      keys.swap(p.keys);
    }
    for (const RangeKey& k : keys) index_key(k);
  }
}

void RangeStore::drop_covering(const mirror::SheetPos& p, std::vector<Entry>& scratch) {
  for (std::uint32_t col : {p.col, kWideColumn}) {
    scratch.clear();
    auto it = by_column_.find(mirror::SheetCol{p.sheet, col});
    if (it == by_column_.end()) continue;
    const Bucket& b = it->second;
    for (std::uint64_t bits = b.classes; bits != 0; bits &= bits - 1) {
      const auto cls = static_cast<std::uint8_t>(std::countr_zero(bits));
      // Heights of this class are below 2^(cls+1), so a covering entry
      // starts at most 2^(cls+1) - 2 rows above the cell.
      const std::uint64_t reach = (std::uint64_t{2} << cls) - 2;
      const auto lowest = static_cast<std::uint32_t>(p.row > reach ? p.row - reach : 0);
      for (auto e = b.entries.lower_bound(Entry{cls, lowest, 0, 0, 0});
           e != b.entries.end() && e->height_class == cls && e->first_row <= p.row; ++e) {
        if (e->last_row >= p.row && e->first_col <= p.col && p.col <= e->last_col) scratch.push_back(*e);
      }
    }
    for (const Entry& e : scratch) {
      const RangeKey key{p.sheet, e.first_row, e.first_col, e.last_row, e.last_col};
      prefilled_.erase(key);
      shared_.erase(key);
      unindex(p.sheet, e);
    }
  }
}

CellValue RangeStore::get_or_materialize(const RangeKey& key, const mirror::CellMirror& mirror) {
  if (auto it = prefilled_.find(key); it != prefilled_.end()) return it->second;
  if (auto hit = shared_.find(key)) return std::move(*hit);
  // Built outside every lock; two threads missing together build equal arrays.
  CellValue array = materialize_range(key, mirror);
  shared_.insert(key, array);
  Pending& p = pending_[RangeKeyHash{}(key) % pending_.size()];
  std::lock_guard lock(p.mutex);
  p.keys.push_back(key);
  return array;
}

void RangeStore::prefill(std::span<const RangeKey> keys, const mirror::CellMirror& mirror) {
  // What stays cached is current: invalidation dropped every entry over a
  // changed cell.
  for (const RangeKey& whole : keys) {
    // Readers ask for the part that holds values (whole columns and rows
    // included), so that is the part worth building; past the cap they
    // answer #CALC! without a read.
    auto clipped = clip_rect(Rect{whole.sheet, whole.first_row, whole.first_col, whole.last_row, whole.last_col}, mirror);
    if (!clipped || clipped->empty || !clipped->known_sheet) continue;
    const Rect& r = clipped->rect;
    const RangeKey key{r.sheet, r.first_row, r.first_col, r.last_row, r.last_col};
    if (prefilled_.contains(key)) continue;
    prefilled_.emplace(key, materialize_range(key, mirror));
    index_key(key);
  }
}

void RangeStore::invalidate(std::span<const mirror::SheetPos> changed) {
  if (changed.empty()) return;
  drain_pending();
  std::vector<Entry> scratch;
  for (const mirror::SheetPos& p : changed) drop_covering(p, scratch);
  for (const mirror::SheetPos& p : changed) lookup_indexes_.erase(mirror::SheetCol{p.sheet, p.col});
}

}  // namespace eval
