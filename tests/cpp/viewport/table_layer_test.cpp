// The table layer of the formats a viewport shows: a table's style fills
// its cells beneath their own formats, on its sheet only.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "document/format_layers.h"
#include "json/spec.h"
#include "mirror/table_records.h"
#include "storage/table_format.h"
#include "storage/viewport/input.h"

namespace {

// A 3x2 table "Sales" at A1:B3 with a header row; A1 holds "Item", A2 a
// number, on a second sheet nothing.
constexpr const char* kSnapshot = R"({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":20,"cols":10,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":"Item"},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":1,"col":0,"value":5}]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"T","rows":20,"cols":10,"cells":[]}],
  "tables":[{"name":"Sales","sheet":"00000000000000000000000000000001","start_row":0,"start_col":0,
    "end_row":2,"end_col":1,"columns":["Item","Amount"],"has_headers":true,"has_totals":false}]})";

struct TableLayer : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> engine = engine_test::from_snapshot(kSnapshot);
  base::SheetId sheet{0, 1};

  model::CellFormat shown(std::uint32_t row, std::uint32_t col) {
    const auto in = storage::build_viewport_input(*engine, sheet, {0, 0, 4, 3}, 0, false);
    return engine->palettes.at(sheet).formats.at(in.cells[row * in.col_count + col].palette_index);
  }
};

TEST_F(TableLayer, TheStyleFillsHeaderAndBandsBeneathTheCellsOwnFormat) {
  const auto header = shown(0, 0);
  EXPECT_EQ(header.background_color, "#4472c4");
  EXPECT_EQ(header.font_color, "#ffffff");
  EXPECT_EQ(header.bold, true);
  EXPECT_EQ(shown(1, 0).background_color, "#ffffff");
  EXPECT_EQ(shown(2, 1).background_color, "#d6dce5");  // a position without a cell too
  EXPECT_EQ(shown(3, 0).background_color, std::nullopt);  // just below the table
  EXPECT_EQ(shown(0, 2).background_color, std::nullopt);  // just right of it

  document::merge_cell_format_into_properties(engine->storage, sheet, base::id_hex(base::CellId{0, 0x11}),
                                              *json::read_text<model::CellFormat>(R"({"backgroundColor":"#ff0000"})"));
  const auto own = shown(0, 0);
  EXPECT_EQ(own.background_color, "#ff0000");
  EXPECT_EQ(own.font_color, "#ffffff");

  EXPECT_EQ(storage::resolve_table_format_at_cell(*engine, base::SheetId{0, 2}, 0, 0), std::nullopt);

  // An engine rebuilt from the document's state reads the same layer.
  auto rebuilt = storage::build_from_state(engine->storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().text();
  for (std::uint32_t r = 0; r <= 3; ++r)
    for (std::uint32_t c = 0; c <= 2; ++c)
      EXPECT_EQ(storage::resolve_table_format_at_cell(*rebuilt->engine, sheet, r, c),
                storage::resolve_table_format_at_cell(*engine, sheet, r, c))
          << r << "," << c;
}

TEST_F(TableLayer, AStoredRecordsStyleAndFlagsApply) {
  auto record = engine->mirror->table_records().at(0);
  record.style = "TableStyleDark1";
  record.banded_rows = false;
  record.emphasize_last_column = true;
  mirror::upsert_eval_table(*engine->mirror, record);
  const auto body = storage::resolve_table_format_at_cell(*engine, sheet, 1, 0);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->background_color, std::nullopt);
  EXPECT_EQ(body->font_color, "#ffffff");
  EXPECT_EQ(storage::resolve_table_format_at_cell(*engine, sheet, 2, 1)->background_color, "#000000");
}

}  // namespace
