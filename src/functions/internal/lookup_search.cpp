#include "functions/internal/lookup_search.h"

#include <vector>

#include <fmt/format.h>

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

std::optional<std::size_t> binary_search_exact(std::span<const values::CellValue> list, const values::CellValue& v,
                                               bool ascending) {
  std::size_t lo = 0, hi = list.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::weak_ordering o = values::lookup_order_compare(list[mid], v);
    if (ascending ? o < 0 : o > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < list.size() && values::lookup_order_compare(list[lo], v) == 0) return lo;
  return std::nullopt;
}

values::CellValue xlookup_return_value(const values::CellValue& v, std::size_t p) {
  using values::CellErrorKind;
  using values::CellValue;
  if (!v.is_array()) {
    if (p == 0) return v;
    return CellValue::error(CellErrorKind::Ref, fmt::format("return value index ({}) out of range for scalar value", p));
  }
  const values::CellArray& a = v.as_array();
  if (a.rows() == 1 && a.cols() > 0) {
    if (p >= a.cols())
      return CellValue::error(CellErrorKind::Ref,
                              fmt::format("return array column index ({}) out of range ({})", p, a.cols()));
    return a.at(0, static_cast<std::uint32_t>(p));
  }
  const std::size_t rows = a.cols() == 0 ? 0 : a.rows();
  if (p >= rows)
    return CellValue::error(CellErrorKind::Ref, fmt::format("return array row index ({}) out of range ({})", p, rows));
  if (a.cols() == 1) return a.at(static_cast<std::uint32_t>(p), 0);
  const auto row = a.row(static_cast<std::uint32_t>(p));
  return CellValue::array(std::vector<CellValue>(row.begin(), row.end()), a.cols());
}

}  // namespace functions::internal
