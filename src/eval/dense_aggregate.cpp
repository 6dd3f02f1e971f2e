#include "eval/dense_aggregate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "values/compensated_sum.h"
#include "eval/mirror_context.h"
#include "eval/operators.h"
#include "values/dense_kernels.h"

namespace eval {

namespace n = formula::node;

namespace {

// Offsets [lo, hi) of `values` that sheet rows first..last cover.
struct Window {
  std::size_t lo = 0, hi = 0;
  bool empty() const { return lo >= hi; }
  std::size_t size() const { return empty() ? 0 : hi - lo; }
};

Window window_of(const DenseNumericColumn& c, std::uint32_t first, std::uint32_t last) {
  if (last < c.base_row || first > last) return {};
  const std::size_t lo = first > c.base_row ? first - c.base_row : 0;
  const std::size_t hi = std::min<std::size_t>(c.values.size(), std::size_t{last} - c.base_row + 1);
  return {lo, hi};
}

bool is_boolean_row(const BooleanRowMask* mask, std::size_t i) {
  if (!mask || i >= mask->bit_length || i / 64 >= mask->words.size()) return false;
  return (mask->words[i / 64] >> (i % 64)) & 1u;
}

// Set bits in [from, to), whole words at a time.
std::size_t count_bits(const BooleanRowMask* mask, std::size_t from, std::size_t to) {
  if (!mask) return 0;
  to = std::min({to, std::size_t{mask->bit_length}, mask->words.size() * 64});
  std::size_t count = 0;
  while (from < to) {
    const std::size_t word = from / 64, bit = from % 64;
    const std::size_t span = std::min<std::size_t>(64 - bit, to - from);
    std::uint64_t w = mask->words[word] >> bit;
    if (span < 64) w &= (std::uint64_t{1} << span) - 1;
    count += static_cast<std::size_t>(std::popcount(w));
    from += span;
  }
  return count;
}

// The first error row of the column inside first..last.
const std::pair<std::uint32_t, CellErrorKind>* first_error(const DenseNumericColumn& c, std::uint32_t first,
                                                          std::uint32_t last) {
  auto it = std::lower_bound(c.errors.begin(), c.errors.end(), first,
                             [](const auto& e, std::uint32_t row) { return e.first < row; });
  return it != c.errors.end() && it->first <= last ? &*it : nullptr;
}

std::size_t numeric_rows(const DenseNumericColumn& c, Window w) {
  std::size_t count = 0;
  for (std::size_t i = w.lo; i < w.hi; ++i) count += std::isnan(c.values[i]) ? 0 : 1;
  return count;
}

// Smallest or largest number of the window that is not a Boolean row.
std::optional<double> column_extreme(AggregateKind kind, const DenseNumericColumn& c, const BooleanRowMask* mask,
                                     std::uint32_t first, std::uint32_t last) {
  const Window w = window_of(c, first, last);
  if (w.empty()) return std::nullopt;
  if (count_bits(mask, w.lo, w.hi) == 0) {
    const values::DenseColumnView view{static_cast<std::int32_t>(c.base_row), c.values};
    return kind == AggregateKind::Min ? values::dense_column_min(view, first, last)
                                      : values::dense_column_max(view, first, last);
  }
  std::optional<double> best;
  for (std::size_t i = w.lo; i < w.hi; ++i) {
    const double v = c.values[i];
    if (std::isnan(v) || is_boolean_row(mask, i)) continue;
    if (!best || (kind == AggregateKind::Min ? v < *best : v > *best)) best = v;
  }
  return best;
}

// Adds values[from, to) that are numbers and not Boolean rows; gives their
// count. Kept out of line: around the caller's allocations the sum and its
// compensation would live in memory, lengthening every step.
[[gnu::noinline]] std::size_t kahan_block(const double* values, std::size_t from, std::size_t to,
                                          const BooleanRowMask* mask, values::KahanSum& sum) {
  double s = sum.s, c = sum.c;
  std::size_t taken = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double v = values[i];
    if (std::isnan(v) || (mask && is_boolean_row(mask, i))) continue;
    values::kahan_add(s, c, v);
    ++taken;
  }
  sum.s = s;
  sum.c = c;
  return taken;
}

// The compensated sum of the window's numbers that are not Boolean rows, in
// row order (subtracting the Booleans afterwards would round differently
// from the general path), resumed from the column's checkpoints where they
// reach and leaving new ones behind.
std::pair<values::KahanSum, std::size_t> resumable_sum(const DenseNumericColumn& c, const BooleanRowMask* mask,
                                                       Window w) {
  using Checkpoints = mirror::SumCheckpoints;
  constexpr std::size_t kRows = Checkpoints::kRows;
  values::KahanSum sum;
  std::size_t taken = 0, start = w.lo, resumed = 0;
  Checkpoints* cp = c.checkpoints.get();
  if (cp) {
    std::lock_guard lock(cp->mutex);
    if (cp->first == w.lo) {
      resumed = std::min(cp->states.size(), w.size() / kRows);
      if (resumed > 0) {
        const Checkpoints::State& s = cp->states[resumed - 1];
        sum.s = s.s;
        sum.c = s.c;
        taken = s.taken;
        start = w.lo + resumed * kRows;
      }
    }
  }
  std::vector<Checkpoints::State> fresh;
  for (std::size_t from = start; from < w.hi; from += kRows) {
    const std::size_t to = std::min(w.hi, from + kRows);
    taken += kahan_block(c.values.data(), from, to, mask, sum);
    if (cp && to - from == kRows) fresh.push_back({sum.s, sum.c, taken});
  }
  if (cp && !fresh.empty()) {
    std::lock_guard lock(cp->mutex);
    if (cp->first != w.lo || cp->states.size() < resumed) {
      if (resumed == 0) {
        cp->first = w.lo;
        cp->states = std::move(fresh);
      }
    } else {
      cp->states.resize(resumed);
      cp->states.insert(cp->states.end(), fresh.begin(), fresh.end());
    }
  }
  return {sum, taken};
}

bool is_summing(AggregateKind kind) {
  return kind == AggregateKind::Sum || kind == AggregateKind::Average || kind == AggregateKind::Min ||
         kind == AggregateKind::Max;
}

CellValue empty_result(AggregateKind kind) {
  return kind == AggregateKind::Average ? CellValue::error(CellErrorKind::Div0) : CellValue::number(0);
}

}  // namespace

std::optional<CellValue> dense_aggregate_column(AggregateKind kind, const DenseNumericColumn* column,
                                                const BooleanRowMask* mask, std::uint32_t first, std::uint32_t last) {
  if (!column) return std::nullopt;
  const Window w = window_of(*column, first, last);
  if (w.empty()) return empty_result(kind);
  if (const auto* e = first_error(*column, first, last)) {
    if (is_summing(kind)) return CellValue::error(e->second);
    if (kind != AggregateKind::Count) return std::nullopt;
  }
  const std::size_t booleans = count_bits(mask, w.lo, w.hi);
  switch (kind) {
    case AggregateKind::Sum:
    case AggregateKind::Average: {
      if (booleans == 0) {
        const std::span<const double> window(column->values.data() + w.lo, w.size());
        if (auto exact = values::dense_exact_whole_sum(window)) {
          if (kind == AggregateKind::Sum) return finish_number(exact->sum);
          if (exact->count == 0) return CellValue::error(CellErrorKind::Div0);
          return finish_number(exact->sum / static_cast<double>(exact->count));
        }
      }
      // No Boolean row in the window: the loop need not look at the mask.
      const auto [sum, taken] = resumable_sum(*column, booleans != 0 ? mask : nullptr, w);
      if (kind == AggregateKind::Sum) return finish_number(sum.s);
      if (taken == 0) return CellValue::error(CellErrorKind::Div0);
      return finish_number(sum.s / static_cast<double>(taken));
    }
    case AggregateKind::Count:
      return CellValue::number(static_cast<double>(numeric_rows(*column, w) - booleans));
    case AggregateKind::CountA:
      return CellValue::number(static_cast<double>(numeric_rows(*column, w)));
    case AggregateKind::CountBlank:
      return CellValue::number(static_cast<double>(w.size() - numeric_rows(*column, w)));
    case AggregateKind::Min:
    case AggregateKind::Max:
      return finish_number(column_extreme(kind, *column, mask, first, last).value_or(0));
  }
  return std::nullopt;
}

std::optional<CellValue> dense_aggregate_columns(AggregateKind kind, std::span<const DenseColumnPair> columns,
                                                 std::uint32_t first, std::uint32_t last) {
  if (columns.empty()) return empty_result(kind);
  for (const DenseColumnPair& p : columns)
    if (!p.column) return std::nullopt;
  if (columns.size() == 1) return dense_aggregate_column(kind, columns[0].column.get(), columns[0].mask.get(), first, last);

  if (!is_summing(kind)) {
    double total = 0;
    for (const DenseColumnPair& p : columns) {
      auto r = dense_aggregate_column(kind, p.column.get(), p.mask.get(), first, last);
      if (!r) return std::nullopt;
      total += r->as_number();
    }
    return CellValue::number(total);
  }

  // The general path meets cells row by row: its first error is the one of
  // the smallest row, then the leftmost column.
  const std::pair<std::uint32_t, CellErrorKind>* error = nullptr;
  for (const DenseColumnPair& p : columns)
    if (const auto* e = first_error(*p.column, first, last); e && (!error || e->first < error->first)) error = e;
  if (error) return CellValue::error(error->second);

  if (kind == AggregateKind::Min || kind == AggregateKind::Max) {
    std::optional<double> best;
    for (const DenseColumnPair& p : columns) {
      auto x = column_extreme(kind, *p.column, p.mask.get(), first, last);
      if (x && (!best || (kind == AggregateKind::Min ? *x < *best : *x > *best))) best = x;
    }
    return finish_number(best.value_or(0));
  }

  // Row-major, as the general path adds, so the compensated sum is the same.
  std::uint64_t end = first;
  for (const DenseColumnPair& p : columns)
    end = std::max<std::uint64_t>(end, std::uint64_t{p.column->base_row} + p.column->values.size());
  end = std::min<std::uint64_t>(end, std::uint64_t{last} + 1);
  values::KahanSum sum;
  std::size_t taken = 0;
  for (std::uint64_t row = first; row < end; ++row) {
    for (const DenseColumnPair& p : columns) {
      const DenseNumericColumn& c = *p.column;
      if (row < c.base_row || row - c.base_row >= c.values.size()) continue;
      const std::size_t i = static_cast<std::size_t>(row - c.base_row);
      const double v = c.values[i];
      if (std::isnan(v) || is_boolean_row(p.mask.get(), i)) continue;
      sum.add(v);
      ++taken;
    }
  }
  if (kind == AggregateKind::Sum) return finish_number(sum.s);
  if (taken == 0) return CellValue::error(CellErrorKind::Div0);
  return finish_number(sum.s / static_cast<double>(taken));
}

DenseColumnPair dense_column_records(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t col) {
  const mirror::SheetCol key{sheet, col};
  const std::uint64_t version = mirror.column_version(sheet, col);
  if (auto found = std::static_pointer_cast<const DenseNumericColumn>(mirror.column_cache_a().find(key));
      found && found->version == version) {
    auto mask = std::static_pointer_cast<const BooleanRowMask>(mirror.column_cache_b().find(key));
    if (mask && mask->version != version) mask = nullptr;
    return {std::move(found), std::move(mask)};
  }
  auto slice = mirror.column_slice(sheet, col);
  if (!slice) return {};
  DenseColumnPair built = build_dense_records(slice->stored(), version);
  if (!built.column) return {};
  mirror.column_cache_a().insert(key, built.column, &mirror::kDenseColumnKind);
  if (built.mask) mirror.column_cache_b().insert(key, built.mask, &mirror::kRowMaskKind);
  return built;
}

void collect_dense_columns(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t col,
                           std::vector<DenseColumnPair>& out) {
  out.push_back(dense_column_records(mirror, sheet, col));
}

std::optional<CellValue> dense_range_aggregate(Evaluator& ev, const ASTNode& arg, AggregateKind kind) {
  const mirror::CellMirror* mirror = ev.context().direct_mirror();
  if (!mirror) return std::nullopt;
  const ASTNode* node = &arg;
  if (const auto* p = node->get_if<n::Paren>()) node = p->inner.get();
  else if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  const auto* range = node->get_if<n::Range>();
  if (!range) return std::nullopt;
  auto clipped = clip_range(ev.context().access(), range->range.start, range->range.end, range->range.range_type);
  if (!clipped || clipped->empty || !clipped->known_sheet) return std::nullopt;
  const Rect& r = clipped->rect;
  std::vector<DenseColumnPair> columns;
  columns.reserve(std::size_t{r.last_col} - r.first_col + 1);
  for (std::uint64_t col = r.first_col; col <= r.last_col; ++col) {
    collect_dense_columns(*mirror, r.sheet, static_cast<std::uint32_t>(col), columns);
    if (!columns.back().column) return std::nullopt;
  }
  auto result = dense_aggregate_columns(kind, columns, r.first_row, r.last_row);
  if (!result) return std::nullopt;
  if (kind == AggregateKind::CountBlank) {
    // Rows the records do not reach are empty cells of the rectangle.
    double outside = 0;
    const std::size_t rows = std::size_t{r.last_row} - r.first_row + 1;
    for (const DenseColumnPair& p : columns) outside += static_cast<double>(rows - window_of(*p.column, r.first_row, r.last_row).size());
    result = CellValue::number(result->as_number() + outside);
  }
  if (auto counted = ev.count_operation(); !counted) return std::nullopt;
  return result;
}

}  // namespace eval
