#include "formula/shift_refs.h"

#include <algorithm>

#include "base/col_letters.h"

namespace formula {
namespace {

struct Shifter {
  std::int64_t dr;
  std::int64_t dc;
  bool out = false;

  std::uint32_t move(std::uint32_t p, bool absolute, std::int64_t d, std::uint32_t bound) {
    if (absolute) return p;
    std::int64_t q = static_cast<std::int64_t>(p) + d;
    if (q >= 0 && q < static_cast<std::int64_t>(bound)) return static_cast<std::uint32_t>(q);
    out = true;
    return p;
  }
  std::uint32_t row(std::uint32_t p, bool absolute) { return move(p, absolute, dr, base::kMaxRows); }
  std::uint32_t col(std::uint32_t p, bool absolute) { return move(p, absolute, dc, base::kMaxCols); }
};

}  // namespace

std::vector<ShiftedRefPosition> shift_ref_positions(std::span<const IdentityRef> refs,
                                                    std::span<const RefPositionEntry> entries,
                                                    std::uint32_t origin_row, std::uint32_t origin_col,
                                                    std::uint32_t target_row, std::uint32_t target_col) {
  const std::size_t n = std::min(refs.size(), entries.size());
  std::vector<ShiftedRefPosition> out;
  out.reserve(n);
  const std::int64_t dr = static_cast<std::int64_t>(target_row) - origin_row;
  const std::int64_t dc = static_cast<std::int64_t>(target_col) - origin_col;
  for (std::size_t i = 0; i < n; ++i) {
    ShiftedRefPosition s;
    s.index = i;
    const auto& e = entries[i];
    const auto& p = e.positions;
    if (refs[i].index() != e.tag) {
      s.out_of_bounds = true;
      out.push_back(s);
      continue;
    }
    Shifter sh{dr, dc};
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, IdentityCellRef>) {
            s.row = sh.row(p[0], r.row_absolute);
            s.col = sh.col(p[1], r.col_absolute);
          } else if constexpr (std::is_same_v<R, IdentityRangeRef>) {
            s.row = sh.row(p[0], r.start_row_absolute);
            s.col = sh.col(p[1], r.start_col_absolute);
            s.end_row = sh.row(p[2], r.end_row_absolute);
            s.end_col = sh.col(p[3], r.end_col_absolute);
          } else if constexpr (std::is_same_v<R, IdentityFullRowRef>) {
            s.row = sh.row(p[0], r.absolute);
          } else if constexpr (std::is_same_v<R, IdentityRowRangeRef>) {
            s.row = sh.row(p[0], r.start_absolute);
            s.end_row = sh.row(p[1], r.end_absolute);
          } else if constexpr (std::is_same_v<R, IdentityFullColRef>) {
            s.col = sh.col(p[0], r.absolute);
          } else {
            s.col = sh.col(p[0], r.start_absolute);
            s.end_col = sh.col(p[1], r.end_absolute);
          }
        },
        refs[i]);
    s.out_of_bounds = sh.out;
    out.push_back(s);
  }
  return out;
}

}  // namespace formula
