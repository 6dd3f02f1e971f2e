#include "functions/internal/lookup_search.h"

#include <vector>

#include "values/compare.h"

namespace functions::internal {

std::optional<std::size_t> binary_search_approximate(std::span<const values::CellValue> list,
                                                     const values::CellValue& v, bool ascending, bool next_larger) {
  std::vector<std::size_t> candidates;
  candidates.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].is_error()) candidates.push_back(i);
  const std::size_t m = candidates.size();
  if (m == 0) return std::nullopt;
  auto probe = [&](std::size_t c) {
    const auto order = values::lookup_order_compare(list[candidates[c]], v);
    if (ascending && next_larger) return order < 0;
    if (!ascending && next_larger) return !(order < 0);
    if (ascending) return !(order > 0);
    return order > 0;
  };
  std::size_t base = 0, size = m;
  while (size > 1) {
    const std::size_t half = size / 2, mid = base + half;
    if (probe(mid)) base = mid;
    size -= half;
  }
  const std::size_t r = probe(base) ? base + 1 : base;
  if (ascending == next_larger) {
    if (r < m) return candidates[r];
    return std::nullopt;
  }
  if (r > 0) return candidates[r - 1];
  return std::nullopt;
}

}  // namespace functions::internal
