#include "eval/lookup_primitives.h"

#include <vector>

#include "functions/lookup_order_search.h"
#include "functions/wildcard.h"
#include "values/coerce.h"
#include "values/compare.h"

namespace eval::lookup {

namespace n = formula::node;
using mirror::LookupProbe;

std::optional<std::size_t> exact_search(const CellValue& x, const Strided& list, bool wildcards) {
  if (wildcards && values::has_unescaped_wildcards(x)) {
    const functions::WildcardPattern pattern = functions::compile_wildcard(x.text_view());
    for (std::size_t i = 0; i < list.count; ++i) {
      auto text = list[i].to_text();
      if (text && !list[i].is_array() && functions::wildcard_matches(pattern, text->view())) return i;
    }
    return std::nullopt;
  }
  if (x.is_null()) {
    for (std::size_t i = 0; i < list.count; ++i)
      if (list[i].is_null()) return i;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < list.count; ++i)
    if (!list[i].is_null() && values::compare_for_equality(x, list[i]) == 0) return i;
  return std::nullopt;
}

std::optional<std::size_t> sorted_search(const CellValue& x, const Strided& list, bool ascending) {
  // The candidates comparable with x, each with its place in the list.
  std::vector<std::size_t> keep;
  bool all = true;
  for (std::size_t i = 0; i < list.count; ++i) {
    if (values::compare_same_kind(x, list[i]))
      keep.push_back(i);
    else
      all = false;
  }
  const std::size_t count = all ? list.count : keep.size();
  auto place = [&](std::size_t k) { return all ? k : keep[k]; };
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::weak_ordering c = *values::compare_same_kind(list[place(mid)], x);
    if (ascending ? c <= 0 : c >= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return std::nullopt;
  return place(lo - 1);
}

CellValue match_in_values(const CellValue& x, std::span<const CellValue> values, int match_type) {
  const Strided list = Strided::of(values);
  // An empty value has no place in sorted data, as in VLOOKUP's sorted mode.
  if (x.is_null() && (match_type == 1 || match_type == -1)) return CellValue::error(CellErrorKind::Na);
  std::optional<std::size_t> found;
  switch (match_type) {
    case 1: found = sorted_search(x, list, true); break;
    case -1:
      found = sorted_search(x, list, false);
      // The first of a run of equal values.
      while (found && *found > 0) {
        auto same = values::compare_same_kind(values[*found - 1], values[*found]);
        if (!same || *same != 0) break;
        --*found;
      }
      break;
    case 0: found = exact_search(x, list, true); break;
    default: return CellValue::error(CellErrorKind::Value);
  }
  if (!found) return CellValue::error(CellErrorKind::Na);
  return CellValue::number(static_cast<double>(*found) + 1);
}

CellValue vlookup_in_array(const CellValue& x, const values::CellArray& table, std::uint32_t col_offset, bool exact,
                           bool in_range) {
  const std::uint32_t cols = table.cols();
  if (cols == 0 || table.size() < cols) return CellValue::error(CellErrorKind::Na);
  const Strided first{table.data().data(), table.rows(), cols};
  const auto row = exact ? exact_search(x, first, true) : sorted_search(x, first, true);
  if (!row) return CellValue::error(CellErrorKind::Na);
  if (col_offset >= cols) return in_range ? CellValue() : CellValue::error(CellErrorKind::Ref);
  return table.at(static_cast<std::uint32_t>(*row), col_offset);
}

CellValue hlookup_in_array(const CellValue& x, const values::CellArray& table, std::uint32_t row_offset, bool exact,
                           bool in_range) {
  const std::uint32_t cols = table.cols();
  if (cols == 0 || table.size() < cols) return CellValue::error(CellErrorKind::Ref);
  const Strided first{table.data().data(), cols, 1};
  const auto col = exact ? exact_search(x, first, false) : sorted_search(x, first, true);
  if (!col) return CellValue::error(CellErrorKind::Na);
  if (row_offset >= table.rows()) return in_range ? CellValue() : CellValue::error(CellErrorKind::Ref);
  return table.at(row_offset, static_cast<std::uint32_t>(*col));
}

std::optional<std::size_t> find_match_index(const CellValue& x, std::span<const CellValue> candidates, int match_mode,
                                            int search_mode) {
  const std::size_t n = candidates.size();
  if (n == 0 || (search_mode != 1 && search_mode != -1 && search_mode != 2 && search_mode != -2))
    return std::nullopt;
  const bool binary = search_mode == 2 || search_mode == -2;
  // The i-th place visited.
  auto at = [&](std::size_t i) { return search_mode == -1 ? n - 1 - i : i; };
  switch (match_mode) {
    case 0: {
      if (binary) return functions::binary_search_exact(candidates, x, search_mode == 2);
      for (std::size_t i = 0; i < n; ++i) {
        const CellValue& c = candidates[at(i)];
        if (x.is_null() ? c.is_null() : !c.is_null() && values::compare_for_equality(x, c) == 0) return at(i);
      }
      return std::nullopt;
    }
    case 1:
    case -1: {
      if (binary) return functions::binary_search_approximate(candidates, x, search_mode == 2, match_mode == 1);
      std::optional<std::size_t> best;
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = at(i);
        const CellValue& c = candidates[p];
        if (x.is_null() != c.is_null()) {
          // Kinds differ (an empty text still counts below).
        } else if (x.is_null() || values::compare_for_equality(x, c) == 0) {
          return p;
        }
        auto o = values::compare_same_kind(x, c);
        if (!o || (match_mode == 1 ? !(*o < 0) : !(*o > 0))) continue;
        if (!best) {
          best = p;
          continue;
        }
        auto vs = values::compare_same_kind(c, candidates[*best]);
        if (vs && (match_mode == 1 ? *vs < 0 : *vs > 0)) best = p;
      }
      return best;
    }
    case 2: {
      auto pattern_text = x.is_array() ? std::expected<values::CowText, CellErrorKind>(std::unexpected(CellErrorKind::Value))
                                       : x.to_text();
      if (!pattern_text) return std::nullopt;
      const functions::WildcardPattern pattern = functions::compile_wildcard(pattern_text->view());
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = search_mode == -1 ? n - 1 - i : i;
        if (candidates[p].is_array()) continue;
        auto text = candidates[p].to_text();
        if (text && functions::wildcard_matches(pattern, text->view())) return p;
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

const n::Range* range_node(const ASTNode& node) {
  const ASTNode* inner = &node;
  if (const auto* p = inner->get_if<n::Paren>())
    inner = p->inner.get();
  else if (const auto* s = inner->get_if<n::SheetRef>())
    inner = s->inner.get();
  return inner->get_if<n::Range>();
}

std::optional<Rect> resolve_range_rect(const ASTNode& node, const EvalContext& context) {
  const n::Range* range = range_node(node);
  if (!range) return std::nullopt;
  auto rect = range_rect(context.access(), range->range.start, range->range.end, range->range.range_type);
  if (!rect) return std::nullopt;
  // Whole rows and columns end at the grid's edge.
  rect->last_row = std::min(rect->last_row, formula::kLastRow);
  rect->last_col = std::min(rect->last_col, formula::kLastCol);
  return *rect;
}

LookupProbe index_probe(EvalContext& context, SheetId sheet, std::uint32_t col, const CellValue& x, bool exact,
                        std::uint32_t lo, std::uint32_t hi) {
  mirror::LookupIndexCache* cache = context.lookup_indexes();
  const mirror::CellMirror* m = context.direct_mirror();
  if (!cache || !m) return LookupProbe::unavailable();
  if (exact && values::has_unescaped_wildcards(x))
    return mirror::lookup_index_find_wildcard(*m, cache, sheet, col, x.text_view(), lo, hi);
  return mirror::lookup_index_find(*m, cache, sheet, col, x, exact ? 0 : 1, lo, hi);
}

CellValue cell_at(EvalContext& context, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return context.cell_value(formula::PositionalTarget{sheet, row, col});
}

}  // namespace eval::lookup
