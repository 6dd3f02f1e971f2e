#include <gtest/gtest.h>

#include "base/col_letters.h"
#include "base/fault.h"
#include "mirror/cell_mirror.h"
#include "mirror_fixture.h"

namespace mirror_test {
namespace {

class MirrorWrites : public ::testing::Test {
 protected:
  void SetUp() override { m.insert_sheet(kS1, "Sheet1", 10, 3); }
  const mirror::SheetMirror& s1() { return *m.sheet(kS1); }
  CellMirror m;
};

TEST_F(MirrorWrites, WriteToUnknownSheetOnlyTouchesTheColumn) {
  m.write_cell(kS2, cell(1), 0, 4, num(1), some_formula());
  EXPECT_EQ(m.column_version(kS2, 4), 1u);
  EXPECT_FALSE(m.position_of(cell(1)));
  EXPECT_TRUE(m.cell_index().empty());
}

TEST_F(MirrorWrites, ColumnVectorIsSizedByItsOwnExtent) {
  m.write_cell(kS1, cell(1), 1000, 0, num(1), nullptr);
  const auto* col = s1().column(0);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->values.size(), 1001u);
  EXPECT_TRUE(col->values[999].is_null());
  EXPECT_EQ(s1().value_rows, 1001u);
  // A shallow column stays shallow although the sheet is now deep.
  m.write_cell(kS1, cell(2), 0, 1, num(2), nullptr);
  EXPECT_EQ(s1().column(1)->values.size(), 1u);
  EXPECT_EQ(m.column_slice(kS1, 1)->size(), 1001u);
  expect_consistent(m);
}

TEST_F(MirrorWrites, ExtentsRiseByWriterKind) {
  m.write_cell(kS1, cell(1), 20, 6, num(1), nullptr);
  EXPECT_EQ(s1().cell_rows, 21u);
  EXPECT_EQ(s1().cell_cols, 7u);
  m.set_value(cell(1), num(2));
  EXPECT_EQ(s1().cell_rows, 21u);
  // set_value never raises the cell extent.
  m.remove_cell(cell(1));
  EXPECT_EQ(s1().cell_rows, 21u);
  EXPECT_EQ(s1().value_rows, 21u);
}

TEST_F(MirrorWrites, SetValueWithoutPositionChangesOnlyTheRecord) {
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  m.write_cell(kS1, cell(2), 0, 0, num(2), nullptr);  // displaces cell 1
  const auto v0 = m.column_version(kS1, 0);
  m.set_value(cell(1), num(3));
  EXPECT_EQ(m.record_value(cell(1))->as_number(), 3.0);
  EXPECT_EQ(number_at(m, kS1, 0, 0), 2.0);
  EXPECT_EQ(m.column_version(kS1, 0), v0);
  // Unknown cells: nothing at all.
  m.set_value(cell(9), num(1));
  m.set_formula(cell(9), some_formula());
  EXPECT_EQ(m.record_of(cell(9)), nullptr);
  expect_consistent(m);
}

// Rewriting an occupied position must take the position from the displaced
// cell, or removing that cell later would unplace the new one.
TEST_F(MirrorWrites, PositionReuseSurvivesRemovalOfTheDisplacedCell) {
  m.write_cell(kS1, cell(1), 2, 1, num(1), nullptr);
  m.write_cell(kS1, cell(2), 2, 1, num(2), nullptr);
  EXPECT_FALSE(m.position_of(cell(1)));
  EXPECT_EQ(m.cell_id_at(kS1, 2, 1), cell(2));
  m.remove_cell(cell(1));
  EXPECT_EQ(m.cell_id_at(kS1, 2, 1), cell(2));
  EXPECT_EQ(number_at(m, kS1, 2, 1), 2.0);
  EXPECT_EQ(m.position_of(cell(2)), (base::GridPos{2, 1}));
  expect_consistent(m);
}

TEST_F(MirrorWrites, MovingACellGivesUpItsOldPositionAndSlot) {
  m.write_cell(kS1, cell(1), 0, 0, num(5), nullptr);
  m.write_cell(kS1, cell(1), 3, 2, num(5), nullptr);
  EXPECT_FALSE(m.cell_id_at(kS1, 0, 0));
  EXPECT_EQ(m.value_at(kS1, 0, 0), nullptr);
  EXPECT_EQ(number_at(m, kS1, 3, 2), 5.0);
  // A cell moved to another sheet leaves the first one entirely.
  m.insert_sheet(kS2, "Sheet2", 10, 3);
  m.write_cell(kS2, cell(1), 1, 1, num(6), nullptr);
  EXPECT_EQ(m.value_at(kS1, 3, 2), nullptr);
  EXPECT_FALSE(s1().records.contains(cell(1)));
  EXPECT_EQ(m.sheet_of(cell(1)), kS2);
  expect_consistent(m);
}

TEST_F(MirrorWrites, RemoveCellClearsEverythingButTheExtents) {
  m.write_cell(kS1, cell(1), 4, 2, num(1), some_formula());
  const auto v = m.column_version(kS1, 2);
  m.remove_cell(cell(1));
  EXPECT_EQ(m.value_at(kS1, 4, 2), nullptr);
  EXPECT_FALSE(m.sheet_of(cell(1)));
  EXPECT_EQ(m.column_version(kS1, 2), v + 1);
  EXPECT_EQ(s1().cell_rows, 5u);
  expect_consistent(m);
}

TEST_F(MirrorWrites, ClearRectKeepsTheAnchorAndTouchesEveryColumn) {
  // A 3 by 2 spill at (0, 0) of which only column 0 has a vector.
  m.write_cell(kS1, cell(1), 0, 0, num(1), some_formula());
  m.write_cell(kS1, cell(2), 1, 0, num(2), nullptr);
  m.write_cell(kS1, cell(3), 2, 0, num(3), nullptr);
  const auto v0 = m.column_version(kS1, 0);
  const auto v1 = m.column_version(kS1, 1);
  m.clear_rect(kS1, 0, 0, 3, 2);
  EXPECT_EQ(s1().column(0)->values[0].as_number(), 1.0);
  EXPECT_TRUE(s1().column(0)->values[1].is_null());
  EXPECT_TRUE(s1().column(0)->values[2].is_null());
  EXPECT_EQ(m.column_version(kS1, 0), v0 + 1);
  EXPECT_EQ(m.column_version(kS1, 1), v1 + 1);
  EXPECT_EQ(s1().column(1), nullptr);
}

TEST_F(MirrorWrites, ClearBlockClearsTheAnchorAndTouchesOnlyColumnsWithVectors) {
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  const auto v0 = m.column_version(kS1, 0);
  m.clear_block(kS1, 0, 0, 3, 2);
  EXPECT_TRUE(s1().column(0)->values[0].is_null());
  EXPECT_EQ(m.column_version(kS1, 0), v0 + 1);
  EXPECT_EQ(m.column_version(kS1, 1), 0u);
  // Huge counts stay inside what exists.
  m.clear_block(kS1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  m.clear_rect(kS1, 5, 5, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(m.column_version(kS1, base::kMaxCols - 1), 1u);
}

TEST_F(MirrorWrites, SpillArrayWritesAllButTheAnchor) {
  m.write_spill_array(kS1, 1, 1, CellValue::array({num(1), num(2), num(3), num(4), num(5), num(6)}, 2));
  EXPECT_EQ(m.value_at(kS1, 1, 1), nullptr);
  EXPECT_EQ(number_at(m, kS1, 1, 2), 2.0);
  EXPECT_EQ(number_at(m, kS1, 3, 1), 5.0);
  EXPECT_EQ(number_at(m, kS1, 3, 2), 6.0);
  EXPECT_EQ(s1().value_rows, 10u);
  EXPECT_EQ(s1().cell_cols, 3u);
  EXPECT_EQ(m.column_version(kS1, 1), 1u);
  EXPECT_EQ(m.column_version(kS1, 2), 1u);
}

TEST_F(MirrorWrites, OneByOneSpillRaisesExtentsAndTouchesTheAnchorColumn) {
  m.write_spill_array(kS1, 30, 8, CellValue::array({num(1)}, 1));
  EXPECT_EQ(m.value_at(kS1, 30, 8), nullptr);
  EXPECT_EQ(s1().value_rows, 31u);
  EXPECT_EQ(s1().value_cols, 9u);
  EXPECT_EQ(m.column_version(kS1, 8), 1u);
}

TEST_F(MirrorWrites, NonArraySpillAndSpillPastTheGridAreSafe) {
  m.write_spill_array(kS1, 0, 0, num(1));
  EXPECT_EQ(m.column_version(kS1, 0), 0u);
  EXPECT_TRUE(m.has_no_columns(kS1));
  m.write_spill_array(kS1, base::kMaxRows - 1, base::kMaxCols - 1,
                      CellValue::array({num(1), num(2), num(3), num(4)}, 2));
  EXPECT_EQ(s1().value_rows, base::kMaxRows);
  EXPECT_EQ(s1().value_cols, base::kMaxCols);
  expect_consistent(m);
}

TEST_F(MirrorWrites, PositionOutsideTheGridIsAFault) {
  EXPECT_THROW(m.write_cell(kS1, cell(1), base::kMaxRows, 0, num(1), nullptr), base::Fault);
  EXPECT_THROW(m.write_cell(kS1, cell(1), 0, base::kMaxCols, num(1), nullptr), base::Fault);
}

TEST_F(MirrorWrites, InsertCellRecordAndRecordOnlyUpdates) {
  m.insert_cell_record(kS1, cell(1), 2, 2, mirror::CellRecord{some_formula(), num(4)});
  EXPECT_EQ(number_at(m, kS1, 2, 2), 4.0);
  EXPECT_NE(m.formula_of(cell(1)), nullptr);
  const auto v = m.column_version(kS1, 2);
  m.set_record_value(cell(1), num(5));
  EXPECT_EQ(m.column_version(kS1, 2), v);
  EXPECT_EQ(s1().column(2)->values[2].as_number(), 4.0);
  EXPECT_EQ(number_at(m, kS1, 2, 2), 5.0);
  m.set_formula(cell(1), nullptr);
  EXPECT_FALSE(m.has_formula_at(kS1, 2, 2));
  m.set_value(cell(1), num(6));
  EXPECT_EQ(s1().column(2)->values[2].as_number(), 6.0);
  EXPECT_EQ(m.column_version(kS1, 2), v + 1);
}

TEST_F(MirrorWrites, TouchingDropsColumnCaches) {
  m.column_cache_a().insert({kS1, 0}, std::make_shared<int>(1));
  m.column_cache_b().insert({kS1, 0}, std::make_shared<int>(2));
  m.column_cache_a().insert({kS1, 1}, std::make_shared<int>(3));
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  EXPECT_EQ(m.column_cache_a().find({kS1, 0}), nullptr);
  EXPECT_EQ(m.column_cache_b().find({kS1, 0}), nullptr);
  EXPECT_NE(m.column_cache_a().find({kS1, 1}), nullptr);
}

// Random edits of every kind keep positions and identities inverse, and the
// position read's shortcut agrees with the general read at every slot.
TEST_F(MirrorWrites, RandomEditsStayConsistent) {
  std::uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  m.insert_sheet(kS2, "Sheet2", 4, 4);
  const CellValue arr = CellValue::array({num(1), num(2), num(3), num(4)}, 2);
  for (int i = 0; i < 6000; ++i) {
    const CellId c = cell(next() % 40);
    const SheetId s = next() % 4 == 0 ? kS2 : kS1;
    const auto r = static_cast<std::uint32_t>(next() % 6);
    const auto col = static_cast<std::uint32_t>(next() % 4);
    const CellValue v = next() % 5 == 0 ? CellValue() : num(i);
    switch (next() % 10) {
      case 0:
        m.remove_cell(c);
        break;
      case 1:
        m.set_value(c, next() % 4 == 0 ? arr : v);
        break;
      case 2:
        m.set_record_value(c, v);
        break;
      case 3:
        m.set_formula(c, next() % 2 ? some_formula() : nullptr);
        break;
      case 4:
        m.clear_rect(s, r, col, 2, 2);
        break;
      case 5:
        m.clear_block(s, r, col, 2, 2);
        break;
      case 6:
        m.write_spill_array(s, r, col, arr);
        break;
      case 7:
        m.write_cell(s, c, r, col, v, some_formula());
        break;
      default:
        m.write_cell(s, c, r, col, v, nullptr);
        break;
    }
    if (i % 500 == 0) expect_consistent(m);
  }
  expect_consistent(m);
  for (const auto& [id, sm] : m.sheets())
    for (const auto& [c, pos] : sm->ids) EXPECT_EQ(m.cell_id_at(id, pos.row, pos.col), c);
}

}  // namespace
}  // namespace mirror_test
