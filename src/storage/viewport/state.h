// What the engine keeps between viewport requests: the palette of each sheet
// and the registered viewports (the binary requests keep one implicit entry
// per sheet, "__sheet_" and the sheet id's 32 hexadecimal digits).
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/id.h"
#include "storage/viewport/palette.h"

namespace storage {

struct RegisteredViewport {
  base::SheetId sheet_id;
  // The four numbers as the host gave them: patches read both ends as
  // included, binary payloads read the ends as excluded.
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  // How many palette entries of the sheet the host holds.
  std::uint16_t palette_count = 0;
};
using ViewportRegistry = boost::unordered_flat_map<std::string, RegisteredViewport>;
using PaletteMap = boost::unordered_flat_map<base::SheetId, SheetPalette, base::IdHash>;

inline constexpr std::string_view kSheetViewportPrefix = "__sheet_";
inline std::string sheet_viewport_id(base::SheetId sheet) {
  return std::string(kSheetViewportPrefix) + base::id_hex(sheet);
}

}  // namespace storage
