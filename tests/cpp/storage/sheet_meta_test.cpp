// The sheet readers and the layout built from the document: defaults, stored
// values of the wrong kind, hidden indexes and stored sizes.
#include <gtest/gtest.h>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace {

using base::SheetId;

constexpr const char* kSnapshot =
    R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":50,"cols":10,"cells":[]}]})";

struct Fixture : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> engine = [] {
    auto snap = json::read_argument_as<model::WorkbookSnapshot>(kSnapshot);
    auto built = storage::build_from_snapshot(std::move(*snap));
    return std::move(built->engine);
  }();
  SheetId sheet{0, 1};

  void put(std::string_view sub, std::string_view k, crdt::Any v) {
    auto map = document::get_sheet_submap(engine->storage.sheets, base::id_hex(sheet), sub);
    ASSERT_TRUE(map.has_value()) << sub;
    auto txn = engine->storage.doc->transact();
    ASSERT_TRUE(txn.has_value());
    map->set(*txn, k, std::move(v));
  }
};

using SheetReaders = Fixture;

TEST_F(SheetReaders, MetaKeysOfTheWrongKindTakeTheirDefaults) {
  auto meta = storage::read_sheet_meta(engine->storage, sheet);
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->name, "S");
  EXPECT_EQ(meta->default_row_height, 15.0);
  EXPECT_EQ(storage::default_col_width_px(meta), 72.0);
  EXPECT_EQ(storage::default_row_height_px(meta), 20.0);
  EXPECT_FALSE(storage::read_sheet_meta(engine->storage, SheetId{0, 9}).has_value());
  put(document::key::kMeta, "frozenRows", 2.9);
  put(document::key::kMeta, "frozenCols", 1e10);
  put(document::key::kMeta, "hidden", "true");
  put(document::key::kMeta, "isProtected", true);
  put(document::key::kMeta, document::key::kDefaultColWidth, -3.0);
  meta = storage::read_sheet_meta(engine->storage, sheet);
  EXPECT_EQ(storage::read_frozen_panes(engine->storage, sheet), (std::pair<std::uint32_t, std::uint32_t>{2, 4294967295u}));
  EXPECT_FALSE(meta->hidden);
  EXPECT_TRUE(storage::read_sheet_is_protected(engine->storage, sheet));
  EXPECT_EQ(storage::default_col_width_px(meta), 0.0);
  EXPECT_EQ(storage::default_col_width_px(std::nullopt), 72.0);
  EXPECT_EQ(storage::clamp_stored_u32(-1), 0u);
}

TEST_F(SheetReaders, TabOrderAndHexIds) {
  auto order = storage::read_sheet_order(engine->storage);
  ASSERT_TRUE(order.has_value());
  EXPECT_EQ(*order, (std::vector<SheetId>{sheet}));
  EXPECT_EQ(storage::parse_hex_id128("+000000000000000000000000000000001a"), (base::Id128{0, 26}));
  EXPECT_EQ(storage::parse_hex_id128("00000000000000000000000000000ABC"), storage::parse_hex_id128("abc"));
  for (const std::string& bad : {std::string(""), std::string("+"), std::string("-"), std::string("12g"), "1" + std::string(32, '0')})
    EXPECT_FALSE(storage::parse_hex_id128(bad).has_value()) << bad;
}

TEST_F(SheetReaders, LayoutTakesHiddenIndexesAndStoredSizes) {
  put(document::key::kHiddenRows, "3", true);
  put(document::key::kHiddenRows, "4", 1.0);  // not the boolean true
  put(document::key::kHiddenRows, "999", true);  // past the grid
  put(document::key::kHiddenCols, "0", true);
  const base::GridIndex* grid = engine->grid(sheet);
  put(document::key::kRowHeights, base::id_hex(grid->row_ids()[1]), 45.0);  // points
  put(document::key::kColWidths, base::id_hex(grid->col_ids()[2]), 10.0);  // characters
  EXPECT_TRUE(storage::is_row_hidden(engine->storage, sheet, 3));
  EXPECT_FALSE(storage::is_row_hidden(engine->storage, sheet, 4));
  EXPECT_TRUE(storage::is_col_hidden(engine->storage, sheet, 0));
  auto layout = storage::build_layout_index(engine->storage, sheet, 50, 10, grid);
  EXPECT_EQ(layout.rows.offset_of(5), 20.0 + 60.0 + 20.0 + 0.0 + 20.0);
  EXPECT_EQ(layout.cols.offset_of(1), 0.0);
  EXPECT_EQ(layout.cols.size_of(2), 85.0);
  EXPECT_EQ(layout.rows.hidden(), (std::set<std::uint64_t>{3}));
}

TEST_F(SheetReaders, ConstructionLeavesNoUndoStepAndAFreshLayout) {
  EXPECT_EQ(engine->undo->undo_manager->undo_depth(), 0u);
  ASSERT_TRUE(engine->layouts.contains(sheet));
  EXPECT_EQ(engine->layouts.at(sheet).rows.count(), 50u);
  EXPECT_EQ(engine->layouts.at(sheet).cols.offset_of(2), 144.0);
}

}  // namespace

namespace {

TEST_F(SheetReaders, LocaleAndThemeFromTheWorkbookMap) {
  storage::load_locale_and_theme(*engine);
  EXPECT_EQ(engine->locale.tag, formats::en_us_locale().tag);
  EXPECT_TRUE(engine->theme_colors.empty());
  {
    auto txn = engine->storage.doc->transact();
    ASSERT_TRUE(txn.has_value());
    auto settings = crdt::as_map(engine->storage.workbook.get(document::key::kWorkbookSettings));
    ASSERT_TRUE(settings.has_value());
    settings->set(*txn, "culture", crdt::Any("de-DE"));
    engine->storage.workbook.set_map(*txn, document::key::kTheme)
        .set(*txn, "data", crdt::Any(R"({"name":"T","colors":[{"name":"accent1","color":"#112233"},)"
                                     R"({"name":"accent1","color":"#445566"}],"majorFont":"A","minorFont":"B"})"));
  }
  storage::load_locale_and_theme(*engine);
  EXPECT_EQ(engine->locale.tag, "de-DE");
  ASSERT_EQ(engine->theme_colors.size(), 1u);
  EXPECT_EQ(engine->theme_colors.at("accent1"), "#445566");
}

}  // namespace
