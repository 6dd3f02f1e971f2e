#include "storage/viewport/payload.h"

#include <algorithm>
#include <limits>

#include "storage/viewport/byte_writer.h"
#include "storage/viewport/decorations.h"
#include "storage/viewport/palette.h"
#include "storage/viewport/text_pool.h"

namespace storage {
namespace {

constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
constexpr std::size_t kHeaderBytes = 36;
constexpr std::size_t kCellBytes = 32;

std::uint16_t low16(std::size_t n) { return static_cast<std::uint16_t>(n & 0xFFFF); }
std::uint16_t saturated16(std::size_t n) { return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF)); }
std::size_t capped(std::size_t n) { return std::min(n, kMaxViewportListEntries); }

std::uint32_t data_bar_bits(const ViewportDataBar& b) {
  return (b.gradient ? 1u : 0u) | (b.negative ? 2u : 0u) | (b.show_value ? 4u : 0u) | (b.show_axis ? 8u : 0u);
}

}  // namespace

void write_u64_items(std::vector<std::uint8_t>& out, std::span<const double> items) {
  for (double d : items) wire::put_f64(out, d);
}

std::vector<std::uint8_t> encode_viewport(const ViewportInput& input, ViewportMode mode, std::uint16_t palette_start) {
  const std::size_t n = input.cells.size();
  std::vector<std::uint8_t> records;
  records.reserve(n * kCellBytes);
  wire::TextPool pool;
  pool.reserve(n * 12);
  std::vector<std::pair<std::uint32_t, const ViewportDataBar*>> bars;
  std::vector<std::pair<std::uint32_t, const ViewportIcon*>> icons;
  for (std::size_t i = 0; i < n; ++i) {
    const ViewportInputCell& c = input.cells[i];
    const auto index = static_cast<std::uint32_t>(i);
    std::uint16_t flags = c.flags;
    if (c.data_bar || c.icon) {
      flags |= kFlagCfOverlay;
      if (c.data_bar && bars.size() < kMaxViewportListEntries) bars.emplace_back(index, &*c.data_bar);
      if (c.icon && icons.size() < kMaxViewportListEntries) icons.emplace_back(index, &*c.icon);
    }
    wire::TextRef display{kNoText, 0}, error{kNoText, 0};
    if (c.display_text) display = pool.intern(*c.display_text);
    if (c.error_text) error = pool.intern(*c.error_text);
    wire::put_f64(records, c.number);
    wire::put_u32(records, display.offset);
    wire::put_u32(records, error.offset);
    wire::put_u16(records, flags);
    wire::put_u16(records, c.palette_index);
    wire::put_u16(records, display.length);
    wire::put_u16(records, error.length);
    wire::put(records, std::uint64_t{0});
  }
  const std::vector<std::uint8_t> palette = encode_palette_entries(input.palette_additions, palette_start);
  const std::size_t merges = capped(input.merges.size());
  const std::size_t size = kHeaderBytes + records.size() + pool.bytes().size() + 16 * merges +
                           12 * (input.rows.size() + input.cols.size()) + palette.size() + 24 * bars.size() +
                           8 * (icons.size() + input.row_offsets.size() + input.col_offsets.size());

  std::vector<std::uint8_t> out;
  out.reserve(size);
  wire::put_u32(out, input.start_row);
  wire::put_u32(out, input.start_col);
  wire::put_u32(out, static_cast<std::uint32_t>(n));
  wire::put_u32(out, static_cast<std::uint32_t>(palette.size()));
  wire::put_u32(out, static_cast<std::uint32_t>(pool.bytes().size()));
  wire::put_u16(out, saturated16(input.row_count));
  wire::put_u16(out, saturated16(input.col_count));
  wire::put_u16(out, static_cast<std::uint16_t>(merges));
  wire::put_u16(out, low16(input.rows.size()));
  wire::put_u16(out, low16(input.cols.size()));
  wire::put_u8(out, static_cast<std::uint8_t>(0x20 | static_cast<std::uint8_t>(mode)));
  wire::put_u8(out, 0);
  wire::put_u16(out, static_cast<std::uint16_t>(bars.size()));
  wire::put_u16(out, static_cast<std::uint16_t>(icons.size()));
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), pool.bytes().begin(), pool.bytes().end());
  for (std::size_t i = 0; i < merges; ++i) {
    const ViewportMerge& m = input.merges[i];
    for (std::uint32_t v : {m.start_row, m.start_col, m.end_row, m.end_col}) wire::put_u32(out, v);
  }
  for (const auto* axis : {&input.rows, &input.cols})
    for (const ViewportAxisEntry& e : *axis) {
      wire::put_u32(out, e.index);
      wire::put_f32(out, e.size);
      wire::put_u32(out, e.hidden ? 1 : 0);
    }
  out.insert(out.end(), palette.begin(), palette.end());
  for (const auto& [index, b] : bars) {
    wire::put_u32(out, index);
    wire::put_f32(out, b->fill_percent);
    wire::put_u32(out, b->color);
    wire::put_u32(out, data_bar_bits(*b));
    wire::put_f32(out, b->axis_position);
    wire::put_u32(out, b->negative_color);
  }
  for (const auto& [index, icon] : icons) {
    wire::put_u32(out, index);
    wire::put_u8(out, icon->icon_set);
    wire::put_u8(out, icon->icon_index);
    wire::put_u8(out, icon->hide_value ? 1 : 0);
    wire::put_u8(out, 0);
  }
  write_u64_items(out, input.row_offsets);
  write_u64_items(out, input.col_offsets);
  return out;
}

}  // namespace storage
