#include "storage/font_db.h"

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <numbers>

#include "base/unicode.h"
#include "storage/font_data.h"

namespace storage {
namespace {

constexpr std::string_view kStyleSuffix[2][2] = {{"", " italic"}, {" bold", " bolditalic"}};

FontFace read_face(std::string_view key, std::span<const unsigned char> bytes) {
  FontFace out;
  out.key = std::string(key);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return out;
  }
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  hb_ot_font_set_funcs(font);
  out.units_per_em = hb_face_get_upem(hb_font_get_face(font));
  // Scale = units per em, so extents and advances come in font units.
  hb_font_set_scale(font, static_cast<int>(out.units_per_em), static_cast<int>(out.units_per_em));
  hb_font_extents_t ext{};
  hb_font_get_h_extents(font, &ext);
  out.ascender = static_cast<float>(ext.ascender);
  out.descender = static_cast<float>(ext.descender);
  out.line_gap = static_cast<float>(ext.line_gap);
  hb_font_make_immutable(font);  // shared by every measurement, on any thread
  out.font = font;
  return out;
}

FontDb build_builtin() {
  FontDb db;
  for (const EmbeddedFont& f : embedded_fonts()) db.add_face(read_face(f.key, f.bytes));
  const std::pair<const char*, const char*> aliases[] = {
      {"calibri", "carlito"},          {"cambria", "caladea"},
      {"arial", "liberation sans"},    {"helvetica", "liberation sans"},
      {"times new roman", "liberation serif"}, {"times", "liberation serif"},
      {"courier new", "liberation mono"},      {"courier", "liberation mono"},
  };
  for (auto [family, key] : aliases) db.add_alias(family, {key});
  return db;
}

}  // namespace

const FontDb& FontDb::builtin() {
  static const FontDb* db = new FontDb(build_builtin());
  return *db;
}

void FontDb::add_face(FontFace face) {
  std::string key = face.key;
  faces_.push_back(std::move(face));
  face_keys_.insert_or_assign(std::move(key), faces_.size() - 1);
}

void FontDb::add_alias(std::string family, std::vector<std::string> face_keys) {
  aliases_.insert_or_assign(std::move(family), std::move(face_keys));
}

// The styled face of a family key, else its regular face.
const FontFace* FontDb::face_of(const std::string& key, bool bold, bool italic) const {
  if (auto it = face_keys_.find(key + std::string(kStyleSuffix[bold][italic])); it != face_keys_.end())
    return &faces_[it->second];
  if (auto it = face_keys_.find(key); it != face_keys_.end()) return &faces_[it->second];
  return nullptr;
}

const FontFace* FontDb::face_for(std::string_view family, bool bold, bool italic) const {
  const std::string base = base::to_lower(family);
  if (const FontFace* f = face_of(base, bold, italic)) return f;
  if (auto it = aliases_.find(base); it != aliases_.end())
    for (const std::string& key : it->second)
      if (const FontFace* f = face_of(key, bold, italic)) return f;
  return face_of("carlito", bold, italic);
}

float measure_text_width(const FontFace& face, std::string_view text, float px) {
  if (text.empty() || face.font == nullptr || face.units_per_em == 0) return 0;
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(face.font, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::int64_t advance = 0;
  for (unsigned i = 0; i < n; ++i) advance += pos[i].x_advance;
  hb_buffer_destroy(buf);
  return px * static_cast<float>(advance) / static_cast<float>(face.units_per_em);
}

float line_height(const FontFace& face, float px) {
  if (face.units_per_em == 0) return px * 1.2f;
  return px * (face.ascender - face.descender + face.line_gap) / static_cast<float>(face.units_per_em);
}

std::pair<float, float> measure_text(const FontDb& db, std::string_view family, bool bold, bool italic,
                                     std::string_view text, std::uint16_t rotation, float size_pt) {
  const FontFace* face = db.face_for(family, bold, italic);
  if (face == nullptr || face->font == nullptr) return {0.0f, 0.0f};
  const float px = size_pt * 4.0f / 3.0f;
  const float w = measure_text_width(*face, text, px);
  const float h = line_height(*face, px);
  if (rotation == 255) {
    const auto n = static_cast<float>(base::count_code_points(text));
    return {px + 8.0f, h * n + 8.0f};
  }
  const double degrees = rotation <= 90 ? rotation : -(static_cast<double>(rotation) - 90.0);
  const double theta = degrees * std::numbers::pi / 180.0;
  // Exact quarter turns: cos 90° is not 0 in floating point.
  const auto c = static_cast<float>(rotation == 90 || rotation == 180 ? 0.0 : std::fabs(std::cos(theta)));
  const auto s = static_cast<float>(rotation == 90 || rotation == 180 ? 1.0 : std::fabs(std::sin(theta)));
  return {c * w + s * h + 10.0f, s * w + c * h + 8.0f};
}

}  // namespace storage
