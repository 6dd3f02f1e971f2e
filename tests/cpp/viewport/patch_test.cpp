// The bytes of viewport patches and of the set that frames them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "storage/viewport/patch.h"
#include "values/cell_value.h"

namespace {

using scheduler::ChangedCell;
using scheduler::RecalcResult;
using storage::PatchWindow;
using values::CellValue;

const std::string kSheet = "0123456789abcdef0123456789abcdef";

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t n = std::string::npos) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = from; i < bytes.size() && i - from < n; ++i)
    out += kDigits[bytes[i] >> 4], out += kDigits[bytes[i] & 15];
  return out;
}

template <class T>
T read(const std::vector<std::uint8_t>& b, std::size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

ChangedCell changed(std::uint32_t row, std::uint32_t col, CellValue v, std::optional<std::string> shown = {}) {
  ChangedCell c;
  c.cell_id = "00000000000000000000000000000001";
  c.sheet_id = kSheet;
  c.row = row, c.col = col, c.value = std::move(v), c.display_text = std::move(shown);
  return c;
}

constexpr std::size_t kRecords = 16 + 32;  // header and sheet prefix

TEST(ViewportPatch, RecordsOfEachValueKind) {
  RecalcResult r;
  r.changed_cells.push_back(changed(2, 3, CellValue::boolean(true), "TRUE"));
  auto err = changed(2, 4, CellValue::error(values::CellErrorKind::Div0), "#DIV/0!");
  err.extra_flags = 0x0008;
  err.format_idx = 7;
  r.changed_cells.push_back(err);
  r.changed_cells.push_back(changed(2, 5, CellValue::number(1.5), "1.5"));
  r.changed_cells.push_back(changed(2, 6, CellValue{}));
  storage::ColourOverrides colours{{base::GridPos{2, 5}, {0xFF000080u, 0x00FF00FFu}}};
  const auto bytes = storage::encode_viewport_patch(r, kSheet, {0, 0, 10, 10}, nullptr, &colours);
  const std::string expected =
      "04000000" "15000000" "2000" "00" "00" "00000000" + hex({kSheet.begin(), kSheet.end()}) +
      // Boolean: type 3, number 1.0
      "02000000" "03000000" "000000000000f03f" "00000000" "ffffffff" "0300" "0000" "0400" "0000" "00000000" "00000000"
      // Error: type 4 with the formula bit, its display and error texts stored apart
      "02000000" "04000000" "000000000000f87f" "04000000" "0b000000" "0c00" "0700" "0700" "0700" "00000000" "00000000"
      // Number with both colours
      "02000000" "05000000" "000000000000f83f" "12000000" "ffffffff" "0100" "0000" "0300" "0000" "800000ff" "ff00ff00"
      // Empty without a display text
      "02000000" "06000000" "000000000000f87f" "ffffffff" "ffffffff" "0000" "0000" "0000" "0000" "00000000" "00000000"
      "54525545" "234449562f3021" "234449562f3021" "312e35";
  EXPECT_EQ(hex(bytes), expected);
}

TEST(ViewportPatch, ProjectedCellsFollowTheirOwnSection) {
  RecalcResult r;
  scheduler::ProjectionChange p;
  p.sheet_id = kSheet;
  p.projection_cells.push_back({"a", 1, 1, CellValue::number(2)});
  p.projection_cells.push_back({"b", 1, 2, CellValue::array({CellValue::number(1)}, 1)});
  p.projection_cells.push_back({"c", 1, 3, CellValue{}});
  p.projection_cells.push_back({"d", 9, 9, CellValue::number(3)});  // outside
  r.projection_changes.push_back(p);
  r.errors.push_back({"x", kSheet, "boom"});
  const auto bytes = storage::encode_viewport_patch(r, kSheet, {0, 0, 5, 5}, nullptr, nullptr);
  EXPECT_EQ(read<std::uint32_t>(bytes, 0), 0u);             // no changed cells
  EXPECT_EQ(bytes[10], 0x01 | 0x02);                        // projected section, errors
  EXPECT_EQ(hex(bytes, kRecords, 6), "32" "7b2e2e2e7d");   // pool: "2", "{...}"
  const std::size_t section = kRecords + 6;                 // after the 6-byte pool
  EXPECT_EQ(read<std::uint32_t>(bytes, section), 3u);
  const std::size_t array = section + 4 + 40;
  EXPECT_EQ(read<std::uint16_t>(bytes, array + 24), 0x0101);  // projected, a number
  EXPECT_TRUE(std::isnan(read<double>(bytes, array + 8)));
  EXPECT_EQ(read<std::uint16_t>(bytes, array + 28), 5);
  const std::size_t empty = array + 40;
  EXPECT_EQ(read<std::uint16_t>(bytes, empty + 24), 0x0100);
  EXPECT_EQ(read<std::uint32_t>(bytes, empty + 16), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.size(), section + 4 + 3 * 40);
}

TEST(ViewportPatch, WindowIncludesBothEndsAndOnlyItsSheet) {
  RecalcResult r;
  r.changed_cells.push_back(changed(40, 20, CellValue::number(1)));   // the corner: in
  r.changed_cells.push_back(changed(41, 20, CellValue::number(2)));   // below: out
  r.changed_cells.push_back(changed(10, 21, CellValue::number(3)));   // right: out
  r.changed_cells.push_back(changed(scheduler::kUnplaced, scheduler::kUnplaced, CellValue::number(4)));
  auto other = changed(5, 5, CellValue::number(5));
  other.sheet_id = "ffffffffffffffffffffffffffffffff";
  r.changed_cells.push_back(other);
  auto hyphenated = changed(6, 6, CellValue::number(6));
  hyphenated.sheet_id = "01234567-89ab-cdef-0123-456789abcdef";
  r.changed_cells.push_back(hyphenated);
  const auto bytes = storage::encode_viewport_patch(r, kSheet, {0, 0, 40, 20}, nullptr, nullptr);
  ASSERT_EQ(read<std::uint32_t>(bytes, 0), 2u);
  EXPECT_EQ(read<std::uint32_t>(bytes, kRecords), 40u);
  EXPECT_EQ(read<std::uint32_t>(bytes, kRecords + 40), 6u);
  // An inverted window takes nothing.
  EXPECT_EQ(read<std::uint32_t>(storage::encode_viewport_patch(r, kSheet, {50, 0, 10, 20}, nullptr, nullptr), 0), 0u);
}

TEST(ViewportPatch, LongTextsAreCutAndEqualTextsStoredTwice) {
  RecalcResult r;
  std::string text = std::string(65'534, 'x') + "\xc3\xa9" + std::string(4'464, 'y');  // 70,000 bytes
  r.changed_cells.push_back(changed(0, 0, CellValue::text(text), text));
  r.changed_cells.push_back(changed(0, 1, CellValue::text("same"), "same"));
  r.changed_cells.push_back(changed(0, 2, CellValue::text("same"), "same"));
  const auto bytes = storage::encode_viewport_patch(r, kSheet, {0, 0, 0, 2}, nullptr, nullptr);
  EXPECT_EQ(read<std::uint32_t>(bytes, 4), 65'534u + 8);
  EXPECT_EQ(read<std::uint16_t>(bytes, kRecords + 28), 65'534);
  EXPECT_EQ(read<std::uint32_t>(bytes, kRecords + 40 + 16), 65'534u);
  EXPECT_EQ(read<std::uint32_t>(bytes, kRecords + 80 + 16), 65'538u);
}

TEST(ViewportPatch, PaletteTrailerOnlyWithBytes) {
  RecalcResult r;
  const storage::PaletteTrailer empty{3, {}};
  EXPECT_EQ(storage::encode_viewport_patch(r, kSheet, {}, &empty, nullptr)[10], 0);
  const storage::PaletteTrailer some{3, {0xAA, 0xBB}};
  const auto bytes = storage::encode_viewport_patch(r, kSheet, {}, &some, nullptr);
  EXPECT_EQ(bytes[10], 0x04);
  EXPECT_EQ(hex(bytes, kRecords), "0300" "02000000" "aabb");
}

TEST(ViewportPatchSet, FramesEntriesInOrder) {
  EXPECT_EQ(hex(storage::frame_viewport_patches({})), "0000");
  const auto set = storage::frame_viewport_patches({{"ab", {1, 2, 3}}, {"", {}}});
  EXPECT_EQ(hex(set), "0200" "02" "6162" "03000000" "010203" "00" "00000000");
}

TEST(ViewportPatchSet, StopsAtTheCountItCanFrame) {
  storage::KeyedPatches many(70'000, {"v", {}});
  testing::internal::CaptureStderr();
  const auto set = storage::frame_viewport_patches(many);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("65535"), std::string::npos);
  EXPECT_EQ(read<std::uint16_t>(set, 0), 65'535);
  EXPECT_EQ(set.size(), 2 + 65'535u * 6);
}

}  // namespace
