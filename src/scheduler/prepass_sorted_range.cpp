// Per-row numeric bounds (">="&D2, "<"&E2 over one column): the rows that
// pass the group's constant criteria are sorted once by the compared number;
// each member finds its rows with two binary searches and aggregates them in
// row order, as the ordinary evaluation does.
#include <algorithm>
#include <bit>

#include "eval/operators.h"
#include "scheduler/internal/prepass_support.h"

namespace scheduler::internal {
namespace {

using functions::CriteriaMatcher;

struct Entry {
  double key = 0;
  std::uint32_t row = 0;
};

// One member's bounds, as the matcher reads the criterion text the formula builds.
struct Bounds {
  std::optional<CriteriaMatcher::Kind> lower, upper;
  double low = 0, high = 0;
};

bool is_lower(CriteriaMatcher::Kind k) { return k == CriteriaMatcher::Kind::NumGt || k == CriteriaMatcher::Kind::NumGe; }
bool is_upper(CriteriaMatcher::Kind k) { return k == CriteriaMatcher::Kind::NumLt || k == CriteriaMatcher::Kind::NumLe; }

}  // namespace

std::optional<std::vector<CellValue>> sorted_range_strategy(const PatternGroup& g, const Scheduler& s,
                                                            const mirror::CellMirror& m, Readiness ready) {
  const AggPattern& p = g.pattern;
  const ColumnSlice* key_range = nullptr;
  std::vector<const crit::DynamicWithPrefix*> bounds;
  for (const CriteriaPair& c : p.criteria) {
    if (std::holds_alternative<crit::Dynamic>(c.criterion)) return std::nullopt;
    const auto* b = std::get_if<crit::DynamicWithPrefix>(&c.criterion);
    if (!b) continue;
    if (key_range && !(*key_range == c.range)) return std::nullopt;
    key_range = &c.range;
    bounds.push_back(b);
  }
  if (!key_range) return std::nullopt;

  // Columns: the key column, each criteria column, the value column.
  std::vector<ColumnReader> cols;
  auto open = [&](const ColumnSlice& slice) {
    auto col = open_column(m, slice.sheet, slice.col);
    if (col) cols.push_back(*col);
    return col.has_value();
  };
  if (!open(*key_range)) return std::nullopt;
  for (const CriteriaPair& c : p.criteria)
    if (!open(c.range)) return std::nullopt;
  if (p.values && !open(*p.values)) return std::nullopt;
  const ColumnSlice& lead = p.criteria.front().range;
  const std::uint32_t first = lead.first_row;
  std::uint32_t longest = 0;
  for (const ColumnReader& c : cols) longest = std::max(longest, c.length());
  const std::uint32_t end = std::max(first, std::min(longest, lead.end_row));
  for (const ColumnReader& c : cols)
    if (!rows_ready(s, m, ready, c, first, end)) return std::nullopt;

  // The constant criteria filter the rows.
  const std::size_t nc = p.criteria.size();
  std::vector<std::optional<RowFilter>> filters(nc);
  for (std::size_t c = 0; c < nc; ++c) {
    const CriterionSpec& spec = p.criteria[c].criterion;
    if (const auto* lit = std::get_if<crit::Literal>(&spec)) {
      RowFilter f;
      f.plain = true;
      f.key = lit->key;
      filters[c] = std::move(f);
    } else if (const auto* pat = std::get_if<crit::Pattern>(&spec)) {
      filters[c] = RowFilter::of(CellValue::text(pat->text));
    } else if (const auto* fx = std::get_if<crit::Fixed>(&spec)) {
      if (!m.sheet(fx->sheet) || !cell_ready(s, m, ready, fx->sheet, fx->row, fx->col)) return std::nullopt;
      const CellValue* v = m.value_at(fx->sheet, fx->row, fx->col);
      if (!v || v->is_null() || v->is_error() || v->is_array()) return std::nullopt;
      filters[c] = RowFilter::of(*v);
    }
  }

  // Each member's bounds: the bound cells must be final Numbers, and the
  // criterion they make one numeric comparison per side.
  const std::size_t n = g.members.size();
  std::vector<Bounds> member_bounds(n);
  bool every_member_has_lower = true;
  for (const crit::DynamicWithPrefix* b : bounds) {
    // No spills on an opened sheet: only the column's own formulas can be pending.
    auto own = open_column(m, b->sheet, b->col);
    if (!own || !rows_ready(s, m, ready, *own, g.first_row, g.end_row)) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t row = g.first_row + static_cast<std::uint32_t>(i);
      const CellValue& v = own->at(row);
      if (!v.is_number()) return std::nullopt;
      const CellValue text =
          eval::apply_binary_operator(formula::BinaryOperator::Concat, CellValue::text(b->prefix), v);
      if (!text.is_text()) return std::nullopt;
      const CriteriaMatcher matcher = functions::parse_criteria(text);
      Bounds& mb = member_bounds[i];
      if (is_lower(matcher.kind()) && !mb.lower) {
        mb.lower = matcher.kind();
        mb.low = matcher.number();
      } else if (is_upper(matcher.kind()) && !mb.upper) {
        mb.upper = matcher.kind();
        mb.high = matcher.number();
      } else {
        return std::nullopt;
      }
    }
  }
  for (const Bounds& mb : member_bounds) every_member_has_lower = every_member_has_lower && mb.lower.has_value();

  // Entries: rows passing every filter whose key cell is a Number. A text
  // key can still pass an upper bound alone (it is read as a number).
  std::vector<Entry> entries;
  const ColumnReader& key_col = cols.front();
  for (std::uint32_t r = first; r < end; ++r) {
    const CellValue& k = key_col.at(r);
    if (!k.is_number()) {
      if (k.is_text() && !every_member_has_lower) return std::nullopt;
      continue;
    }
    bool keep = true;
    for (std::size_t c = 0; c < nc && keep; ++c)
      if (filters[c]) keep = filters[c]->accepts(cols[1 + c].at(r));
    if (keep) entries.push_back({k.as_number(), r});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  const auto fam = family(p.kind);
  const ColumnReader* value_col = p.values ? &cols.back() : nullptr;
  std::vector<std::uint64_t> marks((std::size_t{end} - first + 63) / 64, 0);
  auto below = [&](double x) {  // entries with key < x
    return static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), x,
                                                     [](const Entry& e, double v) { return e.key < v; }) -
                                    entries.begin());
  };
  auto at_most = [&](double x) {  // entries with key <= x
    return static_cast<std::size_t>(std::upper_bound(entries.begin(), entries.end(), x,
                                                     [](double v, const Entry& e) { return v < e.key; }) -
                                    entries.begin());
  };
  std::vector<CellValue> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Bounds& mb = member_bounds[i];
    std::size_t lo = 0, hi = entries.size();
    if (mb.lower) lo = *mb.lower == CriteriaMatcher::Kind::NumGe ? below(mb.low) : at_most(mb.low);
    if (mb.upper) hi = *mb.upper == CriteriaMatcher::Kind::NumLe ? at_most(mb.high) : below(mb.high);
    Accumulator acc;
    if (lo < hi) {
      if (fam == functions::CriteriaAggregateKind::Count) {
        acc.rows = hi - lo;
      } else {
        // Rows in ascending order: sums keep the ordinary order and the
        // first error is the first by row.
        for (std::size_t e = lo; e < hi; ++e) {
          const std::uint32_t bit = entries[e].row - first;
          marks[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
        for (std::size_t w = 0; w < marks.size(); ++w) {
          std::uint64_t word = marks[w];
          marks[w] = 0;
          while (word != 0) {
            const auto row = first + static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
            word &= word - 1;
            acc.add(fam, value_col ? value_col->at(row) : CellValue());
          }
        }
      }
    }
    // A bound is never a plain criterion.
    auto v = apply_wrapper(p.wrapper, finish_aggregate(fam, lo < hi ? &acc : nullptr, functions::kCriteriaAverageNoNumbers), m);
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  return out;
}

}  // namespace scheduler::internal
