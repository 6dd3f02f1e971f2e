// The binary viewport payload: a 36-byte header, 32-byte cell records, the
// text pool, merged ranges, row and column sizes, the palette section, data
// bars, icons and the pixel offsets of rows and columns. Little-endian.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "storage/viewport/input.h"

namespace storage {

enum class ViewportMode : std::uint8_t { Full = 0, Delta = 1 };

// Counts written in 16 bits; longer lists stop there.
inline constexpr std::size_t kMaxViewportListEntries = 65'535;

std::vector<std::uint8_t> encode_viewport(const ViewportInput& input, ViewportMode mode, std::uint16_t palette_start);

// Appends 8-byte values (the offset arrays).
void write_u64_items(std::vector<std::uint8_t>& out, std::span<const double> items);

}  // namespace storage
