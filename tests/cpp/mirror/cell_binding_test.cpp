// One binder of identities for empty positions: the mirror, the grid index
// and the document hook learn each minted identity at once.
#include <gtest/gtest.h>

#include "base/col_letters.h"
#include "mirror/cell_binding.h"
#include "mirror_fixture.h"

namespace {

using namespace mirror_test;

struct Bench {
  CellMirror m;
  base::SharedIdAllocator grid_alloc = std::make_shared<base::IdAllocator>(base::Id128{0xAB, 0}, 1);
  base::IdAllocator alloc{base::Id128{0xCD, 0}, 1};
  std::optional<base::GridIndex> grid = base::GridIndex::create(kS1, 10, 10, grid_alloc);
  std::vector<std::tuple<SheetId, std::uint32_t, std::uint32_t, CellId>> documented;
  mirror::GridIndexRecord record{[this](SheetId s) { return s == kS1 ? &*grid : nullptr; },
                                 [this](SheetId s, std::uint32_t r, std::uint32_t c, CellId id) {
                                   documented.emplace_back(s, r, c, id);
                                 }};
  Bench() { m.insert_sheet(kS1, "Sheet1", 10, 10); }
};

TEST(CellBinding, MintsOnceAndRecordsEverywhere) {
  Bench b;
  b.m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  ASSERT_TRUE(b.grid->bind_cell_id(cell(1), 0, 0));
  auto existing = mirror::cell_id_at_or_create(b.m, kS1, 0, 0, b.alloc, &b.record);
  EXPECT_EQ(existing, cell(1));
  EXPECT_TRUE(b.documented.empty());

  auto fresh = mirror::cell_id_at_or_create(b.m, kS1, 4, 2, b.alloc, &b.record);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(b.m.cell_id_at(kS1, 4, 2), *fresh);
  EXPECT_EQ(b.grid->cell_at(4, 2), *fresh);
  ASSERT_EQ(b.documented.size(), 1u);
  EXPECT_EQ(std::get<3>(b.documented[0]), *fresh);
  // A second binding of the place finds the same identity.
  EXPECT_EQ(mirror::cell_id_at_or_create(b.m, kS1, 4, 2, b.alloc, &b.record), *fresh);
  EXPECT_EQ(b.documented.size(), 1u);
  expect_consistent(b.m);
}

TEST(CellBinding, ReusesTheGridsIdentity) {
  Bench b;
  auto in_grid = b.grid->get_or_create_cell_id(3, 3);
  ASSERT_TRUE(in_grid);
  EXPECT_EQ(mirror::cell_id_at_or_create(b.m, kS1, 3, 3, b.alloc, &b.record), *in_grid);
  EXPECT_EQ(b.m.cell_id_at(kS1, 3, 3), *in_grid);
  EXPECT_TRUE(b.documented.empty());
}

TEST(CellBinding, InsideASpillTheShownValueStays) {
  Bench b;
  b.m.write_cell(kS1, cell(1), 0, 0, CellValue::array({num(1), num(2)}, 1), some_formula());
  b.m.write_spill_array(kS1, 0, 0, b.m.record_of(cell(1))->value);
  b.m.projections().insert_projection(cell(1), kS1, 0, 0, 2, 1);
  auto id = mirror::cell_id_at_or_create(b.m, kS1, 1, 0, b.alloc, &b.record);
  ASSERT_TRUE(id);
  EXPECT_EQ(number_at(b.m, kS1, 1, 0), 2.0);
  ASSERT_NE(b.m.record_value(*id), nullptr);
  EXPECT_TRUE(b.m.record_value(*id)->is_null());
  expect_consistent(b.m);
}

TEST(CellBinding, RefusalsAreErrorValues) {
  Bench b;
  auto off = mirror::cell_id_at_or_create(b.m, kS1, base::kMaxRows, 0, b.alloc, &b.record);
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().kind, values::ComputeError::Kind::InvalidInput);
  base::IdAllocator spent{base::Id128{0xEE, 0}, ~std::uint64_t{0}};
  ASSERT_FALSE(spent.allocate());
  auto none = mirror::cell_id_at_or_create(b.m, kS1, 5, 5, spent, nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, values::ComputeError::Kind::InvalidInput);
  EXPECT_FALSE(b.m.cell_id_at(kS1, 5, 5));
}

TEST(CellBinding, BinderMintsWhileTheFormulaBinds) {
  Bench b;
  mirror::MirrorCellBinder binder(b.m, kS1, b.alloc, &b.record);
  const CellId id = binder.bind_cell(kS1, 6, 1);
  EXPECT_FALSE(id.is_nil());
  EXPECT_FALSE(binder.error());
  EXPECT_EQ(b.grid->cell_at(6, 1), id);
  EXPECT_EQ(binder.sheet_id_by_name("SHEET1"), kS1);
  EXPECT_TRUE(binder.bind_cell(kS1, base::kMaxRows, 0).is_nil());
  EXPECT_TRUE(binder.error());
}

}  // namespace
