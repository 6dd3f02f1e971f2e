// A sheet's palette of distinct resolved cell formats: viewport payloads and
// patches carry a 16-bit index per cell, and the host receives each format
// once, in index order, through the palette section.
//
//   storage::SheetPalette p;
//   auto i = storage::build_palette(p, format);      // none when full
//   auto bytes = storage::encode_palette_entries(std::span(p.formats).subspan(base), base);
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/cell_format.h"

namespace storage {

// Indexes 0 to 65,534.
inline constexpr std::size_t kMaxPaletteEntries = 65'535;

struct SheetPalette {
  SheetPalette();
  // The index of a format is its place here; entries are never removed.
  std::vector<model::CellFormat> formats;
  // Format hash (seeded per palette) to the indexes listed under it.
  boost::unordered_flat_map<std::uint64_t, std::vector<std::uint16_t>> lookup;
  std::uint64_t seed;
};

// The index of an equal format, appending the format when it is new; none
// when the palette is full (callers use index 0).
std::optional<std::uint16_t> build_palette(SheetPalette& palette, const model::CellFormat& format);

// The palette section of a run of entries starting at `first_index`: an
// 8-byte header, the entries, then the string table.
std::vector<std::uint8_t> encode_palette_entries(std::span<const model::CellFormat> run, std::uint16_t first_index);

}  // namespace storage
