// Viewport patches: the changed cells of one registered viewport as 40-byte
// records with their texts, the cells of spilled arrays, and the palette
// entries the sheet gained; and the set that frames one patch per viewport
// id for an edit's reply. Little-endian.
//
//   auto patch = storage::encode_viewport_patch(recalc, sheet_hex, {0, 0, 40, 20}, nullptr, nullptr);
//   auto set = storage::frame_viewport_patches({{"grid-1", std::move(patch)}});
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/hash.h"
#include "scheduler/recalc_result.h"

namespace storage {

// Both ends included.
struct PatchWindow {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  bool contains(std::uint32_t row, std::uint32_t col) const {
    return row != scheduler::kUnplaced && col != scheduler::kUnplaced && start_row <= row && row <= end_row &&
           start_col <= col && col <= end_col;
  }
};

// The palette entries a sheet gained during an operation, from `first_index` on.
struct PaletteTrailer {
  std::uint16_t first_index = 0;
  std::vector<std::uint8_t> entries;  // encode_palette_entries
};

// Conditional fill and font colours (0xRRGGBBAA, 0 for none) by position.
using ColourOverrides =
    boost::unordered_flat_map<base::GridPos, std::pair<std::uint32_t, std::uint32_t>, base::PositionHash>;

inline constexpr std::uint16_t kFlagProjected = 0x0100;
inline constexpr std::uint8_t kPatchHasProjected = 0x01;
inline constexpr std::uint8_t kPatchHadErrors = 0x02;
inline constexpr std::uint8_t kPatchHasPalette = 0x04;

// The patch of one viewport of the sheet whose 32 hexadecimal digits are
// `sheet_hex`: the changed and projected cells of that sheet inside `window`.
std::vector<std::uint8_t> encode_viewport_patch(const scheduler::RecalcResult& changes, std::string_view sheet_hex,
                                                const PatchWindow& window, const PaletteTrailer* trailer,
                                                const ColourOverrides* colours);

using KeyedPatches = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// A set holds at most 65,535 entries; further ones are dropped with a line on
// standard error. Keys are framed with a one-byte length.
inline constexpr std::size_t kMaxPatchSetEntries = 65'535;
inline constexpr std::size_t kMaxViewportKeyBytes = 255;
std::vector<std::uint8_t> frame_viewport_patches(const KeyedPatches& patches);

}  // namespace storage
