// The twenty built-in font files, embedded at build time from the Debian font
// packages (fonts-crosextra-carlito, fonts-crosextra-caladea,
// fonts-liberation2). The files are not build dependencies: a changed font
// package needs a clean build.
#include "storage/font_data.h"

#define ZUV_EMBED_FONT(sym, path)                        \
  __asm__(".section .rodata\n"                           \
          ".balign 16\n"                                 \
          ".local " #sym "_begin\n"                      \
          #sym "_begin:\n"                               \
          ".incbin \"" path "\"\n"                       \
          ".local " #sym "_end\n"                        \
          #sym "_end:\n"                                 \
          ".previous\n");                                \
  extern "C" const unsigned char sym##_begin[];          \
  extern "C" const unsigned char sym##_end[];

#define CROS "/usr/share/fonts/truetype/crosextra/"
#define LIB2 "/usr/share/fonts/truetype/liberation2/"

ZUV_EMBED_FONT(zuv_font_0, CROS "Carlito-Regular.ttf")
ZUV_EMBED_FONT(zuv_font_1, CROS "Carlito-Bold.ttf")
ZUV_EMBED_FONT(zuv_font_2, CROS "Carlito-Italic.ttf")
ZUV_EMBED_FONT(zuv_font_3, CROS "Carlito-BoldItalic.ttf")
ZUV_EMBED_FONT(zuv_font_4, CROS "Caladea-Regular.ttf")
ZUV_EMBED_FONT(zuv_font_5, CROS "Caladea-Bold.ttf")
ZUV_EMBED_FONT(zuv_font_6, CROS "Caladea-Italic.ttf")
ZUV_EMBED_FONT(zuv_font_7, CROS "Caladea-BoldItalic.ttf")
ZUV_EMBED_FONT(zuv_font_8, LIB2 "LiberationSans-Regular.ttf")
ZUV_EMBED_FONT(zuv_font_9, LIB2 "LiberationSans-Bold.ttf")
ZUV_EMBED_FONT(zuv_font_10, LIB2 "LiberationSans-Italic.ttf")
ZUV_EMBED_FONT(zuv_font_11, LIB2 "LiberationSans-BoldItalic.ttf")
ZUV_EMBED_FONT(zuv_font_12, LIB2 "LiberationSerif-Regular.ttf")
ZUV_EMBED_FONT(zuv_font_13, LIB2 "LiberationSerif-Bold.ttf")
ZUV_EMBED_FONT(zuv_font_14, LIB2 "LiberationSerif-Italic.ttf")
ZUV_EMBED_FONT(zuv_font_15, LIB2 "LiberationSerif-BoldItalic.ttf")
ZUV_EMBED_FONT(zuv_font_16, LIB2 "LiberationMono-Regular.ttf")
ZUV_EMBED_FONT(zuv_font_17, LIB2 "LiberationMono-Bold.ttf")
ZUV_EMBED_FONT(zuv_font_18, LIB2 "LiberationMono-Italic.ttf")
ZUV_EMBED_FONT(zuv_font_19, LIB2 "LiberationMono-BoldItalic.ttf")

namespace storage {

#define ZUV_FONT_SPAN(n) std::span<const unsigned char>(zuv_font_##n##_begin, zuv_font_##n##_end)

std::span<const EmbeddedFont> embedded_fonts() {
  static const EmbeddedFont fonts[] = {
      {"carlito", ZUV_FONT_SPAN(0)},           {"carlito bold", ZUV_FONT_SPAN(1)},
      {"carlito italic", ZUV_FONT_SPAN(2)},    {"carlito bolditalic", ZUV_FONT_SPAN(3)},
      {"caladea", ZUV_FONT_SPAN(4)},           {"caladea bold", ZUV_FONT_SPAN(5)},
      {"caladea italic", ZUV_FONT_SPAN(6)},    {"caladea bolditalic", ZUV_FONT_SPAN(7)},
      {"liberation sans", ZUV_FONT_SPAN(8)},   {"liberation sans bold", ZUV_FONT_SPAN(9)},
      {"liberation sans italic", ZUV_FONT_SPAN(10)}, {"liberation sans bolditalic", ZUV_FONT_SPAN(11)},
      {"liberation serif", ZUV_FONT_SPAN(12)}, {"liberation serif bold", ZUV_FONT_SPAN(13)},
      {"liberation serif italic", ZUV_FONT_SPAN(14)}, {"liberation serif bolditalic", ZUV_FONT_SPAN(15)},
      {"liberation mono", ZUV_FONT_SPAN(16)},  {"liberation mono bold", ZUV_FONT_SPAN(17)},
      {"liberation mono italic", ZUV_FONT_SPAN(18)}, {"liberation mono bolditalic", ZUV_FONT_SPAN(19)},
  };
  return fonts;
}

}  // namespace storage
