// New positions of a copied formula's identity references: relative parts
// move with the formula, absolute parts stay.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formula/identity.h"

namespace formula {

// Where one reference currently is. `tag` numbers the IdentityRef variants;
// `positions` holds, per variant: Cell (row, col); Range (start row, start col,
// end row, end col); FullRow (row); RowRange (start row, end row); FullCol
// (col); ColRange (start col, end col). All 0-based.
struct RefPositionEntry {
  std::uint8_t tag = 0;
  std::array<std::uint32_t, 4> positions{};
};

struct ShiftedRefPosition {
  std::uint64_t index = 0;
  std::uint32_t row = 0;  // new (start) row; 0 for columns
  std::uint32_t col = 0;  // new (start) column; 0 for rows
  std::optional<std::uint32_t> end_row;  // Range and RowRange
  std::optional<std::uint32_t> end_col;  // Range and ColRange
  // A relative part left the grid (it then keeps its old value), or the
  // reference and its entry disagree on the variant.
  bool out_of_bounds = false;
  friend bool operator==(const ShiftedRefPosition&, const ShiftedRefPosition&) = default;
};

// One output per reference that has an entry (the shorter list decides).
std::vector<ShiftedRefPosition> shift_ref_positions(std::span<const IdentityRef> refs,
                                                    std::span<const RefPositionEntry> entries,
                                                    std::uint32_t origin_row, std::uint32_t origin_col,
                                                    std::uint32_t target_row, std::uint32_t target_col);

}  // namespace formula
