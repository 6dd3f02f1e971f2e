// Format services: patch checks, formats over rectangles (cell by cell and in
// bulk), whole rows and columns, and what a rebuild from the document reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/format_layers.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/argument.h"
#include "json/spec.h"
#include "storage/formatting.h"

namespace {

using model::CellFormat;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";
const base::SheetId kSheetId{*base::parse_uuid(kSheet)};

// A1 = 4 (id 0x11), B1 = A1*2 (id 0x12) on a 5 x 4 sheet.
std::unique_ptr<storage::StorageEngine> small_book() {
  const std::string text = std::string(R"j({"sheets":[{"id":")j") + kSheet + R"j(","name":"S","rows":5,"cols":4,"cells":[
      {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":4},
      {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=A1*2"}]}]})j";
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(text);
  EXPECT_TRUE(snap.has_value()) << snap.error();
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value());
  return std::move(built->engine);
}

CellFormat fmt_of(const std::string& json) {
  auto f = json::read_text<CellFormat>(json);
  EXPECT_TRUE(f.has_value()) << json;
  return *f;
}

std::optional<CellFormat> stored(const storage::StorageEngine& e, base::CellId cell) {
  return document::read_cell_format(e.storage, kSheetId, base::id_hex(cell));
}

std::string error_text(const std::expected<void, values::ComputeError>& r) { return r ? "" : r.error().text(); }

TEST(FormatValidation, Colours) {
  for (const char* ok : {"#ABC", "#aabbcc", "#AABBCC80", "theme:accent1", "theme:", "rgb(1,2,3)", "rgba("})
    EXPECT_EQ(error_text(storage::validate_format_color("fontColor", ok)), "") << ok;
  for (const char* bad : {"", "#ABCD", "#GGGGGG", "red", "RGB(1,2,3)", "theme", "#abc "})
    EXPECT_EQ(error_text(storage::validate_format_color("backgroundColor", bad)),
              std::string("Invalid input: Invalid backgroundColor: \"") + bad +
                  "\" — expected #RGB, #RRGGBB, #RRGGBBAA, theme:name, or rgb()/rgba()")
        << bad;
}

TEST(FormatValidation, FontSizesThenColoursInOrder) {
  // Held in thousandths of a point (the JSON reader already refuses some of these).
  struct Case {
    std::uint32_t held;
    std::string error;
  };
  const std::vector<Case> cases = {
      {409'000, ""},
      {1'000, ""},
      {409'001, "Invalid input: fontSize must be 1-409 pt, got 409.001 pt"},
      {500'000, "Invalid input: fontSize must be 1-409 pt, got 500 pt"},
      {999, "Invalid input: fontSize must be 1-409 pt, got 0.999 pt"},
      {0, "Invalid input: fontSize must be 1-409 pt, got 0 pt"},
  };
  for (const auto& c : cases) {
    CellFormat f;
    f.font_size = model::FontSizeThousandths{c.held};
    f.font_color = "bad";  // checked only after the size
    const std::string got = error_text(storage::validate_cell_format(f));
    if (c.error.empty()) {
      EXPECT_TRUE(got.starts_with("Invalid input: Invalid fontColor: ")) << c.held;
    } else {
      EXPECT_EQ(got, c.error) << c.held;
    }
  }
  EXPECT_TRUE(error_text(storage::validate_cell_format(fmt_of(R"({"patternForegroundColor":"x","backgroundColor":"y"})")))
                  .starts_with("Invalid input: Invalid backgroundColor: \"y\""));
  EXPECT_EQ(error_text(storage::validate_cell_format(fmt_of(R"({"fontColor":"theme:dk1","underlineType":"zz"})"))), "");
}

TEST(FormatRanges, PerCellUpToTheThresholdThenBulk) {
  auto e = small_book();
  // 1,000 x 100 = 100,000 positions: every one gets an identity and a change.
  testing::internal::CaptureStderr();
  const storage::CellRect exact{0, 0, 999, 99};
  auto per_cell = storage::set_format_for_ranges(*e, kSheetId, std::span(&exact, 1), fmt_of(R"({"bold":true})"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(per_cell.has_value());
  EXPECT_EQ(per_cell->touched.size(), 100'000u);
  ASSERT_EQ(per_cell->result.property_changes.size(), 100'000u);
  EXPECT_EQ(per_cell->result.property_changes[0].cell_id, base::id_hex(base::CellId(0, 0x11)));
  EXPECT_EQ(per_cell->result.property_changes[5].row, 0u);
  EXPECT_EQ(per_cell->result.property_changes[5].col, 5u);
  const auto empty_pos = e->grid(kSheetId)->cell_at(500, 50);
  ASSERT_TRUE(empty_pos.has_value());
  EXPECT_EQ(stored(*e, *empty_pos)->bold, true);

  // One position more: bulk, existing cells only, one change for the range.
  testing::internal::CaptureStderr();
  const storage::CellRect bulk{0, 0, 1000, 99};
  const std::size_t bound = e->grid(kSheetId)->bound_cells();
  auto many = storage::set_format_for_ranges(*e, kSheetId, std::span(&bulk, 1), fmt_of(R"({"italic":true})"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[formatting] set_format_for_ranges: large range (100100 cells), using bulk mode\n");
  ASSERT_TRUE(many.has_value());
  EXPECT_EQ(e->grid(kSheetId)->bound_cells(), bound);
  EXPECT_EQ(many->touched.size(), 100'000u);
  ASSERT_EQ(many->result.property_changes.size(), 1u);
  const storage::PropertyChange& one = many->result.property_changes[0];
  EXPECT_EQ(one.cell_id, "");
  EXPECT_EQ(one.kind, storage::ChangeKind::Set);
  EXPECT_EQ(json::to_json(*one.format), R"({"italic":true})");
  EXPECT_EQ(stored(*e, *empty_pos)->italic, true);
  EXPECT_EQ(stored(*e, *empty_pos)->bold, true);
  EXPECT_FALSE(e->grid(kSheetId)->cell_at(1000, 0).has_value());

  testing::internal::CaptureStderr();
  auto cleared = storage::clear_format_for_ranges(*e, kSheetId, std::span(&bulk, 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[formatting] clear_format_for_ranges: large range (100100 cells), using bulk mode\n");
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(cleared->result.property_changes[0].kind, storage::ChangeKind::Removed);
  EXPECT_FALSE(cleared->result.property_changes[0].format.has_value());
  EXPECT_FALSE(stored(*e, *empty_pos).has_value());
}

TEST(FormatRanges, PatchesMergeAndBordersAreReplacedWhole) {
  auto e = small_book();
  const storage::CellRect a1{0, 0, 0, 0};
  const base::CellId cell(0, 0x11);
  ASSERT_TRUE(storage::set_format_for_ranges(
      *e, kSheetId, std::span(&a1, 1),
      fmt_of(R"({"italic":true,"fontColor":"#FF0000","borders":{"top":{"style":"thin"}}})")));
  ASSERT_TRUE(storage::set_format_for_ranges(*e, kSheetId, std::span(&a1, 1),
                                             fmt_of(R"({"bold":true,"borders":{"left":{"style":"thick"}}})")));
  const auto f = stored(*e, cell);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->bold, true);
  EXPECT_EQ(f->italic, true);
  EXPECT_EQ(f->font_color, "#FF0000");
  ASSERT_TRUE(f->borders.has_value());
  EXPECT_FALSE(f->borders->top.has_value());
  EXPECT_EQ(f->borders->left->style, "thick");
  // The effective format layers the cell's own over the defaults.
  const CellFormat shown = storage::get_effective_cell_format(*e, kSheetId, cell, 0, 0);
  EXPECT_EQ(shown.bold, true);
  EXPECT_EQ(shown.font_family, model::default_cell_format().font_family);
}

TEST(FormatRanges, ClearKeepsOtherPropertiesAndDropsBareEntries) {
  auto e = small_book();
  const base::CellId a1(0, 0x11), b1(0, 0x12);
  document::CellProperties with_text;
  with_text.format = fmt_of(R"({"bold":true})");
  with_text.provenance = "import";
  document::write_cell_properties(e->storage, kSheetId, base::id_hex(a1), with_text);
  document::CellProperties bare;
  bare.format = fmt_of(R"({"bold":true})");
  document::write_cell_properties(e->storage, kSheetId, base::id_hex(b1), bare);
  const storage::CellRect row0{0, 0, 0, 1};
  auto done = storage::clear_format_for_ranges(*e, kSheetId, std::span(&row0, 1));
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->result.property_changes.size(), 2u);
  const auto kept = document::read_cell_properties(e->storage, kSheetId, base::id_hex(a1));
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(kept->format.has_value());
  EXPECT_EQ(kept->provenance, "import");
  EXPECT_FALSE(document::read_cell_properties(e->storage, kSheetId, base::id_hex(b1)).has_value());
}

TEST(FormatRanges, OneUndoStepAndAFormattedEmptyCellSurvivesARebuild) {
  auto e = small_book();
  const std::size_t depth = e->undo->undo_manager->undo_depth();
  // Past the sheet's 5 rows: the orders grow in the same step.
  const std::vector<storage::CellRect> ranges = {{3, 2, 3, 3}, {7, 1, 7, 1}};
  auto done = storage::set_format_for_ranges(*e, kSheetId, ranges, fmt_of(R"({"numberFormat":"0.00%"})"));
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(e->undo->undo_manager->undo_depth(), depth + 1);
  const base::CellId made = done->touched.back().cell;

  auto rebuilt = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().text();
  storage::StorageEngine& r = *rebuilt->engine;
  EXPECT_EQ(r.grid(kSheetId)->cell_at(7, 1), made);
  EXPECT_EQ(storage::get_effective_cell_format(r, kSheetId, made, 7, 1).number_format, "0.00%");
  EXPECT_EQ(stored(r, *r.grid(kSheetId)->cell_at(3, 3))->number_format, "0.00%");
}

TEST(FormatRanges, RefusalsWriteNothing) {
  auto e = small_book();
  const auto before = e->storage.doc->encode_full_state();
  const storage::CellRect r{0, 0, 0, 0};
  auto unknown = storage::set_format_for_ranges(*e, base::SheetId(0, 0x77), std::span(&r, 1), CellFormat{});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().text(),
            "Evaluation error: Sheet not found: SheetId(00000000-0000-0000-0000-000000000077)");
  // A per-cell range past the largest sheet, behind a good one.
  const std::vector<storage::CellRect> ranges = {{0, 0, 0, 0}, {1'048'576, 0, 1'048'576, 0}};
  EXPECT_FALSE(storage::set_format_for_ranges(*e, kSheetId, ranges, fmt_of(R"({"bold":true})")).has_value());
  // An inverted range formats nothing.
  const storage::CellRect inverted{2, 0, 1, 0};
  auto none = storage::clear_format_for_ranges(*e, kSheetId, std::span(&inverted, 1));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->touched.empty());
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
}

TEST(LineFormats, MergeGrowAndIgnoreBorders) {
  auto e = small_book();
  ASSERT_TRUE(storage::set_row_format(*e, kSheetId, 1, fmt_of(R"({"bold":true})")));
  ASSERT_TRUE(storage::set_row_format(*e, kSheetId, 1, fmt_of(R"({"italic":true})")));
  auto row = document::read_row_format(e->storage, kSheetId, 1, e->grid(kSheetId));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->bold, true);
  EXPECT_EQ(row->italic, true);
  // Column 9 lies past the sheet's 4 columns: the orders grow to reach it.
  ASSERT_TRUE(storage::set_col_format(*e, kSheetId, 9, fmt_of(R"({"borders":{"left":{"style":"thin"}},"bold":true})")));
  EXPECT_EQ(e->grid(kSheetId)->col_ids().size(), 10u);
  auto col = document::read_col_format(e->storage, kSheetId, 9, e->grid(kSheetId));
  ASSERT_TRUE(col.has_value());
  EXPECT_EQ(col->bold, true);
  EXPECT_FALSE(col->borders.has_value());
  // Layers: row over column under the cell.
  const CellFormat shown = storage::get_effective_cell_format(*e, kSheetId, base::CellId(0, 0x99), 1, 9);
  EXPECT_EQ(shown.bold, true);
  EXPECT_EQ(shown.italic, true);

  auto far = storage::set_row_format(*e, kSheetId, 1'048'576, CellFormat{});
  ASSERT_FALSE(far.has_value());
  EXPECT_EQ(far.error().kind, values::ComputeError::Kind::InvalidInput);
  auto unknown = storage::set_col_format(*e, base::SheetId(0, 0x77), 0, CellFormat{});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().text(), "Sheet not found: 00000000000000000000000000000077");
}

TEST(CollectPositions, OnlyBoundCellsInsideTheRectangle) {
  auto e = small_book();
  auto in = storage::collect_positions_in_rect(*e->grid(kSheetId), 0, 0, 1, 3);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].cell, base::CellId(0, 0x12));
  EXPECT_TRUE(storage::collect_positions_in_rect(*e->grid(kSheetId), 1, 4, 0, 3).empty());
}

}  // namespace
