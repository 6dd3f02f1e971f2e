#include <gtest/gtest.h>

#include "mirror/cell_mirror.h"
#include "mirror_fixture.h"

namespace mirror_test {
namespace {

class MirrorReads : public ::testing::Test {
 protected:
  void SetUp() override { m.insert_sheet(kS1, "Sheet1", 10, 5); }
  CellMirror m;
};

TEST_F(MirrorReads, SpilledElementReadsByPositionButNotThroughTheRecord) {
  m.write_spill_array(kS1, 0, 0, CellValue::array({num(1), num(2), num(3), num(4)}, 2));
  // (1, 1) holds an empty record of its own inside the spill area.
  m.write_cell(kS1, cell(7), 1, 1, CellValue(), nullptr);
  m.write_spill_array(kS1, 0, 0, CellValue::array({num(1), num(2), num(3), num(4)}, 2));
  EXPECT_EQ(number_at(m, kS1, 1, 1), 4.0);
  EXPECT_EQ(number_at(m, kS1, 0, 1), 2.0);
  ASSERT_NE(m.value_in_sheet(kS1, cell(7)), nullptr);
  EXPECT_TRUE(m.value_in_sheet(kS1, cell(7))->is_null());
  EXPECT_TRUE(m.record_value(cell(7))->is_null());
  expect_consistent(m);
}

TEST_F(MirrorReads, FormulaWithNullResultHidesTheSlot) {
  m.write_spill_array(kS1, 2, 0, CellValue::array({num(1), num(9)}, 1));  // slot (3, 0) = 9
  m.write_cell(kS1, cell(1), 3, 0, num(5), some_formula());
  m.set_record_value(cell(1), CellValue());
  const CellValue* v = m.value_at(kS1, 3, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->is_null());
  EXPECT_TRUE(m.has_formula_at(kS1, 3, 0));
  EXPECT_FALSE(m.has_formula_at(kS1, 2, 0));
}

TEST_F(MirrorReads, DynamicArrayCellReadsTopLeftByPositionAndWholeByRecord) {
  m.write_cell(kS1, cell(1), 0, 0, CellValue(), some_formula());
  m.set_record_value(cell(1), CellValue::array({num(7), num(8)}, 2));
  EXPECT_EQ(number_at(m, kS1, 0, 0), 7.0);
  EXPECT_EQ(m.value_in_sheet(kS1, cell(1))->as_number(), 7.0);
  EXPECT_TRUE(m.record_value(cell(1))->is_array());
}

TEST_F(MirrorReads, ArrayWithoutAFullRowIsAbsentByPosition) {
  m.write_cell(kS1, cell(1), 0, 0, CellValue::array({}, 0), nullptr);
  EXPECT_EQ(m.value_at(kS1, 0, 0), nullptr);
  EXPECT_EQ(m.value_in_sheet(kS1, cell(1)), nullptr);
  // Two columns, one element: only reachable by reshaping after construction.
  CellValue odd = CellValue::array({num(1), num(2)}, 2);
  const_cast<values::CellArray&>(odd.as_array()).mutable_data().pop_back();
  m.write_cell(kS1, cell(2), 1, 0, odd, nullptr);
  EXPECT_EQ(m.value_at(kS1, 1, 0), nullptr);
}

TEST_F(MirrorReads, UnknownThingsAreAbsent) {
  EXPECT_EQ(m.value_at(kS2, 0, 0), nullptr);
  EXPECT_EQ(m.value_at(kS1, 0, 0), nullptr);
  EXPECT_FALSE(m.cell_id_at(kS1, 0, 0));
  EXPECT_FALSE(m.position_of(cell(1)));
  EXPECT_EQ(m.formula_of(cell(1)), nullptr);
  EXPECT_EQ(m.record_value(cell(1)), nullptr);
  EXPECT_FALSE(m.column_slice(kS1, 3));
  EXPECT_FALSE(m.row_count(kS2));
  EXPECT_TRUE(m.has_no_columns(kS1));
  EXPECT_TRUE(m.has_no_columns(kS2));
  EXPECT_EQ(m.column_version(kS1, 0), 0u);
}

TEST_F(MirrorReads, LocateInContextFallsBackToTheGivenSheet) {
  m.write_cell(kS1, cell(1), 4, 2, num(1), nullptr);
  auto loc = m.locate_in_context(cell(1), kS2);
  ASSERT_TRUE(loc);
  EXPECT_EQ(*loc, (CellMirror::Location{kS1, 4, 2}));
  EXPECT_FALSE(m.locate_in_context(cell(99), kS1));
}

TEST_F(MirrorReads, StampsGoStaleAfterAWrite) {
  std::vector<mirror::ColumnStamp> stamps{{kS1, 3, 0}};
  EXPECT_TRUE(m.stamps_current(stamps));
  EXPECT_TRUE(m.stamps_current({}));
  m.write_cell(kS1, cell(1), 0, 3, num(1), nullptr);
  EXPECT_FALSE(m.stamps_current(stamps));
  stamps[0].version = m.column_version(kS1, 3);
  EXPECT_TRUE(m.stamps_current(stamps));
}

TEST_F(MirrorReads, ColumnSliceReadsNullPastTheVectorUpToTheRowCount) {
  m.write_cell(kS1, cell(1), 2, 0, num(3), nullptr);
  m.write_cell(kS1, cell(2), 40, 1, num(4), nullptr);  // value_rows becomes 41
  auto a = m.column_slice(kS1, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->stored().size(), 3u);  // own extent, not the sheet's
  EXPECT_EQ(a->size(), 41u);
  EXPECT_EQ((*a)[2].as_number(), 3.0);
  EXPECT_TRUE((*a)[40].is_null());
  // Fast and cell-by-cell reads agree over the whole column.
  for (std::uint32_t r = 0; r < a->size(); ++r) {
    const CellValue* v = m.value_at(kS1, r, 0);
    EXPECT_EQ(v ? v->is_null() : true, (*a)[r].is_null()) << r;
  }
}

TEST_F(MirrorReads, TableNamesFoldOnlyAscii) {
  for (const char* name : {"Table1", "Über"}) {
    mirror::TableDef t;
    t.name = name;
    m.table_defs().push_back(t);
  }
  EXPECT_NE(m.find_table_def("TABLE1"), nullptr);
  EXPECT_NE(m.find_table_def("table1"), nullptr);
  EXPECT_NE(m.find_table_def("Über"), nullptr);
  EXPECT_EQ(m.find_table_def("über"), nullptr);
  EXPECT_EQ(m.find_table_def("Table"), nullptr);
}

TEST_F(MirrorReads, PivotRectanglesIncludeBothBounds) {
  m.pivot_registrations().push_back({"P", base::id_hex(kS1.v), 2, 1, 4, 3});
  EXPECT_NE(m.find_pivot_at(kS1, 4, 3), nullptr);
  EXPECT_NE(m.find_pivot_at(kS1, 2, 1), nullptr);
  EXPECT_EQ(m.find_pivot_at(kS1, 5, 3), nullptr);
  EXPECT_EQ(m.find_pivot_at(kS1, 4, 4), nullptr);
  EXPECT_EQ(m.find_pivot_at(kS2, 3, 2), nullptr);
}

}  // namespace
}  // namespace mirror_test
