#include "eval/range_store.h"

#include <algorithm>

#include "eval/context.h"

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

void RangeStore::add_places(PlaceIndex& index, std::span<const mirror::SheetPos> places) {
  for (const mirror::SheetPos& p : places) index[p.sheet].emplace_back(p.col, p.row);
  for (auto& [sheet, list] : index) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

bool RangeStore::any_inside(const PlaceIndex& index, const RangeKey& key) {
  auto it = index.find(key.sheet);
  if (it == index.end()) return false;
  const auto& list = it->second;
  for (auto p = std::lower_bound(list.begin(), list.end(), std::pair{key.first_col, key.first_row});
       p != list.end() && p->first <= key.last_col;) {
    if (p->second < key.first_row) {
      p = std::lower_bound(p, list.end(), std::pair{p->first, key.first_row});
    } else if (p->second > key.last_row) {
      if (p->first == key.last_col) break;
      p = std::lower_bound(p, list.end(), std::pair{p->first + 1, key.first_row});
    } else {
      return true;
    }
  }
  return false;
}

CellValue RangeStore::get_or_materialize(const RangeKey& key, const mirror::CellMirror& mirror) {
  if (auto it = prefilled_.find(key); it != prefilled_.end()) return it->second;
  if (auto hit = shared_.find(key)) return std::move(*hit);
  // Built outside every lock; two threads missing together build equal arrays.
  CellValue array = materialize_range(key, mirror);
  shared_.insert(key, array);
  return array;
}

void RangeStore::prefill(std::span<const RangeKey> keys, const mirror::CellMirror& mirror) {
  for (const RangeKey& key : keys) {
    auto it = prefilled_.find(key);
    if (it == prefilled_.end()) {
      prefilled_.emplace(key, materialize_range(key, mirror));
    } else if (any_inside(changed_cells_, key)) {
      it->second = materialize_range(key, mirror);
    }
  }
}

void RangeStore::invalidate(std::span<const mirror::SheetPos> changed) {
  if (changed.empty()) return;
  add_places(changed_cells_, changed);
  PlaceIndex batch;
  add_places(batch, changed);
  boost::unordered::erase_if(prefilled_, [&](const auto& kv) { return any_inside(batch, kv.first); });
  shared_.erase_if([&](const RangeKey& k) { return any_inside(batch, k); });
  for (const mirror::SheetPos& p : changed) lookup_indexes_.erase(mirror::SheetCol{p.sheet, p.col});
}

}  // namespace eval
