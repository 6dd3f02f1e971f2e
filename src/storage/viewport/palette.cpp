#include "storage/viewport/palette.h"

#include <bit>
#include <random>
#include <string_view>

#include "base/hash.h"
#include "storage/viewport/byte_writer.h"
#include "storage/viewport/text_pool.h"

namespace storage {
namespace {

using model::CellBorderSide;
using model::CellFormat;

// Every field goes in, the ones the wire entry leaves out too, so that
// formats which differ only there stay apart.
struct FormatHasher {
  base::FxHasher h;
  void word(std::uint64_t w) { h.add(w); }
  void text(std::string_view s) {
    word(s.size());
    word(std::hash<std::string_view>{}(s));
  }
  // 0.0 and -0.0 compare equal, so they hash alike.
  void number(double d) { word(d == 0.0 ? 0 : std::bit_cast<std::uint64_t>(d)); }
  template <class T>
  void opt(const std::optional<T>& v) {
    word(v.has_value());
    if (v) one(*v);
  }
  void one(const std::string& s) { text(s); }
  void one(bool b) { word(b); }
  void one(double d) { number(d); }
  void one(std::uint32_t u) { word(u); }
  void one(std::int32_t i) { word(static_cast<std::uint32_t>(i)); }
  void one(model::FontSizeThousandths s) { word(s.value); }
  void one(const CellBorderSide& s) {
    opt(s.style);
    opt(s.color);
    opt(s.color_tint);
  }
  void one(const model::CellBorders& b) {
    for (const auto* side : {&b.top, &b.right, &b.bottom, &b.left, &b.diagonal}) opt(*side);
    opt(b.diagonal_up);
    opt(b.diagonal_down);
    opt(b.vertical);
    opt(b.horizontal);
    opt(b.outline);
  }
  void one(const model::GradientFillFormat& g) {
    text(g.gradient_type);
    opt(g.degree);
    word(g.center.has_value());
    if (g.center) number(g.center->left), number(g.center->top);
    word(g.stops.size());
    for (const auto& s : g.stops) number(s.position), text(s.color);
  }
};

std::uint64_t hash_format(const CellFormat& f, std::uint64_t seed) {
  FormatHasher x;
  x.word(seed);
  x.opt(f.font_family), x.opt(f.font_size), x.opt(f.font_color), x.opt(f.font_color_tint), x.opt(f.bold);
  x.opt(f.italic), x.opt(f.underline_type), x.opt(f.strikethrough), x.opt(f.superscript), x.opt(f.subscript);
  x.opt(f.font_outline), x.opt(f.font_shadow), x.opt(f.font_theme), x.opt(f.font_charset), x.opt(f.font_family_type);
  x.opt(f.horizontal_align), x.opt(f.vertical_align), x.opt(f.wrap_text), x.opt(f.indent), x.opt(f.text_rotation);
  x.opt(f.shrink_to_fit), x.opt(f.reading_order), x.opt(f.auto_indent), x.opt(f.number_format);
  x.opt(f.background_color), x.opt(f.background_color_tint), x.opt(f.pattern_type), x.opt(f.pattern_foreground_color);
  x.opt(f.pattern_foreground_color_tint), x.opt(f.gradient_fill), x.opt(f.borders), x.opt(f.locked), x.opt(f.hidden);
  x.opt(f.quote_prefix);
  return x.h.state;
}

// One palette entry: a presence mask, then the present fields in bit order.
class EntryWriter {
 public:
  EntryWriter(std::vector<std::uint8_t>& out, wire::TextPool& pool) : out_(out), pool_(pool) {}

  void write(const CellFormat& f) {
    const std::size_t mask_at = out_.size();
    wire::put_u32(out_, 0);
    std::uint32_t mask = 0;
    int bit = 0;
    auto field = [&](const auto& v, auto&& encode) {
      if (v) {
        mask |= 1u << bit;
        encode(*v);
      }
      ++bit;
    };
    auto text = [&](const std::string& s) { ref(s); };
    auto flag = [&](bool b) { wire::put_u8(out_, b ? 1 : 0); };
    auto u32 = [&](std::uint32_t u) { wire::put_u32(out_, u); };
    field(f.font_family, text);
    field(f.font_size, [&](model::FontSizeThousandths s) { u32(s.value); });
    field(f.font_color, text);
    field(f.bold, flag);
    field(f.italic, flag);
    field(f.underline_type, text);
    field(f.strikethrough, flag);
    field(f.superscript, flag);
    field(f.subscript, flag);
    field(f.font_outline, flag);
    field(f.font_shadow, flag);
    field(f.font_theme, text);
    field(f.font_charset, u32);
    field(f.font_family_type, u32);
    field(f.horizontal_align, text);
    field(f.vertical_align, text);
    field(f.wrap_text, flag);
    field(f.indent, u32);
    field(f.text_rotation, [&](std::int32_t i) { wire::put(out_, i); });
    field(f.shrink_to_fit, flag);
    field(f.reading_order, text);
    field(f.number_format, text);
    field(f.background_color, text);
    field(f.pattern_type, text);
    field(f.pattern_foreground_color, text);
    field(f.gradient_fill, [&](const model::GradientFillFormat& g) { gradient(g); });
    field(f.borders, [&](const model::CellBorders& b) { borders(b); });
    field(f.locked, flag);
    field(f.hidden, flag);
    wire::patch(out_, mask_at, mask);
  }

 private:
  void ref(std::string_view s) {
    const wire::TextRef r = pool_.intern(s);
    wire::put_u32(out_, r.offset);
    wire::put_u16(out_, r.length);
  }
  void gradient(const model::GradientFillFormat& g) {
    ref(g.gradient_type);
    wire::put_u8(out_, static_cast<std::uint8_t>((g.degree ? 1 : 0) | (g.center ? 2 : 0)));
    if (g.degree) wire::put_f64(out_, *g.degree);
    if (g.center) wire::put_f64(out_, g.center->left), wire::put_f64(out_, g.center->top);
    // Stops past 65,535 cannot be counted; real gradients hold a handful.
    const std::size_t n = std::min<std::size_t>(g.stops.size(), 0xFFFF);
    wire::put_u16(out_, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) wire::put_f64(out_, g.stops[i].position), ref(g.stops[i].color);
  }
  void side(const CellBorderSide& s) {
    wire::put_u8(out_, static_cast<std::uint8_t>((s.style ? 1 : 0) | (s.color ? 2 : 0)));
    if (s.style) ref(*s.style);
    if (s.color) ref(*s.color);
  }
  void borders(const model::CellBorders& b) {
    const std::size_t mask_at = out_.size();
    wire::put_u16(out_, 0);
    std::uint16_t mask = 0;
    int bit = 0;
    auto part = [&](const auto& v, auto&& encode) {
      if (v) {
        mask |= static_cast<std::uint16_t>(1u << bit);
        encode(*v);
      }
      ++bit;
    };
    auto put_side = [&](const CellBorderSide& s) { side(s); };
    auto flag = [&](bool v) { wire::put_u8(out_, v ? 1 : 0); };
    part(b.top, put_side);
    part(b.right, put_side);
    part(b.bottom, put_side);
    part(b.left, put_side);
    part(b.diagonal, put_side);
    part(b.diagonal_up, flag);
    part(b.diagonal_down, flag);
    part(b.vertical, put_side);
    part(b.horizontal, put_side);
    part(b.outline, flag);
    wire::patch(out_, mask_at, mask);
  }

  std::vector<std::uint8_t>& out_;
  wire::TextPool& pool_;
};

}  // namespace

SheetPalette::SheetPalette() : seed(std::random_device{}() * 0x9E3779B97F4A7C15ULL ^ std::random_device{}()) {}

std::optional<std::uint16_t> build_palette(SheetPalette& palette, const CellFormat& format) {
  const std::uint64_t h = hash_format(format, palette.seed);
  auto it = palette.lookup.find(h);
  if (it != palette.lookup.end())
    for (std::uint16_t i : it->second)
      if (palette.formats[i] == format) return i;
  if (palette.formats.size() >= kMaxPaletteEntries) return std::nullopt;
  const auto index = static_cast<std::uint16_t>(palette.formats.size());
  palette.formats.push_back(format);
  palette.lookup[h].push_back(index);
  return index;
}

std::vector<std::uint8_t> encode_palette_entries(std::span<const CellFormat> run, std::uint16_t first_index) {
  std::vector<std::uint8_t> entries;
  entries.reserve(run.size() * 64);
  wire::TextPool pool;
  EntryWriter writer(entries, pool);
  // A run never holds more than the palette's 65,535 entries.
  const std::size_t n = std::min(run.size(), kMaxPaletteEntries);
  for (std::size_t i = 0; i < n; ++i) writer.write(run[i]);
  std::vector<std::uint8_t> out;
  out.reserve(8 + entries.size() + pool.bytes().size());
  wire::put_u16(out, first_index);
  wire::put_u16(out, static_cast<std::uint16_t>(n));
  wire::put_u32(out, static_cast<std::uint32_t>(pool.bytes().size()));
  out.insert(out.end(), entries.begin(), entries.end());
  out.insert(out.end(), pool.bytes().begin(), pool.bytes().end());
  return out;
}

}  // namespace storage
