// The order statistics the evaluator answers itself: LARGE, SMALL, MEDIAN,
// MODE, the QUARTILE, PERCENTILE and PERCENTRANK forms and RANK. Their data
// arguments are sorted once per range through the sorted caches.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/saturating_cast.h"
#include "eval/aggregates.h"
#include "eval/internal/order_handlers.h"
#include "eval/mirror_context.h"
#include "eval/operators.h"
#include "eval/order_cache.h"
#include "eval/order_statistics.h"
#include "functions/collect.h"
#include "values/coerce.h"

namespace eval {

namespace n = formula::node;

namespace {

// The cache key of a one-column range argument; none for anything else.
std::optional<SortedRangeKey> one_column_key(const MirrorAccess& access, const ASTNode& arg) {
  const ASTNode* node = &arg;
  if (const auto* p = node->get_if<n::Paren>()) node = p->inner.get();
  else if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  const auto* range = node->get_if<n::Range>();
  if (!range) return std::nullopt;
  auto a = access.resolve_target(range->range.start);
  auto b = access.resolve_target(range->range.end);
  if (!a || !b || a->sheet != b->sheet || a->col != b->col) return std::nullopt;
  switch (range->range.range_type) {
    case formula::RangeType::CellRange:
      return SortedRangeKey{a->sheet, a->col, std::min(a->row, b->row), std::max(a->row, b->row)};
    case formula::RangeType::ColumnRange:
      return SortedRangeKey{a->sheet, a->col, 0, std::numeric_limits<std::uint32_t>::max()};
    case formula::RangeType::RowRange:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<functions::SortedNumbers> sorted_by_range(Evaluator& ev, const ASTNode& node,
                                                        std::span<const CellValue> values) {
  auto* context = dynamic_cast<MirrorContext*>(&ev.context());
  if (!context || !context->sorted_range_cache()) return std::nullopt;
  auto key = one_column_key(context->access(), node);
  if (!key) return std::nullopt;
  SortedRangeCache& cache = *context->sorted_range_cache();
  const mirror::CellMirror& mirror = context->mirror();
  if (auto hit = cache.find(*key, mirror)) return hit;
  std::vector<double> numbers;
  numbers.reserve(values.size());
  for (const CellValue& v : values) {
    if (v.is_error()) return std::nullopt;  // the value cache reports it
    if (v.is_number()) numbers.push_back(v.as_number());
  }
  std::stable_sort(numbers.begin(), numbers.end());
  auto shared = std::make_shared<const std::vector<double>>(std::move(numbers));
  cache.store(*key, SortedRangeEntry{shared, {mirror::ColumnStamp{key->sheet, key->col,
                                                                  mirror.column_version(key->sheet, key->col)}}});
  return shared;
}

CellValue kind_of(CellErrorKind kind) { return CellValue::error(kind); }

// Evaluates the data argument and flattens it.
struct Data {
  CellValue value;
  std::span<const CellValue> values() const { return functions::flatten_value_refs(value); }
};

// A scalar argument as a number; errors keep only their kind.
std::expected<double, CellErrorKind> number_of(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v.error_kind());
  return values::coerce_to_number(v);
}

ValueResult large_or_small(const NodeList& args, Evaluator& ev, bool large) {
  ValueResult data = ev.eval_value(*args[0]);
  if (!data) return data;
  ValueResult kv = ev.eval_value(*args[1]);
  if (!kv) return kv;
  auto k = values::coerce_to_number(*kv);
  if (!k) return kind_of(k.error());
  if (!(*k >= 1)) return kind_of(CellErrorKind::Num);
  const double K = std::trunc(*k);
  auto sorted = sorted_argument_numbers(ev, *args[0], functions::flatten_value_refs(*data));
  if (!sorted) return kind_of(sorted.error());
  const auto& v = **sorted;
  const double count = static_cast<double>(v.size());
  if (v.empty() || count < K) return kind_of(CellErrorKind::Num);
  const auto idx = static_cast<std::size_t>(K);
  return finish_number(large ? v[v.size() - idx] : v[idx - 1]);
}

enum class Interpolation { QuartileInc, QuartileExc, PercentileInc, PercentileExc };

ValueResult quantile(const NodeList& args, Evaluator& ev, Interpolation form) {
  ValueResult data = ev.eval_value(*args[0]);
  if (!data) return data;
  ValueResult second = ev.eval_value(*args[1]);
  if (!second) return second;
  if (data->is_error()) return kind_of(data->error_kind());
  auto q = number_of(*second);
  if (!q) return kind_of(q.error());
  double fraction = 0;
  bool accepted = false;
  switch (form) {
    case Interpolation::QuartileInc:
      accepted = *q >= 0 && *q <= 4;
      fraction = std::trunc(*q) * 0.25;
      break;
    case Interpolation::QuartileExc:
      accepted = *q >= 1 && *q <= 3;
      fraction = std::trunc(*q) * 0.25;
      break;
    case Interpolation::PercentileInc:
      accepted = *q >= 0 && *q <= 1;
      fraction = *q;
      break;
    case Interpolation::PercentileExc:
      accepted = *q > 0 && *q < 1;
      fraction = *q;
      break;
  }
  if (!accepted) return kind_of(CellErrorKind::Num);
  auto sorted = sorted_argument_numbers(ev, *args[0], functions::flatten_value_refs(*data));
  if (!sorted) return kind_of(sorted.error());
  const auto& v = **sorted;
  if (v.empty()) return kind_of(CellErrorKind::Num);
  if (form == Interpolation::QuartileInc || form == Interpolation::PercentileInc)
    return finish_number(functions::percentile_inclusive(v, fraction));
  auto r = functions::percentile_exclusive(v, fraction);
  if (!r) return kind_of(CellErrorKind::Num);
  return finish_number(*r);
}

ValueResult rank(const NodeList& args, Evaluator& ev, bool average) {
  ValueResult number = ev.eval_value(*args[0]);
  if (!number) return number;
  if (number->is_error()) return kind_of(number->error_kind());
  auto x = values::coerce_to_number(*number);
  if (!x) return kind_of(x.error());
  ValueResult ref = ev.eval_value(*args[1]);
  if (!ref) return ref;
  double order = 0;
  if (args.size() > 2) {
    ValueResult o = ev.eval_value(*args[2]);
    if (!o) return o;
    auto on = number_of(*o);
    if (!on) return kind_of(on.error());
    order = std::trunc(*on);
  }
  auto sorted = sorted_argument_numbers(ev, *args[1], functions::flatten_value_refs(*ref));
  if (!sorted) return kind_of(sorted.error());
  auto pos = functions::rank_position(**sorted, *x, order != 0);
  if (!pos) return kind_of(CellErrorKind::Na);
  double r = static_cast<double>(pos->position) + 1;
  if (average) r += 0.5 * (static_cast<double>(pos->ties) - 1);
  return finish_number(r);
}

ValueResult percentrank(const NodeList& args, Evaluator& ev, bool exclusive) {
  ValueResult data = ev.eval_value(*args[0]);
  if (!data) return data;
  ValueResult xv = ev.eval_value(*args[1]);
  if (!xv) return xv;
  if (data->is_error()) return kind_of(data->error_kind());
  auto x = number_of(*xv);
  if (!x) return kind_of(x.error());
  std::uint64_t significance = 3;
  if (args.size() > 2) {
    ValueResult sv = ev.eval_value(*args[2]);
    if (!sv) return sv;
    auto s = number_of(*sv);
    if (!s) return kind_of(s.error());
    if (!(*s >= 1)) return kind_of(CellErrorKind::Num);
    significance = base::saturating_cast<std::uint64_t>(std::trunc(*s));
  }
  auto sorted = sorted_argument_numbers(ev, *args[0], functions::flatten_value_refs(*data));
  if (!sorted) return kind_of(sorted.error());
  const auto& v = **sorted;
  const std::size_t count = v.size();
  if (count == 0) return kind_of(CellErrorKind::Num);
  // NaN (the text nan) lies nowhere in the data.
  if (!(*x >= v.front() && *x <= v.back())) return kind_of(CellErrorKind::Na);
  const std::size_t p = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), *x) - v.begin());
  const double n = static_cast<double>(count), pd = static_cast<double>(p);
  double r = 0;
  if (std::fabs(v[p] - *x) < 1e-15) {
    r = exclusive ? (pd + 1) / (n + 1) : pd / (n - 1);
  } else if (p > 0) {
    const double step = (*x - v[p - 1]) / (v[p] - v[p - 1]);
    r = exclusive ? (pd + step) / (n + 1) : (pd - 1 + step) / (n - 1);
  }
  const double scale = functions::power_of_ten(significance);
  return finish_number(std::floor(r * scale) / scale);
}

}  // namespace

std::expected<functions::SortedNumbers, CellErrorKind> sorted_argument_numbers(Evaluator& ev, const ASTNode& node,
                                                                               std::span<const CellValue> values) {
  if (auto by_range = sorted_by_range(ev, node, values)) return std::move(*by_range);
  return functions::sorted_values_cached(values);
}

namespace internal {

ValueResult fn_large(std::string_view, const NodeList& a, Evaluator& ev) { return large_or_small(a, ev, true); }
ValueResult fn_small(std::string_view, const NodeList& a, Evaluator& ev) { return large_or_small(a, ev, false); }
ValueResult fn_quartile_inc(std::string_view, const NodeList& a, Evaluator& ev) {
  return quantile(a, ev, Interpolation::QuartileInc);
}
ValueResult fn_quartile_exc(std::string_view, const NodeList& a, Evaluator& ev) {
  return quantile(a, ev, Interpolation::QuartileExc);
}
ValueResult fn_percentile_inc(std::string_view, const NodeList& a, Evaluator& ev) {
  return quantile(a, ev, Interpolation::PercentileInc);
}
ValueResult fn_percentile_exc(std::string_view, const NodeList& a, Evaluator& ev) {
  return quantile(a, ev, Interpolation::PercentileExc);
}
ValueResult fn_rank_eq(std::string_view, const NodeList& a, Evaluator& ev) { return rank(a, ev, false); }
ValueResult fn_rank_avg(std::string_view, const NodeList& a, Evaluator& ev) { return rank(a, ev, true); }
ValueResult fn_percentrank_inc(std::string_view, const NodeList& a, Evaluator& ev) { return percentrank(a, ev, false); }
ValueResult fn_percentrank_exc(std::string_view, const NodeList& a, Evaluator& ev) { return percentrank(a, ev, true); }

ValueResult fn_median(std::string_view, const NodeList& args, Evaluator& ev) {
  auto values = collect_argument_values(ev, args);
  if (!values) return std::unexpected(std::move(values.error()));
  auto sorted = args.size() == 1 ? sorted_argument_numbers(ev, *args[0], *values)
                                 : functions::sorted_values_cached(*values);
  if (!sorted) return kind_of(sorted.error());
  const auto& v = **sorted;
  const std::size_t count = v.size();
  if (count == 0) return kind_of(CellErrorKind::Num);
  if (count % 2 == 1) return finish_number(v[(count - 1) / 2]);
  return finish_number((v[count / 2 - 1] + v[count / 2]) * 0.5);
}

ValueResult fn_mode(std::string_view, const NodeList& args, Evaluator& ev) {
  auto values = collect_argument_values(ev, args);
  if (!values) return std::unexpected(std::move(values.error()));
  auto numbers = functions::collect_numbers(*values);
  if (!numbers) return kind_of(numbers.error());
  if (numbers->empty()) return kind_of(CellErrorKind::Na);
  // Keyed by bit pattern: 0 and -0 are two numbers here.
  boost::unordered_flat_map<std::uint64_t, std::uint64_t> counts;
  for (double x : *numbers) ++counts[std::bit_cast<std::uint64_t>(x)];
  const auto most = largest_count(counts);
  if (!most || *most < 2) return kind_of(CellErrorKind::Na);
  // The first number in list order with the largest count.
  for (double x : *numbers)
    if (counts[std::bit_cast<std::uint64_t>(x)] == *most) return finish_number(x);
  return kind_of(CellErrorKind::Na);
}

}  // namespace internal

}  // namespace eval
