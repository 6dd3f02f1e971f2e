// The built-in fonts and text measurement: twenty faces of five families
// (Carlito, Caladea, Liberation Sans, Serif and Mono, each regular, bold,
// italic and bold italic), picked by family and style, and text measured in
// pixels at 96 pixels per inch by shaping it with HarfBuzz.
//
//   const storage::FontDb& db = storage::FontDb::builtin();
//   const storage::FontFace* face = db.face_for("Calibri", true, false);  // "carlito bold"
//   float w = storage::measure_text_width(*face, "Total", 11.0f * 4 / 3);
//   auto [bw, bh] = storage::measure_text(db, "Arial", false, false, "Total", 90, 11.0f);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

struct hb_font_t;

namespace storage {

// One face, read once. The vertical metrics are HarfBuzz's horizontal font
// extents (ascender, descender as a negative number, line gap), in font units.
struct FontFace {
  std::string key;
  hb_font_t* font = nullptr;  // null when the bytes do not read as a font
  unsigned units_per_em = 0;
  float ascender = 0, descender = 0, line_gap = 0;
};

class FontDb {
 public:
  // The process-wide database of the embedded faces; built on first use,
  // read-only afterwards and never destroyed.
  static const FontDb& builtin();

  // Face keys are lower case ("liberation sans bolditalic"); families are
  // lower-cased before lookup. A family's styled face when it has one, else
  // its regular face; an alias resolves to its family's face of the same
  // style (the requested style is kept). Anything else falls back to
  // Carlito in the requested style; none when even that is missing.
  const FontFace* face_for(std::string_view family, bool bold, bool italic) const;

  void add_face(FontFace face);
  void add_alias(std::string family, std::vector<std::string> face_keys);

 private:
  const FontFace* face_of(const std::string& key, bool bold, bool italic) const;

  std::vector<FontFace> faces_;
  boost::unordered_flat_map<std::string, std::size_t> face_keys_;
  boost::unordered_flat_map<std::string, std::vector<std::string>> aliases_;
};

// Width in pixels of the text shaped as one run at a pixel size: the summed
// advances scaled from font units; 0 for an empty text or an unreadable face.
float measure_text_width(const FontFace& face, std::string_view text, float px);
// px × (ascender − descender + line gap) / units per em; px × 1.2 without
// units per em.
float line_height(const FontFace& face, float px);

// The box around a text in a cell, paddings included (width + 10, height + 8):
// rotation 0 to 90 degrees counter-clockwise, 91 to 180 for −1 to −90 degrees,
// 255 for stacked vertical text. (0, 0) when no readable face is found.
std::pair<float, float> measure_text(const FontDb& db, std::string_view family, bool bold, bool italic,
                                     std::string_view text, std::uint16_t rotation, float size_pt);

}  // namespace storage
