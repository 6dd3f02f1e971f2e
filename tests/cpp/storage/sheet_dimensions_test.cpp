// The copy step of sizes and hidden flags for a sheet copy, run on its own:
// the copy shares the source's row and column identities, so it reads the
// same layout once the entries are carried over.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "document/keys.h"
#include "document/reads.h"
#include "mirror/cell_mirror.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_meta.h"

namespace {

using base::SheetId;
namespace key = document::key;

constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":20,"cols":6,"cells":[]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"S2","rows":20,"cols":6,"cells":[]}]})js";

const SheetId kS1{0, 1};
const SheetId kS2{0, 2};

// A sheet's entries under `k`, numbers and booleans as text.
std::map<std::string, std::string> entries(const storage::StorageEngine& e, SheetId sheet, std::string_view k) {
  std::map<std::string, std::string> out;
  auto map = document::get_sheet_submap_by_id(e.storage.sheets, sheet, k);
  if (!map) return out;
  for (const auto& name : map->keys()) {
    if (auto n = storage::number_at(*map, name)) out[name] = std::to_string(*n);
    else if (auto b = storage::bool_at(*map, name)) out[name] = *b ? "true" : "false";
    else out[name] = "?";
  }
  return out;
}

std::vector<std::string> ids_of(const auto& ids) {
  std::vector<std::string> out;
  for (const auto& id : ids) out.push_back(base::id_hex(id));
  return out;
}

TEST(SheetSizeCopy, TheCopyReadsTheSourcesSizesAndHiddenFlags) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(storage::set_row_height_px(*e, kS1, 2, 40.0).has_value());
  ASSERT_TRUE(storage::set_col_width_chars(*e, kS1, 1, 10.0).has_value());
  const std::uint32_t hidden_row[] = {4}, hidden_col[] = {3};
  ASSERT_TRUE(storage::set_rows_hidden(*e, kS1, hidden_row, true).has_value());
  ASSERT_TRUE(storage::set_cols_hidden(*e, kS1, hidden_col, true).has_value());
  // The target had entries of its own, which the copy replaces.
  ASSERT_TRUE(storage::set_row_height_px(*e, kS2, 5, 60.0).has_value());
  const std::uint32_t stale[] = {7};
  ASSERT_TRUE(storage::set_rows_hidden(*e, kS2, stale, true).has_value());

  // As the generic copy leaves it: the copy's grid holds the source's ids.
  auto shared = base::GridIndex::from_id_texts(kS2, ids_of(e->grid(kS1)->row_ids()),
                                               ids_of(e->grid(kS1)->col_ids()), e->id_allocator);
  ASSERT_TRUE(shared.has_value());
  e->grids.insert_or_assign(kS2, std::make_unique<base::GridIndex>(std::move(*shared)));
  {
    auto txn = e->storage.doc->transact(crdt::Origin(std::string(key::kOriginUser)));
    ASSERT_TRUE(txn.has_value());
    storage::copy_sheet_sizes(*e, *txn, kS1, kS2, {});
  }

  for (std::string_view k : {key::kRowHeights, key::kColWidths, key::kHiddenRows, key::kHiddenCols})
    EXPECT_EQ(entries(*e, kS2, k), entries(*e, kS1, k)) << k;
  EXPECT_EQ(entries(*e, kS2, key::kHiddenRows), (std::map<std::string, std::string>{{"4", "true"}}));
  const auto& from = e->layouts.at(kS1);
  const auto& to = e->layouts.at(kS2);
  for (std::uint64_t i = 0; i <= 25; ++i) {
    EXPECT_EQ(to.rows.offset_of(i), from.rows.offset_of(i)) << i;
    EXPECT_EQ(to.rows.size_of(i), from.rows.size_of(i)) << i;
    EXPECT_EQ(to.cols.offset_of(i), from.cols.offset_of(i)) << i;
  }
  EXPECT_EQ(to.rows.size_of(2), 40.0);
  EXPECT_EQ(to.rows.size_of(4), 0.0);
  EXPECT_EQ(to.cols.size_of(1), 85.0);
  EXPECT_EQ(to.cols.size_of(3), 0.0);
  EXPECT_TRUE(e->mirror->row_hidden(kS2, 4));
}

// The sheet lookups and the row-unhide write that other jobs share.
TEST(SheetServices, LookupsAndUnhidingRowsInTheDocument) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  const auto& sheets = e->storage.sheets;
  {
    auto txn = e->storage.doc->transact();
    ASSERT_TRUE(txn.has_value());
    document::get_sheet_map(sheets, base::id_hex(kS1))->set(*txn, "notAMap", crdt::Any(std::string("x")));
  }
  EXPECT_TRUE(document::get_sheet_submap_by_id(sheets, kS1, key::kHiddenRows).has_value());
  EXPECT_FALSE(document::get_sheet_submap_by_id(sheets, kS1, "notAMap").has_value());
  EXPECT_FALSE(document::get_sheet_submap_by_id(sheets, kS1, "absent").has_value());
  EXPECT_FALSE(document::get_sheet_submap_by_id(sheets, SheetId{0, 9}, key::kHiddenRows).has_value());
  EXPECT_TRUE(document::get_sheet_cell_grid(*document::get_sheet_map(sheets, base::id_hex(kS1))).has_value());

  const auto grid_of = storage::grid_index_of_sheet(*e);
  EXPECT_EQ(grid_of(kS2), e->grid(kS2));
  EXPECT_EQ(grid_of(SheetId{0, 9}), nullptr);

  const std::uint32_t hide[] = {3, 5};
  document::mark_rows_hidden(*e->storage.doc, sheets, kS1, hide);
  const std::size_t depth = e->undo->undo_manager->undo_depth();
  const std::string before = e->storage.doc->encode_state_vector();
  document::unhide_rows_in_document(*e->storage.doc, sheets, kS1, {});
  const std::uint32_t not_hidden[] = {7};
  document::unhide_rows_in_document(*e->storage.doc, sheets, kS1, not_hidden);
  EXPECT_EQ(e->storage.doc->encode_state_vector(), before);  // nothing written
  const std::uint32_t show[] = {5, 8};
  document::unhide_rows_in_document(*e->storage.doc, sheets, kS1, show);
  EXPECT_EQ(entries(*e, kS1, key::kHiddenRows), (std::map<std::string, std::string>{{"3", "true"}}));
  EXPECT_EQ(e->undo->undo_manager->undo_depth(), depth + 1);
}

}  // namespace
