#include "storage/viewport/patch.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/fault.h"
#include "base/id.h"
#include "storage/viewport/byte_writer.h"
#include "storage/viewport/input.h"
#include "storage/viewport/text_pool.h"

namespace storage {
namespace {

constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kRecordBytes = 40;
constexpr std::string_view kArrayText = "{...}";

// Whether a change set's sheet id text names the viewport's sheet; the
// engine writes 32 lowercase digits, other forms are read as ids.
class SheetMatch {
 public:
  explicit SheetMatch(std::string_view hex) : hex_(hex) {
    if (auto id = base::parse_uuid(hex)) id_ = *id;
  }
  bool operator()(std::string_view text) const {
    if (text == hex_) return true;
    if (text.size() == hex_.size() || !id_) return false;
    auto id = base::parse_uuid(text);
    return id && *id == *id_;
  }

 private:
  std::string_view hex_;
  std::optional<base::Id128> id_;
};

// Texts are appended as met, each its own copy; the records point into it.
class PatchPool {
 public:
  wire::TextRef add(std::string_view text) {
    const std::string_view kept = wire::utf8_prefix(text, std::numeric_limits<std::uint16_t>::max());
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max() - kept.size())
      base::fault("viewport patch: more than 4 GiB of text");
    const wire::TextRef ref{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint16_t>(kept.size())};
    bytes_.insert(bytes_.end(), kept.begin(), kept.end());
    return ref;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

void put_record(std::vector<std::uint8_t>& out, PatchPool& pool, std::uint32_t row, std::uint32_t col,
                const values::CellValue& value, std::optional<std::string_view> display, std::uint16_t flags,
                std::uint16_t format_index, const ColourOverrides* colours) {
  wire::TextRef shown{kNoText, 0}, error{kNoText, 0};
  if (display) shown = pool.add(*display);
  if (value.is_error()) error = pool.add(values::error_text(value.error_kind()));
  std::pair<std::uint32_t, std::uint32_t> colour{0, 0};
  if (colours)
    if (auto it = colours->find(base::GridPos{row, col}); it != colours->end()) colour = it->second;
  wire::put_u32(out, row);
  wire::put_u32(out, col);
  wire::put_f64(out, wire_number(value));
  wire::put_u32(out, shown.offset);
  wire::put_u32(out, error.offset);
  wire::put_u16(out, static_cast<std::uint16_t>(flags | static_cast<std::uint16_t>(wire_value_type(value))));
  wire::put_u16(out, format_index);
  wire::put_u16(out, shown.length);
  wire::put_u16(out, error.length);
  wire::put_u32(out, colour.first);
  wire::put_u32(out, colour.second);
}

// What a projected cell shows: nothing when empty, "{...}" for an array,
// else the value's own text.
std::optional<std::string> projected_text(const values::CellValue& v) {
  if (v.is_null()) return std::nullopt;
  if (v.is_array()) return std::string(kArrayText);
  return v.display_text();
}

}  // namespace

std::vector<std::uint8_t> encode_viewport_patch(const scheduler::RecalcResult& changes, std::string_view sheet_hex,
                                                const PatchWindow& window, const PaletteTrailer* trailer,
                                                const ColourOverrides* colours) {
  const SheetMatch same_sheet(sheet_hex);
  PatchPool pool;
  std::vector<std::uint8_t> records;
  std::uint32_t n = 0;
  for (const scheduler::ChangedCell& c : changes.changed_cells) {
    if (!window.contains(c.row, c.col) || !same_sheet(c.sheet_id)) continue;
    std::optional<std::string_view> shown;
    if (c.display_text) shown = *c.display_text;
    put_record(records, pool, c.row, c.col, c.value, shown, c.extra_flags, c.format_idx.value_or(0), colours);
    ++n;
  }
  std::vector<std::uint8_t> projected;
  std::uint32_t m = 0;
  for (const scheduler::ProjectionChange& p : changes.projection_changes) {
    if (!same_sheet(p.sheet_id)) continue;
    for (const scheduler::ProjectionCell& c : p.projection_cells) {
      if (!window.contains(c.row, c.col)) continue;
      const std::optional<std::string> shown = projected_text(c.value);
      std::optional<std::string_view> view;
      if (shown) view = *shown;
      put_record(projected, pool, c.row, c.col, c.value, view, kFlagProjected, 0, colours);
      ++m;
    }
  }
  const bool with_trailer = trailer && !trailer->entries.empty();
  std::uint8_t flags = 0;
  if (m != 0) flags |= kPatchHasProjected;
  if (!changes.errors.empty()) flags |= kPatchHadErrors;
  if (with_trailer) flags |= kPatchHasPalette;

  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + sheet_hex.size() + records.size() + pool.bytes().size() +
              (m != 0 ? 4 + projected.size() : 0) + (with_trailer ? 6 + trailer->entries.size() : 0));
  wire::put_u32(out, n);
  wire::put_u32(out, static_cast<std::uint32_t>(pool.bytes().size()));
  wire::put_u16(out, static_cast<std::uint16_t>(sheet_hex.size()));
  wire::put_u8(out, flags);
  wire::put_u8(out, 0);
  wire::put_u32(out, 0);
  wire::put_bytes(out, sheet_hex);
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), pool.bytes().begin(), pool.bytes().end());
  if (m != 0) {
    wire::put_u32(out, m);
    out.insert(out.end(), projected.begin(), projected.end());
  }
  if (with_trailer) {
    wire::put_u16(out, trailer->first_index);
    wire::put_u32(out, static_cast<std::uint32_t>(trailer->entries.size()));
    out.insert(out.end(), trailer->entries.begin(), trailer->entries.end());
  }
  return out;
}

std::vector<std::uint8_t> frame_viewport_patches(const KeyedPatches& patches) {
  // Registration refuses longer ids, so a longer key is never met; it would
  // corrupt the whole set, so it is left out rather than cut.
  std::vector<const KeyedPatches::value_type*> kept;
  kept.reserve(std::min(patches.size(), kMaxPatchSetEntries));
  std::size_t size = 2;
  for (const auto& p : patches) {
    if (p.first.size() > kMaxViewportKeyBytes) continue;
    if (kept.size() == kMaxPatchSetEntries) {
      std::fprintf(stderr, "viewport patches: more than %zu entries, the rest are not sent\n", kMaxPatchSetEntries);
      break;
    }
    kept.push_back(&p);
    size += 5 + p.first.size() + p.second.size();
  }
  std::vector<std::uint8_t> out;
  out.reserve(size);
  wire::put_u16(out, static_cast<std::uint16_t>(kept.size()));
  for (const auto* p : kept) {
    wire::put_u8(out, static_cast<std::uint8_t>(p->first.size()));
    wire::put_bytes(out, p->first);
    wire::put_u32(out, static_cast<std::uint32_t>(p->second.size()));
    out.insert(out.end(), p->second.begin(), p->second.end());
  }
  return out;
}

}  // namespace storage
