// The input builder over a real engine: merged areas, decoration bits,
// inherited number formats, sizes and offsets, palette reuse; and the
// decoration bits of changed cells.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/viewport/decorations.h"
#include "storage/viewport/input.h"

namespace {

namespace key = document::key;
using base::CellId;
using storage::ViewportInput;

// A1 "abc", B1 2, A2 =B1*2, on a sheet of 100 rows.
constexpr const char* kSnapshot = R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":100,"cols":10,"cells":[
  {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":"abc"},
  {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":2},
  {"cellId":"00000000-0000-0000-0000-000000000013","row":1,"col":0,"value":null,"formula":"=B1*2"}]}]})";

const CellId kA1{0, 0x11}, kB1{0, 0x12}, kA2{0, 0x13};

struct Builder : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> engine = engine_test::from_snapshot(kSnapshot);
  base::SheetId sheet{0, 1};

  crdt::MapRef submap(std::string_view name) {
    auto m = document::get_sheet_submap_by_id(engine->storage.sheets, sheet, name);
    EXPECT_TRUE(m.has_value()) << name;
    return *m;
  }
  void put(std::string_view sub, std::string_view k, crdt::Input v) {
    auto txn = engine->storage.doc->transact();
    submap(sub).set(*txn, k, std::move(v));
  }
  void put_map(std::string_view sub, std::string_view k, crdt::PrelimMap entries) {
    auto txn = engine->storage.doc->transact();
    submap(sub).set_map(*txn, k, std::move(entries));
  }
  void format(CellId cell, std::string_view json) {
    document::merge_cell_format_into_properties(engine->storage, sheet, base::id_hex(cell),
                                                *json::read_text<model::CellFormat>(json));
  }
  ViewportInput build(storage::ViewportRect rect, std::uint16_t base = 0, bool show_formulas = false) {
    return storage::build_viewport_input(*engine, sheet, rect, base, show_formulas);
  }
  const storage::ViewportInputCell& at(const ViewportInput& in, std::uint32_t row, std::uint32_t col) {
    return in.cells[(row - in.start_row) * in.col_count + (col - in.start_col)];
  }
};

TEST_F(Builder, AMergedAreaShowsItsAnchorAndFollowsItsCornerCells) {
  base::GridIndex* grid = engine->grid(sheet);
  const CellId b2 = *grid->get_or_create_cell_id(1, 1);
  put_map(key::kMerges, base::id_hex(kA1),
          {{{"sr", 0.0}, {"sc", 0.0}, {"er", 1.0}, {"ec", 1.0}, {"tl", base::id_hex(kA1)}, {"br", base::id_hex(b2)}}});
  put_map(key::kComments, "c1", {{{"id", "c1"}, {"cellRef", base::id_hex(kA1)}}});
  const ViewportInput in = build({0, 0, 3, 3});
  ASSERT_EQ(in.merges.size(), 1u);
  EXPECT_EQ((std::array{in.merges[0].start_row, in.merges[0].start_col, in.merges[0].end_row, in.merges[0].end_col}),
            (std::array<std::uint32_t, 4>{0, 0, 1, 1}));
  for (auto [r, c] : {std::pair{0u, 1u}, {1u, 0u}, {1u, 1u}}) {
    const auto& e = at(in, r, c);
    EXPECT_EQ(e.display_text, "abc") << r << c;
    EXPECT_EQ(e.flags, 2 | storage::kFlagComment) << r << c;
    EXPECT_EQ(e.palette_index, at(in, 0, 0).palette_index);
    EXPECT_EQ(std::pair(e.row, e.col), std::pair(r, c));
  }
  EXPECT_EQ(at(in, 2, 1).flags, 0);

  // Rows were inserted above: both corners moved down four rows.
  grid->bind_cell_id(kA1, 4, 0);
  grid->bind_cell_id(b2, 5, 1);
  EXPECT_TRUE(build({0, 0, 3, 3}).merges.empty());
  const ViewportInput moved = build({3, 0, 8, 3});
  ASSERT_EQ(moved.merges.size(), 1u);
  EXPECT_EQ((std::array{moved.merges[0].start_row, moved.merges[0].end_row}), (std::array<std::uint32_t, 2>{4, 5}));
  EXPECT_EQ(at(moved, 5, 0).display_text, "abc");
  // A merge starting on the row just below is listed too.
  EXPECT_EQ(build({0, 0, 4, 3}).merges.size(), 1u);
}

TEST_F(Builder, ValuesFormulasAndInheritedNumberFormats) {
  format(kB1, R"({"numberFormat":"0.00"})");
  const ViewportInput in = build({0, 0, 2, 3});
  EXPECT_EQ(at(in, 0, 0).flags, 2);
  EXPECT_EQ(at(in, 0, 1).number, 2.0);
  EXPECT_EQ(at(in, 0, 1).display_text, "2.00");
  EXPECT_EQ(at(in, 1, 0).display_text, "4.00");  // the formula's first reference lends its format
  EXPECT_EQ(at(in, 1, 0).flags, 1 | storage::kFlagFormula);
  const auto& empty = at(in, 1, 2);
  EXPECT_FALSE(empty.display_text || empty.error_text);
  EXPECT_TRUE(std::isnan(empty.number));
  EXPECT_EQ(empty.flags, 0);

  const ViewportInput shown = build({1, 0, 2, 1}, 0, true);
  EXPECT_EQ(at(shown, 1, 0).display_text, "=B1*2");
  // A formula the scheduler has no text for shows its value even then.
  engine->scheduler->formula_texts.erase(kA2);
  const ViewportInput mirror_shown = build({1, 0, 2, 1}, 0, true);
  const auto& mirror_only = at(mirror_shown, 1, 0);
  EXPECT_EQ(mirror_only.display_text, "4.00");
  EXPECT_EQ(mirror_only.flags, 1 | storage::kFlagFormula);
}

TEST_F(Builder, RowsPastTheLayoutHaveSizesButNoOffsets) {
  put(key::kHiddenRows, "95", true);
  const ViewportInput in = build({90, 0, 120, 2});
  ASSERT_EQ(in.rows.size(), 30u);
  EXPECT_EQ(in.row_offsets.size(), 10u);
  EXPECT_EQ(in.row_offsets.front(), 90 * 20.0);
  EXPECT_EQ(in.rows[5].index, 95u);
  EXPECT_EQ(in.rows[5].size, 0.0f);
  EXPECT_TRUE(in.rows[5].hidden);
  EXPECT_EQ(in.rows[29].size, 20.0f);
  EXPECT_EQ(in.cols.size(), 2u);
  EXPECT_EQ(in.cols[1].size, 72.0f);
  EXPECT_EQ(in.col_offsets, (std::vector<double>{0.0, 72.0}));
  EXPECT_EQ(in.cells.size(), 60u);

  const ViewportInput none = build({5, 0, 5, 2});
  EXPECT_TRUE(none.cells.empty() && none.rows.empty() && none.row_offsets.empty());
  EXPECT_EQ(none.cols.size(), 2u);
}

TEST_F(Builder, ASecondBuildReusesThePalette) {
  format(kA1, R"({"bold":true})");
  const ViewportInput first = build({0, 0, 3, 3});
  const auto size = engine->palettes.at(sheet).formats.size();
  EXPECT_EQ(first.palette_additions.size(), size);
  EXPECT_NE(at(first, 0, 0).palette_index, at(first, 0, 1).palette_index);
  const ViewportInput again = build({0, 0, 3, 3});
  EXPECT_EQ(engine->palettes.at(sheet).formats.size(), size);
  for (std::size_t i = 0; i < first.cells.size(); ++i)
    EXPECT_EQ(first.cells[i].palette_index, again.cells[i].palette_index);
  EXPECT_TRUE(build({0, 0, 3, 3}, static_cast<std::uint16_t>(size)).palette_additions.empty());
}

TEST_F(Builder, DecorationBitsOfChangedCells) {
  const std::string a1 = base::id_hex(kA1);
  put_map(key::kComments, "c1", {{{"id", "c1"}, {"cellRef", a1}}});
  put_map(key::kComments, "c2", {{{"id", "c2"}, {"cellRef", a1}}});
  put_map(key::kComments, "c3", {{{"id", "c3"}, {"cellRef", "A1"}}});
  put_map(key::kComments, "c4", {{{"id", "c4"}, {"cellRef", base::uuid_hyphenated(kB1.v)}}});
  put_map(key::kComments, "c5", {{{"id", "c5"}, {"cellRef", "+0000000000000000000000000000000000000013"}}});
  put(key::kComments, "c6", "not a map");
  EXPECT_EQ(storage::comment_cell_refs(engine->storage, sheet).size(), 4u);
  {
    auto txn = engine->storage.doc->transact();
    auto b1 = crdt::as_map(submap(key::kCells).get(base::id_hex(kB1)));
    ASSERT_TRUE(b1.has_value());
    b1->set(*txn, key::kHyperlink, "");
  }
  put(key::kSparklines, "idx:1,0", "s1");
  engine->scheduler->formula_texts.erase(kA2);  // known to the mirror only

  auto changed = [](CellId cell, std::uint32_t row, std::uint32_t col, std::uint16_t flags = 0) {
    scheduler::ChangedCell c;
    c.cell_id = base::uuid_hyphenated(cell.v);
    c.sheet_id = "00000000-0000-0000-0000-000000000001";
    c.row = row, c.col = col, c.extra_flags = flags;
    return c;
  };
  std::vector<scheduler::ChangedCell> cells = {
      changed(kA1, 0, 0, 2), changed(kB1, 0, 1), changed(kA2, 1, 0),
      changed(kA2, scheduler::kUnplaced, 0, 1), changed(kA1, 0, 0), changed(kB1, 0, 1),
  };
  cells[4].sheet_id = "not a uuid";
  cells[5].cell_id = "";
  storage::mark_changed_cell_flags(*engine, cells);
  const std::uint16_t expected[] = {
      2 | storage::kFlagComment,  // twice commented, kind bits kept
      storage::kFlagHyperlink,    // an empty link counts; a hyphenated reference marks nothing
      storage::kFlagFormula | storage::kFlagComment | storage::kFlagSparkline,
      1, 0, 0,
  };
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].extra_flags, expected[i]) << i;
  EXPECT_EQ(storage::read_cell_hyperlink(engine->storage, sheet, 0, 1), "");
  EXPECT_EQ(storage::read_cell_hyperlink(engine->storage, sheet, 0, 0), std::nullopt);
  EXPECT_TRUE(storage::has_sparkline_at(engine->storage, sheet, 1, 0));
  // The viewport decides the same bits.
  const ViewportInput in = build({0, 0, 2, 2});
  EXPECT_EQ(at(in, 0, 1).flags, 1 | storage::kFlagHyperlink);
  EXPECT_EQ(at(in, 1, 0).flags, 1 | storage::kFlagFormula | storage::kFlagComment | storage::kFlagSparkline);
}

}  // namespace
