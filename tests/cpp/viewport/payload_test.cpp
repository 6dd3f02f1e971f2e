// The payload bytes of a small hand-built input, the strip a delta request
// sends, and the rectangles a request refuses.
#include <gtest/gtest.h>

#include <string>

#include "storage/viewport/binary.h"
#include "storage/viewport/payload.h"

namespace {

using storage::ViewportRect;

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) out += kDigits[b >> 4], out += kDigits[b & 15];
  return out;
}

TEST(ViewportPayload, EverySectionInItsPlace) {
  storage::ViewportInput in;
  in.start_row = 5, in.start_col = 7, in.row_count = 1, in.col_count = 2;
  storage::ViewportInputCell a;
  a.display_text = "ab", a.number = 1.5, a.row = 5, a.col = 7, a.flags = 1, a.palette_index = 0;
  a.data_bar = storage::ViewportDataBar{50.0f, 0x11223344, 0.25f, 0, false, true, true, false};
  storage::ViewportInputCell b;
  b.display_text = "ab", b.error_text = "#N/A", b.number = storage::viewport_nan(), b.row = 5, b.col = 8;
  b.flags = 4, b.palette_index = 1;
  b.icon = storage::ViewportIcon{true, 3, 2};
  in.cells = {a, b};
  model::CellFormat bold;
  bold.bold = true;
  in.palette_additions = {bold};
  in.merges = {{5, 7, 6, 8}};
  in.rows = {{5, 20.0f, false}};
  in.cols = {{7, 72.0f, false}, {8, 0.0f, true}};
  in.row_offsets = {100.0};
  in.col_offsets = {504.0, 576.0};
  const std::string expected =
      // header: starts, 2 records, palette 13 bytes, pool 6 bytes, 1 x 2, 1 merge, sizes 1 and 2, full, 1 bar, 1 icon
      "05000000" "07000000" "02000000" "0d000000" "06000000" "0100" "0200" "0100" "0100" "0200" "20" "00" "0100" "0100"
      // records: the overlay sets bit 10; both display texts point at one copy of "ab"
      "000000000000f83f" "00000000" "ffffffff" "0104" "0000" "0200" "0000" "0000000000000000"
      "000000000000f87f" "00000000" "02000000" "0404" "0100" "0200" "0400" "0000000000000000"
      "616223" "4e2f41"
      "05000000" "07000000" "06000000" "08000000"
      "05000000" "0000a041" "00000000"
      "07000000" "00009042" "00000000" "08000000" "00000000" "01000000"
      "0000" "0100" "00000000" "08000000" "01"
      // data bar: gradient and show value
      "00000000" "00004842" "44332211" "05000000" "0000803e" "00000000"
      "01000000" "03" "02" "01" "00"
      "0000000000005940" "0000000000807f40" "0000000000008240";
  EXPECT_EQ(hex(storage::encode_viewport(in, storage::ViewportMode::Full, 0)), expected);
  const auto delta = storage::encode_viewport(in, storage::ViewportMode::Delta, 0);
  EXPECT_EQ(delta[30], 0x21);
}

TEST(ViewportPayload, LongTextsAreCutOnACharacterBoundary) {
  storage::ViewportInput in;
  in.row_count = in.col_count = 1;
  storage::ViewportInputCell c;
  c.display_text = std::string(65'534, 'x') + "\xc3\xa9";  // é straddles the 65,535th byte
  in.cells = {c};
  const auto bytes = storage::encode_viewport(in, storage::ViewportMode::Full, 0);
  EXPECT_EQ(bytes[16] | bytes[17] << 8 | bytes[18] << 16, 65'534);  // pool length
  EXPECT_EQ(bytes[36 + 20] | bytes[36 + 21] << 8, 65'534);           // record's text length
}

TEST(ViewportDelta, TheStripEachScrollExposes) {
  const ViewportRect last{10, 5, 60, 25};
  struct Case {
    const char* what;
    ViewportRect next;
    std::optional<ViewportRect> strip;
  };
  const Case cases[] = {
      {"down", {20, 5, 70, 25}, ViewportRect{60, 5, 70, 25}},
      {"up", {0, 5, 50, 25}, ViewportRect{0, 5, 10, 25}},
      {"left", {10, 0, 60, 20}, ViewportRect{10, 0, 60, 5}},
      {"right", {10, 10, 60, 30}, ViewportRect{10, 25, 60, 30}},
      {"down with narrower columns", {20, 6, 70, 24}, ViewportRect{60, 6, 70, 24}},
      {"up and left", {0, 0, 50, 20}, ViewportRect{0, 0, 50, 20}},
      {"down and right", {20, 10, 70, 30}, ViewportRect{20, 10, 70, 30}},
      {"wider on both sides", {10, 0, 60, 30}, ViewportRect{10, 0, 60, 30}},
      {"taller on both sides", {0, 5, 70, 25}, ViewportRect{0, 5, 70, 25}},
      {"inside", {20, 6, 30, 10}, ViewportRect{20, 6, 30, 10}},
      {"the same", last, last},
      {"below, touching", {60, 5, 110, 25}, std::nullopt},
      {"far away", {200, 5, 250, 25}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(storage::delta_strip(c.next, last), c.strip) << c.what;
}

TEST(ViewportRequest, RectanglesPastTheCapsAreRefused) {
  struct Case {
    ViewportRect rect;
    const char* cap;  // none: accepted
  };
  const Case cases[] = {
      {{0, 0, 65'535, 30}, nullptr},
      {{0, 0, 65'536, 1}, "at most 65535 rows and 65535 columns"},
      {{0, 0, 0, 70'000}, "at most 65535 rows and 65535 columns"},
      {{0, 0, 2'000, 1'000}, nullptr},
      {{0, 0, 2'001, 1'000}, "at most 2000000 cells"},
      {{4'000'000'000u, 0, 5, 5}, nullptr},  // start after end: empty
  };
  for (const auto& c : cases) {
    auto ok = storage::check_viewport_rect(c.rect);
    if (!c.cap) {
      EXPECT_TRUE(ok.has_value()) << c.rect.end_row;
      continue;
    }
    ASSERT_FALSE(ok.has_value()) << c.rect.end_row;
    EXPECT_EQ(ok.error().kind, values::ComputeError::Kind::InvalidInput);
    EXPECT_NE(ok.error().text().find(c.cap), std::string::npos) << ok.error().text();
  }
}

}  // namespace
