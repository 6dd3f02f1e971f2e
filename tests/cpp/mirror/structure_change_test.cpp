// The mirror under row and column insertions, deletions and remaps.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "mirror/cell_mirror.h"
#include "mirror_fixture.h"

namespace {

using namespace mirror_test;

// Cells 1..5 in column 0 at rows 2..6, valued by their row; cell 9 at (4, 3).
std::unique_ptr<CellMirror> column_fixture() {
  auto m = std::make_unique<CellMirror>();
  m->insert_sheet(kS1, "S", 20, 10);
  for (std::uint32_t r = 2; r <= 6; ++r) m->write_cell(kS1, cell(r - 1), r, 0, num(r), nullptr);
  m->write_cell(kS1, cell(9), 4, 3, num(43), nullptr);
  return m;
}

TEST(StructureChange, InsertRowsMovesCellsHiddenRowsAndExtents) {
  auto m = column_fixture();
  auto* sm = const_cast<mirror::SheetMirror*>(m->sheet(kS1));
  sm->hidden_rows = {5, 1};
  const std::uint32_t rows_before = sm->value_rows;
  m->apply_structure_change(kS1, model::InsertRows{5, 2, {}});
  EXPECT_EQ(m->position_of(cell(4)), (base::GridPos{7, 0}));  // was at row 5
  EXPECT_EQ(m->position_of(cell(3)), (base::GridPos{4, 0}));  // row 4 stays
  EXPECT_EQ(number_at(*m, kS1, 7, 0), 5.0);
  EXPECT_FALSE(m->value_at(kS1, 5, 0));
  EXPECT_TRUE(sm->hidden_rows.contains(7));
  EXPECT_TRUE(sm->hidden_rows.contains(1));
  EXPECT_FALSE(sm->hidden_rows.contains(5));
  EXPECT_EQ(sm->value_rows, rows_before + 2);
  expect_consistent(*m);
}

TEST(StructureChange, DeleteRowsRemovesListedCellsAndShifts) {
  auto m = column_fixture();
  auto* sm = const_cast<mirror::SheetMirror*>(m->sheet(kS1));
  sm->hidden_rows = {3, 4, 5};
  const std::uint32_t rows_before = sm->value_rows;
  // Rows 3 and 4 hold cells 2, 3 and 9.
  m->apply_structure_change(kS1, model::DeleteRows{3, 2, {cell(2), cell(3), cell(9)}});
  for (std::uint64_t gone : {2, 3, 9}) {
    EXPECT_FALSE(m->sheet_of(cell(gone)));
    EXPECT_FALSE(m->record_of(cell(gone)));
  }
  EXPECT_EQ(m->position_of(cell(4)), (base::GridPos{3, 0}));
  EXPECT_EQ(number_at(*m, kS1, 3, 0), 5.0);
  EXPECT_FALSE(m->value_at(kS1, 4, 3));
  EXPECT_EQ(sm->hidden_rows, (boost::unordered_flat_set<std::uint32_t>{3}));
  EXPECT_EQ(sm->value_rows, rows_before - 2);
  expect_consistent(*m);
}

TEST(StructureChange, DeletionPastTheExtentOnlyShrinksWhatItCovers) {
  CellMirror m;
  m.insert_sheet(kS1, "S", 0, 0);
  for (std::uint32_t r = 0; r < 4; ++r) m.write_cell(kS1, cell(r + 1), r, 0, num(r), nullptr);
  ASSERT_EQ(m.sheet(kS1)->value_rows, 4u);
  m.apply_structure_change(kS1, model::DeleteRows{6, 10, {}});
  EXPECT_EQ(m.sheet(kS1)->value_rows, 4u);  // the band lay wholly below the cells
  m.apply_structure_change(kS1, model::DeleteRows{0, 10, {cell(1), cell(2), cell(3), cell(4)}});
  EXPECT_EQ(m.sheet(kS1)->value_rows, 0u);
  expect_consistent(m);
}

TEST(StructureChange, InsertColsAndDeleteCols) {
  auto m = column_fixture();
  m->apply_structure_change(kS1, model::InsertCols{1, 3, {}});
  EXPECT_EQ(m->position_of(cell(9)), (base::GridPos{4, 6}));
  EXPECT_EQ(number_at(*m, kS1, 4, 6), 43.0);
  EXPECT_EQ(m->position_of(cell(1)), (base::GridPos{2, 0}));
  m->apply_structure_change(kS1, model::DeleteCols{0, 1, {cell(1), cell(2), cell(3), cell(4), cell(5)}});
  EXPECT_EQ(m->position_of(cell(9)), (base::GridPos{4, 5}));
  EXPECT_EQ(number_at(*m, kS1, 4, 5), 43.0);
  expect_consistent(*m);
}

TEST(StructureChange, SpillsAndProjectionsAreForgotten) {
  auto m = column_fixture();
  auto f = some_formula();
  m->write_cell(kS1, cell(20), 0, 5, CellValue::array({num(1), num(2), num(3)}, 1), f);
  m->write_spill_array(kS1, 0, 5, m->record_of(cell(20))->value);
  m->projections().insert_projection(cell(20), kS1, 0, 5, 3, 1);
  ASSERT_EQ(number_at(*m, kS1, 1, 5), 2.0);
  m->apply_structure_change(kS2, model::InsertRows{0, 0, {}});  // unknown sheet still forgets projections
  EXPECT_EQ(m->projections().projection_of(cell(20)), nullptr);
  m->apply_structure_change(kS1, model::InsertRows{0, 0, {}});
  EXPECT_FALSE(number_at(*m, kS1, 1, 5));
  EXPECT_EQ(number_at(*m, kS1, 0, 5), 1.0);  // the anchor keeps its array
  EXPECT_TRUE(m->record_of(cell(20))->value.is_array());
  expect_consistent(*m);
}

// Cells pushed past the grid's edge keep their records but size nothing.
TEST(StructureChange, InsertionNearTheEdgeStaysInsideTheGrid) {
  auto m = column_fixture();
  m->apply_structure_change(kS1, model::InsertRows{0, 1'048'570, {}});
  const mirror::SheetMirror* sm = m->sheet(kS1);
  EXPECT_EQ(sm->value_rows, 1'048'576u);
  EXPECT_EQ(sm->cell_rows, 1'048'576u);
  EXPECT_EQ(m->position_of(cell(1)), (base::GridPos{1'048'572, 0}));
  EXPECT_EQ(number_at(*m, kS1, 1'048'572, 0), 2.0);
  EXPECT_TRUE(m->record_of(cell(5)));  // pushed to row 1,048,576
  EXPECT_EQ(number_at(*m, kS1, 1'048'576, 0), 6.0);
}

TEST(StructureChange, UnknownSheetDeletionStillLeavesTheIndex) {
  auto m = column_fixture();
  m->apply_structure_change(kS2, model::DeleteRows{0, 1, {cell(1)}});
  EXPECT_FALSE(m->sheet_of(cell(1)));
}

// Every column of the sheet gets a new version, and cache entries of the
// sheet go; other sheets keep theirs.
TEST(StructureChange, BumpsColumnVersionsAndDropsSheetCaches) {
  auto m = column_fixture();
  m->insert_sheet(kS2, "T", 5, 5);
  m->write_cell(kS2, cell(50), 0, 0, num(1), nullptr);
  const std::uint64_t v0 = m->column_version(kS1, 0), v3 = m->column_version(kS1, 3);
  const std::uint64_t other = m->column_version(kS2, 0);
  auto dummy = std::make_shared<int>(1);
  m->column_cache_a().insert(mirror::SheetCol{kS1, 0}, dummy);
  m->column_cache_b().insert(mirror::SheetCol{kS2, 0}, dummy);
  std::vector<mirror::ColumnStamp> stamps{{kS1, 0, v0}, {kS1, 3, v3}, {kS1, 7, 0}};
  // Column 7 never held anything: after cells move into it its stamp must fail.
  m->apply_structure_change(kS1, model::InsertCols{1, 4, {}});
  EXPECT_GT(m->column_version(kS1, 0), v0);
  EXPECT_GT(m->column_version(kS1, 3), v3);
  EXPECT_GT(m->column_version(kS1, 7), 0u);
  for (const auto& s : stamps) EXPECT_FALSE(m->stamps_current(std::span(&s, 1)));
  EXPECT_EQ(m->column_version(kS2, 0), other);
  EXPECT_EQ(m->column_cache_a().find(mirror::SheetCol{kS1, 0}), nullptr);
  EXPECT_NE(m->column_cache_b().find(mirror::SheetCol{kS2, 0}), nullptr);
}

TEST(StructureChange, RemapMovesOnlyListedCells) {
  auto m = column_fixture();
  m->apply_structure_change(kS1, model::RemapPositions{{{cell(1), 10, 2}, {cell(9), 2, 0}}});
  EXPECT_EQ(m->position_of(cell(1)), (base::GridPos{10, 2}));
  EXPECT_EQ(number_at(*m, kS1, 10, 2), 2.0);
  EXPECT_EQ(m->cell_id_at(kS1, 2, 0), cell(9));
  EXPECT_EQ(m->position_of(cell(2)), (base::GridPos{3, 0}));
  expect_consistent(*m);
}

// The second entry places the cell the first one displaced.
TEST(StructureChange, RemapSwapsTwoCells) {
  auto m = column_fixture();
  const auto a = *m->position_of(cell(1)), b = *m->position_of(cell(2));
  m->apply_structure_change(kS1, model::RemapPositions{{{cell(1), b.row, b.col}, {cell(2), a.row, a.col}}});
  EXPECT_EQ(m->position_of(cell(1)), b);
  EXPECT_EQ(m->position_of(cell(2)), a);
  EXPECT_EQ(number_at(*m, kS1, b.row, b.col), 2.0);
  expect_consistent(*m);
}

}  // namespace

namespace {

// Random insertions, deletions and remaps against a plain model of where
// each cell is; the mirror stays consistent and reads what the model says.
TEST(StructureChange, RandomChangesMatchAModel) {
  std::mt19937 rng(7);
  CellMirror m;
  m.insert_sheet(kS1, "S", 0, 0);
  std::map<std::uint64_t, base::GridPos> where;
  std::uint64_t next = 1;
  for (int step = 0; step < 400; ++step) {
    const unsigned op = rng() % 6;
    if (op <= 1) {
      const base::GridPos p{static_cast<std::uint32_t>(rng() % 40), static_cast<std::uint32_t>(rng() % 8)};
      if (m.cell_id_at(kS1, p.row, p.col)) continue;
      m.write_cell(kS1, cell(next), p.row, p.col, num(double(next)), nullptr);
      where[next++] = p;
    } else if (op == 2 || op == 3) {
      const bool rows = op == 2;
      const std::uint32_t at = rng() % 45, count = rng() % 4;
      if (rows) m.apply_structure_change(kS1, model::InsertRows{at, count, {}});
      else m.apply_structure_change(kS1, model::InsertCols{at, count, {}});
      for (auto& [id, p] : where) {
        std::uint32_t& line = rows ? p.row : p.col;
        if (line >= at) line += count;
      }
    } else if (op == 4) {
      const bool rows = rng() % 2 == 0;
      const std::uint32_t at = rng() % 45, count = 1 + rng() % 3;
      std::vector<CellId> gone;
      for (auto it = where.begin(); it != where.end();) {
        const std::uint32_t line = rows ? it->second.row : it->second.col;
        if (line >= at && line < at + count) {
          gone.push_back(cell(it->first));
          it = where.erase(it);
        } else {
          std::uint32_t& l = rows ? it->second.row : it->second.col;
          if (l >= at + count) l -= count;
          ++it;
        }
      }
      if (rows) m.apply_structure_change(kS1, model::DeleteRows{at, count, gone});
      else m.apply_structure_change(kS1, model::DeleteCols{at, count, gone});
    } else if (!where.empty()) {
      auto it = std::next(where.begin(), static_cast<long>(rng() % where.size()));
      const base::GridPos p{static_cast<std::uint32_t>(rng() % 60), static_cast<std::uint32_t>(rng() % 12)};
      if (m.cell_id_at(kS1, p.row, p.col)) continue;
      m.apply_structure_change(kS1, model::RemapPositions{{{cell(it->first), p.row, p.col}}});
      it->second = p;
    }
    for (const auto& [id, p] : where) {
      ASSERT_EQ(m.position_of(cell(id)), p) << "step " << step;
      ASSERT_EQ(number_at(m, kS1, p.row, p.col), double(id)) << "step " << step;
    }
    if (step % 20 == 0) expect_consistent(m);
  }
  expect_consistent(m);
}

}  // namespace
