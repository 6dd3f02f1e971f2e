// The merge store: corners bound once, the cache at the corners' places, and
// the copy step a sheet copy calls.
#include <gtest/gtest.h>

#include "../common/engine_fixture.h"
#include "document/keys.h"
#include "document/reads.h"
#include "mirror/consistency.h"
#include "storage/cell_editing.h"
#include "storage/merge_methods.h"
#include "storage/merges.h"

namespace {

namespace key = document::key;
using base::CellId;
using base::SheetId;

const SheetId kS1{0, 1}, kS2{0, 2};

// S1: A1 1, B1 2, A2 3, B2 4. S2: the same places under other ids, empty.
constexpr const char* kBook = R"({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":10,"cols":5,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":1},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":2},
    {"cellId":"00000000-0000-0000-0000-000000000013","row":1,"col":0,"value":3},
    {"cellId":"00000000-0000-0000-0000-000000000014","row":1,"col":1,"value":4}]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"S2","rows":10,"cols":5,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000021","row":0,"col":0,"value":null},
    {"cellId":"00000000-0000-0000-0000-000000000022","row":0,"col":1,"value":null},
    {"cellId":"00000000-0000-0000-0000-000000000023","row":1,"col":0,"value":null},
    {"cellId":"00000000-0000-0000-0000-000000000024","row":1,"col":1,"value":null}]}]})";

std::string hex(std::uint64_t n) { return base::id_hex(CellId{0, n}); }

TEST(Merges, EmptyCornersAreBoundOnceAndAnEditOfTheCornerKeepsTheMerge) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_TRUE(e);
  auto merged = storage::merge_range(*e, kS1, {4, 2, 6, 3});
  ASSERT_TRUE(merged.has_value()) << merged.error().text();
  auto corner = e->grid(kS1)->cell_at(4, 2);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(e->mirror->cell_id_at(kS1, 4, 2), corner);
  auto grid = document::get_sheet_submap(e->storage.sheets, base::id_hex(kS1), key::kCellPos);
  ASSERT_TRUE(grid && grid->contains(base::id_hex(*corner)));

  // The host names a new id for the corner; the position keeps its own.
  auto typed = storage::set_cell(*e, kS1, CellId{0, 0x999}, 4, 2, "5");
  ASSERT_TRUE(typed.has_value()) << typed.error().text();
  EXPECT_EQ(e->grid(kS1)->cell_at(4, 2), corner);
  EXPECT_TRUE(mirror::check_consistency(*e->mirror).empty());
  ASSERT_EQ(e->merge_cache.at(kS1).size(), 1u);
  EXPECT_EQ(e->merge_cache.at(kS1)[0].end_row, 6u);
  EXPECT_TRUE(storage::is_merge_origin(*e, kS1, 4, 2));
}

TEST(Merges, TheCopyStepKeysAndCornersTheMergeByTheCopysCells) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_TRUE(e);
  ASSERT_TRUE(storage::merge_range(*e, kS1, {0, 0, 1, 1}).has_value());
  storage::CopiedCellIds table;
  for (std::uint64_t n = 1; n <= 4; ++n) table.emplace(hex(0x10 + n), hex(0x20 + n));
  {
    auto txn = storage::user_transaction(*e);
    storage::copy_sheet_merges(*e, *txn, kS1, kS2, table);
  }
  ASSERT_EQ(e->merge_cache.at(kS2).size(), 1u);
  EXPECT_EQ(e->merge_cache.at(kS2)[0].id, hex(0x21));
  EXPECT_EQ(e->merge_cache.at(kS2)[0].end_col, 1u);
  auto backups = document::get_sheet_submap(e->storage.sheets, base::id_hex(kS2), key::kMergeBackups);
  ASSERT_TRUE(backups && backups->contains(hex(0x21)));
  // Taking the copy apart puts the source's set-aside values into the copy's cells.
  auto removed = storage::unmerge_range(*e, kS2, {0, 0, 0, 0});
  ASSERT_TRUE(removed.has_value());
  ASSERT_EQ(removed->merge_changes.size(), 1u);
  const values::CellValue* copied = e->mirror->value_at(kS2, 1, 1);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->as_number(), 4.0);
  const values::CellValue* source = e->mirror->value_at(kS1, 1, 1);
  EXPECT_TRUE(source == nullptr || source->is_null());  // the source stays merged
  EXPECT_TRUE(storage::is_merge_origin(*e, kS1, 0, 0));
}

}  // namespace
