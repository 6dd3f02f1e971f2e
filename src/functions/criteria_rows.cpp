#include "functions/criteria_rows.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/criteria.h"
#include "functions/internal/cache_support.h"

namespace functions {
namespace {

// Calls f(position) for each set bit, ascending, until f answers false.
template <typename F>
void for_each_position(const RowBitset& mask, F f) {
  for (std::size_t w = 0; w < mask.words.size(); ++w) {
    std::uint64_t word = mask.words[w];
    while (word != 0) {
      const auto i = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
      if (!f(i)) return;
      word &= word - 1;
    }
  }
}

}  // namespace

RowBitset criterion_match_bitset(std::span<const CellValue> cells, const CellValue& criterion) {
  CriteriaMatcher matcher = parse_criteria(criterion);
  RowBitset bits = RowBitset::zeros(base::saturating_int<std::uint32_t>(cells.size()));
  for (std::uint32_t i = 0; i < bits.bit_length; ++i)
    if (matcher(cells[i])) bits.set(i);
  return bits;
}

CellValue aggregate_bitset_rows(CriteriaAggregateKind kind, std::span<const CellValue> values, const RowBitset& rows) {
  using Kind = CriteriaAggregateKind;
  if (kind == Kind::Count) return CellValue::number(static_cast<double>(rows.count()));
  internal::SumAccumulator acc;
  std::optional<double> best;
  for_each_position(rows, [&](std::uint32_t i) {
    if (i >= values.size()) return false;  // positions only grow
    const CellValue& v = values[i];
    if (v.is_error()) {
      acc.add(v);
      return false;
    }
    if (!v.is_number()) return true;
    const double x = v.as_number();
    if (kind == Kind::Max) best = best ? std::max(*best, x) : x;
    else if (kind == Kind::Min) best = best ? std::min(*best, x) : x;
    else acc.add(v);
    return true;
  });
  if (acc.has_error) return CellValue::error(acc.error);
  switch (kind) {
    case Kind::Sum: return number_result(acc.sum());
    case Kind::Average:
      if (acc.count == 0) return CellValue::error(values::CellErrorKind::Div0, kCriteriaAverageNoNumbers);
      return number_result(acc.sum() / static_cast<double>(acc.count));
    default: return number_result(best.value_or(0));
  }
}

}  // namespace functions
