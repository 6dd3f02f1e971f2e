// Auto-fill through the executor: the report it answers, the words it reads,
// what lands in the sheet, and the same reading on a replica, after one undo
// and after a rebuild from the full state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "document/format_layers.h"
#include "document/workbook_document.h"
#include "json/writer.h"
#include "storage/merge_methods.h"
#include "storage/mutation_executor.h"

namespace {

using replica_test::column_texts;
using replica_test::columns_snapshot;

const base::SheetId kSheet{0, 1};

storage::AutoFill request(storage::CellRect source, storage::CellRect target, std::string direction = "down",
                          std::string mode = "auto") {
  return storage::AutoFill{kSheet, std::move(direction), std::move(mode), source, target, std::nullopt};
}

// The data report as JSON text, or the error's text.
std::string run(storage::StorageEngine& e, const storage::AutoFill& k) {
  auto out = storage::plain_result(storage::execute_mutation(e, k));
  if (!out) return "error: " + out.error().text();
  return out->data ? json::to_text(*out->data) : "no data";
}

TEST(AutoFill, ReportsPatternCountWarningsAndChanges) {
  replica_test::Pair p(columns_snapshot({{"1", "3"}, {}, {"=SUM(A1:A6)"}}, 8));
  auto& e = *p.origin;
  const std::string before = replica_test::grid_text(e, kSheet, 8, 3);
  EXPECT_EQ(run(e, request({0, 0, 1, 0}, {2, 0, 4, 0})),
            R"({"patternType":"date","filledCellCount":3,"warnings":[],"changes":[)"
            R"({"row":2,"col":0,"type":"value"},{"row":3,"col":0,"type":"value"},{"row":4,"col":0,"type":"value"}]})");
  EXPECT_EQ(column_texts(kSheet, e, 0, 6), (std::vector<std::string>{"1", "3", "5", "7", "9", ""}));
  EXPECT_EQ(column_texts(kSheet, e, 2, 1)[0], "25");  // recalculated
  p.expect_converged(kSheet, 8, 3);
  p.expect_one_undo_step(kSheet, 8, 3, before);
}

TEST(AutoFill, WordsInAnyCaseAndTheirDefaults) {
  struct Case {
    std::string direction, mode;
    std::optional<double> step;
    storage::CellRect target;
    std::vector<std::string> column;  // A1..A6 after the fill of A3:A4 (7, 8)
  };
  const std::vector<Case> cases = {
      {"UP", "Copy", std::nullopt, {0, 0, 1, 0}, {"7", "8", "7", "8", "", ""}},
      {"sideways", "Copy", std::nullopt, {4, 0, 5, 0}, {"", "", "7", "8", "7", "8"}},
      {"Down", "auto", std::nullopt, {4, 0, 5, 0}, {"", "", "7", "8", "9", "10"}},
      {"down", "LinearTrend", std::nullopt, {4, 0, 5, 0}, {"", "", "7", "8", "9", "10"}},
      {"down", "lineartrend", 3.0, {4, 0, 5, 0}, {"", "", "7", "8", "11", "14"}},
      {"up", "GROWTHTREND", std::nullopt, {0, 0, 1, 0}, {"1.75", "3.5", "7", "8", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction + " " + c.mode);
    auto e = engine_test::from_snapshot(columns_snapshot({{"", "", "7", "8"}}, 8));
    auto k = request({2, 0, 3, 0}, c.target, c.direction, c.mode);
    k.step_value = c.step;
    const std::string data = run(*e, k);
    ASSERT_EQ(data.find("error"), std::string::npos) << data;
    EXPECT_EQ(column_texts(kSheet, *e, 0, 6), c.column);
  }
  // Without a step value a series mode steps by 1.
  auto e = engine_test::from_snapshot(columns_snapshot({{"\"x\"", "5"}}, 8));
  EXPECT_NE(run(*e, request({1, 0, 1, 0}, {2, 0, 3, 0}, "down", "SERIES")).find(R"("patternType":"linear")"),
            std::string::npos);
  EXPECT_EQ(column_texts(kSheet, *e, 0, 4), (std::vector<std::string>{"x", "5", "6", "7"}));
}

TEST(AutoFill, FormulasMoveAndWarnWhenLeavingTheSheet) {
  replica_test::Pair p(columns_snapshot({{"1", "2", "3"}, {"=A1*2", "=A1+A3"}}, 8));
  auto& e = *p.origin;
  // Filling B1:B2 up from row 0 is impossible; fill B1:B2 down into B3:B4 and B2 up into B1.
  EXPECT_EQ(run(e, request({0, 1, 1, 1}, {2, 1, 3, 1})),
            R"({"patternType":"copy","filledCellCount":2,"warnings":[],"changes":[)"
            R"({"row":2,"col":1,"type":"formula"},{"row":3,"col":1,"type":"formula"}]})");
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 2, 1), "=A3*2");
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 3, 1), "=A3+A5");
  EXPECT_EQ(column_texts(kSheet, e, 1, 4)[2], "6");
  // One row up from B2 moves A1 off the sheet: that reference stays, the other moves.
  EXPECT_EQ(run(e, request({1, 1, 1, 1}, {0, 1, 0, 1}, "up")),
            R"({"patternType":"copy","filledCellCount":1,"warnings":[)"
            R"({"row":0,"col":1,"kind":{"type":"formulaRefOutOfBounds","ref_index":0}}],"changes":[)"
            R"({"row":0,"col":1,"type":"formula"}]})");
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 0, 1), "=A1+A2");
  p.expect_converged(kSheet, 8, 3);
}

TEST(AutoFill, FormatsMergesAndHiddenRows) {
  replica_test::Pair p(columns_snapshot({{"1"}, {"\"Mon\""}}, 8));
  auto& e = *p.origin;
  model::CellFormat bold;
  bold.bold = true;
  document::merge_cell_format_into_properties(e.storage, kSheet, base::id_hex(*e.mirror->cell_id_at(kSheet, 0, 0)),
                                              bold);
  ASSERT_TRUE(storage::merge_range(e, kSheet, {4, 1, 5, 1}).has_value());
  const std::vector<std::uint32_t> hidden = {2};
  document::mark_rows_hidden(*e.storage.doc, e.storage.sheets, kSheet, hidden);
  e.undo->undo_manager->reset();
  const std::string before = replica_test::grid_text(e, kSheet, 8, 2);

  // A format onto the empty target A2 makes its cell, which takes the value too.
  EXPECT_EQ(run(e, request({0, 0, 0, 1}, {1, 0, 5, 1}, "down", "copy")),
            R"({"patternType":"copy","filledCellCount":7,"warnings":[)"
            R"({"row":1,"col":0,"kind":{"type":"mergedCellsInTarget"}}],"changes":[)"
            R"({"row":1,"col":0,"type":"value"},{"row":1,"col":0,"type":"format"},{"row":1,"col":1,"type":"value"},)"
            R"({"row":3,"col":0,"type":"value"},{"row":3,"col":0,"type":"format"},{"row":3,"col":1,"type":"value"},)"
            R"({"row":4,"col":0,"type":"value"},{"row":4,"col":0,"type":"format"},{"row":4,"col":1,"type":"value"},)"
            R"({"row":5,"col":0,"type":"value"},{"row":5,"col":0,"type":"format"}]})");
  auto made = e.mirror->cell_id_at(kSheet, 1, 0);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(document::read_cell_format(e.storage, kSheet, base::id_hex(*made))->bold, std::optional<bool>(true));
  EXPECT_EQ(column_texts(kSheet, e, 0, 6), (std::vector<std::string>{"1", "1", "", "1", "1", "1"}));
  EXPECT_EQ(column_texts(kSheet, e, 1, 6), (std::vector<std::string>{"Mon", "Mon", "", "Mon", "Mon", ""}));
  p.expect_converged(kSheet, 8, 2);
  p.expect_one_undo_step(kSheet, 8, 2, before);

  // In automatic mode the hidden row takes no name: B4 continues from B2.
  auto auto_fill = request({0, 1, 0, 1}, {1, 1, 3, 1});
  EXPECT_NE(run(e, auto_fill).find(R"("filledCellCount":2)"), std::string::npos);
  EXPECT_EQ(column_texts(kSheet, e, 1, 4), (std::vector<std::string>{"Mon", "Tue", "", "Wed"}));
}

TEST(AutoFill, NothingToWriteAndRefusals) {
  auto e = engine_test::from_snapshot(columns_snapshot({{"1"}}, 8));
  // The target lies left of the source: no operations, still a full report.
  EXPECT_EQ(run(*e, request({0, 1, 0, 1}, {1, 0, 2, 0})),
            R"({"patternType":"copy","filledCellCount":0,"warnings":[],"changes":[]})");
  EXPECT_EQ(run(*e, request({0, 0, 0, 0}, {1, 0, 2, 0}, "down", "formats")),
            R"({"patternType":"copy","filledCellCount":0,"warnings":[],"changes":[]})");
  EXPECT_NE(run(*e, request({0, 0, 0, 0}, {1, 0, 1'048'575, 2})).find("cap of 2000000"), std::string::npos);
  EXPECT_NE(run(*e, request({0, 0, 0, 0}, {1, 0, 1'048'576, 0})).find("exceeds sheet bounds"), std::string::npos);
  auto other = request({0, 0, 0, 0}, {1, 0, 1, 0});
  other.sheet = base::SheetId{0, 9};
  EXPECT_EQ(run(*e, other).rfind("error", 0), 0u);
  EXPECT_EQ(column_texts(kSheet, *e, 0, 3), (std::vector<std::string>{"1", "", ""}));
}

}  // namespace
