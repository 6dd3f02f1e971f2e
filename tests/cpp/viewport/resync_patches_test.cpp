// The patch set after an undo joins the recalculated cells' patches and the
// patches of the cells whose format the undo changed, in that order.
#include <gtest/gtest.h>

#include <cstring>

#include "common/engine_fixture.h"
#include "document/format_layers.h"
#include "storage/cell_editing.h"
#include "storage/pending_changes.h"
#include "storage/resync.h"
#include "storage/viewport/registry.h"

namespace {

constexpr const char* kSnapshot = R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":10,"cols":5,"cells":[
  {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":2},
  {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=A1*3"}]}]})";

struct Entry {
  std::string key;
  std::uint32_t cells = 0;
  std::uint8_t flags = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> positions;
};

std::vector<Entry> entries_of(const std::vector<std::uint8_t>& b) {
  std::vector<Entry> out;
  std::uint16_t count;
  std::memcpy(&count, b.data(), 2);
  std::size_t at = 2;
  for (std::uint16_t i = 0; i < count; ++i) {
    Entry e;
    const std::uint8_t k = b[at];
    e.key.assign(b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at) + 1 + k);
    at += 1 + k;
    std::uint32_t len;
    std::memcpy(&len, &b[at], 4);
    at += 4;
    std::memcpy(&e.cells, &b[at], 4);
    e.flags = b[at + 10];
    for (std::uint32_t c = 0; c < e.cells; ++c) {
      std::uint32_t row, col;
      std::memcpy(&row, &b[at + 48 + 40 * c], 4);
      std::memcpy(&col, &b[at + 52 + 40 * c], 4);
      e.positions.emplace_back(row, col);
    }
    at += len;
    out.push_back(std::move(e));
  }
  EXPECT_EQ(at, b.size());
  return out;
}

TEST(ResyncPatches, AnUndoSendsValuesThenFormats) {
  auto engine = engine_test::from_snapshot(kSnapshot);
  const base::SheetId sheet{0, 1};
  ASSERT_TRUE(storage::register_viewport(*engine, "v", sheet, 0, 0, 9, 4).has_value());
  // One undo step: a value edit and a format written beside it.
  storage::UndoState& u = *engine->undo;
  u.undo_manager->reset();
  u.clock->group = true;
  ASSERT_TRUE(storage::set_cell(*engine, sheet, base::CellId{0, 0x11}, 0, 0, "5").has_value());
  model::CellFormat bold;
  bold.bold = true;
  document::merge_cell_format_into_properties(engine->storage, sheet, base::id_hex(base::CellId{0, 0x12}), bold);
  ASSERT_TRUE(storage::resync_from_document(*engine).has_value());  // the format reaches the engine
  u.clock->group = false;
  u.undo_manager->reset();

  ASSERT_TRUE(u.undo_manager->undo());
  auto reply = storage::resync_from_document(*engine);
  ASSERT_TRUE(reply.has_value());
  const auto entries = entries_of(reply->patches);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "v");
  EXPECT_EQ(entries[0].positions, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 1}}));
  EXPECT_EQ(entries[0].flags, 0);
  EXPECT_EQ(entries[1].key, "v");
  EXPECT_EQ(entries[1].positions, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
}

}  // namespace

namespace {

TEST(CellsPatch, PaletteGrowsOnceAndEveryViewportOfTheSheetGetsAPatch) {
  auto engine = engine_test::from_snapshot(kSnapshot);
  const base::SheetId sheet{0, 1}, other{0, 2};
  const storage::RenderedCell a1{base::CellId{0, 0x11}, 0, 0};
  // No viewport: the empty set, but the palette learns the format.
  EXPECT_EQ(storage::encode_cells_patch(*engine, sheet, std::span(&a1, 1)), (std::vector<std::uint8_t>{0, 0}));
  ASSERT_EQ(engine->palettes.at(sheet).formats.size(), 1u);
  ASSERT_TRUE(storage::register_viewport(*engine, "a", sheet, 0, 0, 9, 4).has_value());
  ASSERT_TRUE(storage::register_viewport(*engine, "b", sheet, 5, 0, 9, 4).has_value());
  ASSERT_TRUE(storage::register_viewport(*engine, "c", other, 0, 0, 9, 4).has_value());
  // An empty list still patches each viewport of the sheet, with no cells.
  auto none = entries_of(storage::encode_cells_patch(*engine, sheet, {}));
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].cells + none[1].cells, 0u);
  // A known format: no trailer; A1 lies in "a" only.
  for (const Entry& e : entries_of(storage::encode_cells_patch(*engine, sheet, std::span(&a1, 1)))) {
    EXPECT_EQ(e.flags, 0) << e.key;
    EXPECT_EQ(e.cells, e.key == "a" ? 1u : 0u);
  }
  // A new format: both patches carry the trailer from the old length.
  model::CellFormat bold;
  bold.bold = true;
  document::merge_cell_format_into_properties(engine->storage, sheet, base::id_hex(a1.cell), bold);
  for (const Entry& e : entries_of(storage::encode_cells_patch(*engine, sheet, std::span(&a1, 1))))
    EXPECT_EQ(e.flags, 0x04) << e.key;
  EXPECT_EQ(engine->palettes.at(sheet).formats.size(), 2u);
}

}  // namespace

namespace {

TEST(PendingChanges, EncodedOnceAndCompletedInPlace) {
  auto engine = engine_test::from_snapshot(kSnapshot);
  const base::SheetId sheet{0, 1};
  ASSERT_TRUE(storage::register_viewport(*engine, "v", sheet, 0, 0, 9, 4).has_value());
  scheduler::RecalcResult r;
  scheduler::ChangedCell c;
  c.cell_id = base::id_hex(base::CellId{0, 0x11});
  c.sheet_id = base::id_hex(sheet);
  c.row = 0, c.col = 0, c.value = values::CellValue::number(0.5);
  r.changed_cells.push_back(c);
  r.validation_annotations.push_back({});
  storage::set_pending_recalc(*engine, r);
  EXPECT_EQ(r.changed_cells[0].display_text, "0.5");
  EXPECT_EQ(r.validation_annotations.size(), 1u);  // no schema store: kept as they are
  EXPECT_EQ(entries_of(storage::encode_viewport_patches(*engine)).size(), 1u);
  EXPECT_EQ(storage::encode_viewport_patches(*engine), (std::vector<std::uint8_t>{0, 0}));
  // Sheet ids that are no ids are passed over.
  r.changed_cells[0].sheet_id = "not an id";
  storage::set_pending_recalc(*engine, r);
  EXPECT_EQ(storage::encode_viewport_patches(*engine), (std::vector<std::uint8_t>{0, 0}));
}

}  // namespace
