// Order statistics: median, mode, trimmed mean, ranks, k-th values,
// frequency over bins and the probability of a range of outcomes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/order_kernels.h"
#include "functions/internal/common.h"
#include "functions/internal/stats_central_families.h"
#include "functions/sorted_cache.h"

namespace functions::internal {
namespace {

using Sample = std::vector<double>;

std::expected<Sample, CellValue> numbers_of(Args args) {
  auto r = collect_numbers(flatten_values(args));
  if (!r) return std::unexpected(CellValue::error(r.error()));
  return std::move(*r);
}

std::expected<Sample, CellValue> numbers_of_one(const CellValue& arg) {
  auto r = collect_numbers(argument_values(arg));
  if (!r) return std::unexpected(CellValue::error(r.error()));
  return std::move(*r);
}

// Distinct values with their counts, in order of first occurrence; 0 and -0
// are one value, each NaN its own (exact equality never matches it).
struct ModeTable {
  std::vector<std::pair<double, std::uint64_t>> entries;
  std::uint64_t top = 0;
};

std::uint64_t mode_bits(double x) { return std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x); }

ModeTable mode_table(const Sample& sample) {
  ModeTable t;
  // Lookup by bit pattern: the same answer as a linear search over the
  // distinct values, without its quadratic time on large ranges.
  std::unordered_map<std::uint64_t, std::size_t> where;
  for (double x : sample) {
    std::size_t slot;
    if (std::isnan(x)) {
      slot = t.entries.size();
      t.entries.push_back({x, 0});
    } else if (auto [it, fresh] = where.try_emplace(mode_bits(x), t.entries.size()); fresh) {
      slot = t.entries.size();
      t.entries.push_back({x, 0});
    } else {
      slot = it->second;
    }
    t.top = std::max(t.top, ++t.entries[slot].second);
  }
  return t;
}

// Shared part of MODE and MODE.MULT: the table, or the #N/A answer.
std::expected<std::pair<Sample, ModeTable>, CellValue> modes(Args args, std::string_view name) {
  auto sample = numbers_of(args);
  if (!sample) return std::unexpected(sample.error());
  if (sample->empty()) return std::unexpected(fail(CellErrorKind::Na, "{}: no numeric values in data", name));
  ModeTable table = mode_table(*sample);
  if (table.top <= 1) return std::unexpected(fail(CellErrorKind::Na, "{}: no repeating values found", name));
  return std::pair{std::move(*sample), std::move(table)};
}

// RANK and RANK.AVG: the rank of the band around number, plus half of the
// extra tied places when averaging.
CellValue rank(Args args, std::string_view name, bool average) {
  if (args[0].is_error()) return args[0];
  auto number = to_number(args[0]);
  if (!number) return number.error();
  bool descending = true;
  if (args.size() > 2) {
    auto order = to_number(args[2]);
    if (!order) return order.error();
    descending = std::trunc(*order) == 0;
  }
  auto sorted = sorted_values_cached(argument_values(args[1]));
  if (!sorted) return CellValue::error(sorted.error());
  const Sample& v = **sorted;
  const double x = *number;
  auto place = rank_position(v, x, !descending);
  if (!place) return fail(CellErrorKind::Na, "{}: value {} not found in data array", name, plain_number_text(x));
  double r = static_cast<double>(place->position) + 1;
  if (average) r += static_cast<double>(place->ties - 1) * 0.5;
  return number_result(r);
}

CellValue kth(Args args, std::string_view name, bool largest) {
  auto k = to_number(args[1]);
  if (!k) return k.error();
  // NaN is refused here too: it has no position.
  if (!(*k >= 1)) return fail(CellErrorKind::Num, "{}: k must be >= 1, got {}", name, plain_number_text(*k));
  const auto i = base::saturating_cast<std::uint64_t>(*k);
  auto sorted = sorted_values_cached(argument_values(args[0]));
  if (!sorted) return CellValue::error(sorted.error());
  const Sample& v = **sorted;
  if (i > v.size()) return fail(CellErrorKind::Num, "{}: k={} exceeds data size of {}", name, i, v.size());
  return number_result(largest ? v[v.size() - i] : v[i - 1]);
}

}  // namespace

CellValue fn_median(Args args) {
  auto sample = numbers_of(args);
  if (!sample) return sample.error();
  Sample& v = *sample;
  if (v.empty()) return fail(CellErrorKind::Num, "MEDIAN: no numeric values in data");
  if (v.size() == 1) return number_result(v[0]);
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  if (n % 2 == 1) return number_result(v[n / 2]);
  return number_result((v[n / 2 - 1] + v[n / 2]) * 0.5);
}

CellValue fn_mode(Args args) {
  auto m = modes(args, "MODE");
  if (!m) return m.error();
  const auto& [sample, table] = *m;
  // The table is in first-occurrence order, so its first top entry is the
  // first such number in the data.
  for (const auto& [value, count] : table.entries)
    if (count == table.top) return number_result(value);
  return CellValue::error(CellErrorKind::Na);
}

CellValue fn_mode_mult(Args args) {
  auto m = modes(args, "MODE.MULT");
  if (!m) return m.error();
  Sample top;
  for (const auto& [value, count] : m->second.entries)
    if (count == m->second.top) top.push_back(value);
  std::sort(top.begin(), top.end());
  std::vector<CellValue> column;
  column.reserve(top.size());
  for (double x : top) column.push_back(number_result(x));
  return CellValue::column_array(std::move(column));
}

CellValue fn_trimmean(Args args) {
  auto percent = to_number(args[1]);
  if (!percent) return percent.error();
  const double p = *percent;
  if (!(p >= 0 && p < 1))
    return fail(CellErrorKind::Num, "TRIMMEAN: percent must be between 0 and 1, got {}", plain_number_text(p));
  auto sample = numbers_of_one(args[0]);
  if (!sample) return sample.error();
  Sample& v = *sample;
  if (v.empty()) return fail(CellErrorKind::Num, "TRIMMEAN: no numeric values in data");
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // Rounding of p * n must never leave the sample empty.
  const std::size_t w = std::min(base::saturating_cast<std::size_t>(std::floor((p * static_cast<double>(n)) * 0.5)),
                                 (n - 1) / 2);
  double sum = 0;
  for (std::size_t i = w; i < n - w; ++i) sum += v[i];
  return number_result(sum / static_cast<double>(n - 2 * w));
}

CellValue fn_rank(Args args) { return rank(args, "RANK", false); }
CellValue fn_rank_avg(Args args) { return rank(args, "RANK.AVG", true); }
CellValue fn_large(Args args) { return kth(args, "LARGE", true); }
CellValue fn_small(Args args) { return kth(args, "SMALL", false); }

CellValue fn_frequency(Args args) {
  auto data = numbers_of_one(args[0]);
  if (!data) return data.error();
  auto bins = numbers_of_one(args[1]);
  if (!bins) return bins.error();
  Sample& b = *bins;
  std::sort(b.begin(), b.end());
  std::vector<std::uint64_t> counts(b.size() + 1, 0);
  for (double x : *data) ++counts[static_cast<std::size_t>(std::lower_bound(b.begin(), b.end(), x) - b.begin())];
  std::vector<CellValue> column;
  column.reserve(counts.size());
  for (std::uint64_t c : counts) column.push_back(CellValue::number(static_cast<double>(c)));
  return CellValue::column_array(std::move(column));
}

CellValue fn_prob(Args args) {
  auto lower = to_number(args[2]);
  if (!lower) return lower.error();
  double upper = *lower;
  if (args.size() > 3) {
    auto u = to_number(args[3]);
    if (!u) return u.error();
    upper = *u;
  }
  auto xs = numbers_of_one(args[0]);
  if (!xs) return xs.error();
  auto ps = numbers_of_one(args[1]);
  if (!ps) return ps.error();
  if (xs->empty() || xs->size() != ps->size())
    return fail(CellErrorKind::Na, "PROB: x_range length ({}) must match prob_range length ({}) and be non-empty",
                xs->size(), ps->size());
  double total = 0;
  for (double p : *ps) {
    if (!(p >= 0 && p <= 1)) return fail(CellErrorKind::Num, "PROB: all probabilities must be between 0 and 1");
    total += p;
  }
  if (std::fabs(total - 1) > 0.01)
    return fail(CellErrorKind::Num, "PROB: probabilities must sum to 1, got {}", plain_number_text(total));
  double sum = 0;
  for (std::size_t i = 0; i < xs->size(); ++i)
    if ((*xs)[i] >= *lower && (*xs)[i] <= upper) sum += (*ps)[i];
  return number_result(sum);
}

}  // namespace functions::internal
