#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "common/workbook_fixture.h"
#include "scheduler/data_tables.h"

namespace {

// No deadline in sight.
std::chrono::steady_clock::time_point far() { return std::chrono::steady_clock::now() + std::chrono::hours(24); }

using eval_test::RecalcBook;
using eval_test::show;
using values::CellErrorKind;
using values::CellValue;

std::string sheet_text(RecalcBook& book) {
  const auto id = book.workbook().sheet();
  return fmt::format("{:016x}{:016x}", id.v.hi, id.v.lo);
}

void add_region(RecalcBook& book, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1,
                std::optional<std::string> row_ref, std::optional<std::string> col_ref) {
  model::DataTableRegionDef d;
  d.sheet = sheet_text(book);
  d.start_row = r0;
  d.start_col = c0;
  d.end_row = r1;
  d.end_col = c1;
  d.row_input_ref = std::move(row_ref);
  d.col_input_ref = std::move(col_ref);
  book.mirror().data_table_regions().push_back(std::move(d));
}

TEST(DataTables, TableCallNameAndInputReferences) {
  RecalcBook book({{"A1", "1"}, {"B1", "=table(A1,A1)"}, {"C1", "=TaBlE(A1,A1)"}, {"D1", "=TABLES(A1)"}});
  auto tree = [&](std::string_view ref) { return book.sched().formulas.at(book.id(ref)).tree.get(); };
  EXPECT_TRUE(scheduler::is_table_call(*tree("B1")));
  EXPECT_TRUE(scheduler::is_table_call(*tree("C1")));
  EXPECT_FALSE(scheduler::is_table_call(*tree("D1")));

  using P = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(scheduler::parse_input_cell_ref("$B$1"), (P{{0, 1}}));
  EXPECT_EQ(scheduler::parse_input_cell_ref("B1"), (P{{0, 1}}));
  EXPECT_EQ(scheduler::parse_input_cell_ref("aa10"), (P{{9, 26}}));
  for (std::string_view bad : {"1B", "B0", "B-1", "A+1", "", "B", "B1x", "B99999999999"})
    EXPECT_EQ(scheduler::parse_input_cell_ref(bad), std::nullopt) << bad;
}

TEST(DataTables, DebugTextOfValues) {
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue::number(3)), "Number(3.0)");
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue::number(0.5)), "Number(0.5)");
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue::text("a\"b")), "Text(\"a\\\"b\")");
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue::boolean(true)), "Boolean(true)");
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue::error(CellErrorKind::Div0)), "Error(Div0, None)");
  EXPECT_EQ(scheduler::cell_value_debug_text(CellValue()), "Null");
}

// Row input A1 (5), chain B1 = A1*2, formula B2 = B1+1 left of the region;
// row values B3:B5, results C3:C5.
TEST(DataTables, OneInputRegionSubstitutesAndRestores) {
  RecalcBook book({{"A1", "5"},
                   {"B1", "=A1*2"},
                   {"B2", "=B1+1"},
                   {"B3", "1"},
                   {"B4", "2"},
                   {"B5", "3"},
                   {"C3", "=TABLE(A1,A1)"},
                   {"C4", "=TABLE(A1,A1)"},
                   {"C5", "=TABLE(A1,A1)"}});
  add_region(book, 2, 2, 4, 2, "A1", std::nullopt);
  testing::internal::CaptureStderr();
  book.full();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(show(book.value("C3")), "3");
  EXPECT_EQ(show(book.value("C4")), "5");
  EXPECT_EQ(show(book.value("C5")), "7");
  EXPECT_EQ(show(book.value("A1")), "5");
  EXPECT_EQ(show(book.value("B1")), "10");
  EXPECT_EQ(show(book.value("B2")), "11");
  const std::string first = fmt::format("[DT-EVAL] eval #1, overrides: [\"CellId({})=Number(1.0)\"]\n[DT-EVAL] result=Number(3.0)\n",
                                        base::uuid_hyphenated(book.id("A1").v));
  EXPECT_NE(err.find(first), std::string::npos) << err;

  // An edit of the input cell recalculates the region; it keeps the new value.
  book.set("A1", "6");
  EXPECT_EQ(show(book.value("C4")), "5");
  EXPECT_EQ(show(book.value("B1")), "12");
  EXPECT_EQ(show(book.value("A1")), "6");
}

// Two inputs: row input A1, column input A2; formula at the corner C3.
TEST(DataTables, TwoInputRegionTracesFirstThreeOnly) {
  RecalcBook book({{"A1", "0"}, {"A2", "0"}, {"C3", "=A1*10+A2"}, {"C4", "1"}, {"C5", "2"}, {"C6", "3"},
                   {"D3", "1"}, {"E3", "2"}, {"F3", "3"}, {"G3", "4"},
                   {"D4", "=TABLE(A1,A2)"}});
  add_region(book, 3, 3, 5, 6, "A1", "A2");
  testing::internal::CaptureStderr();
  auto r = book.full();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(show(book.value("D4")), "11");
  EXPECT_EQ(show(book.value("G4")), "14");
  EXPECT_EQ(show(book.value("E5")), "22");
  EXPECT_EQ(show(book.value("G6")), "34");  // created result cell
  EXPECT_EQ(show(book.value("C3")), "0");
  EXPECT_NE(err.find("eval #3,"), std::string::npos);
  EXPECT_EQ(err.find("eval #4,"), std::string::npos);
}

TEST(DataTables, SkippedRegionsGiveNothing) {
  RecalcBook book({{"A1", "5"}, {"B1", "=A1"}, {"B2", "=TABLE(A1,A1)"}, {"C2", "=TABLE(A1,A1)"}});
  add_region(book, 0, 1, 1, 1, "A1", std::nullopt);  // touches row 0
  add_region(book, 1, 2, 1, 2, "Z9", std::nullopt);  // no input cell
  auto out = scheduler::evaluate_data_tables(book.sched(), book.mirror(), {book.id("B2"), book.id("C2")}, far());
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(scheduler::evaluate_data_tables(book.sched(), book.mirror(), {}, far()).empty());
  EXPECT_FALSE(book.sched().data_table_active);
}

TEST(DataTables, DivisionErrorIsNotCalc) {
  RecalcBook book({{"A1", "1"}, {"B1", "=1/A1"}, {"B2", "0"}, {"C2", "=TABLE(A1,A1)"}});
  add_region(book, 1, 2, 1, 2, "A1", std::nullopt);
  auto out = scheduler::evaluate_data_tables(book.sched(), book.mirror(), {book.id("C2")}, far());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(show(out[0].second), "#DIV/0!");
  EXPECT_EQ(show(book.value("A1")), "1");
}

// An array formula in the chain shows its top-left element again after the
// region, and its record keeps the whole array.
TEST(DataTables, ArrayChainCellRestoredExactly) {
  RecalcBook book({{"A1", "2"}, {"D1", "=A1*{1,2}"}, {"B1", "=D1"}, {"B2", "7"}, {"C2", "=TABLE(A1,A1)"}});
  // The state an array result leaves: the top-left element shown, the
  // whole array in the record.
  book.mirror().set_value(book.id("D1"), CellValue::number(2));
  book.mirror().set_record_value(book.id("D1"), CellValue::array({CellValue::number(2), CellValue::number(4)}, 2));
  add_region(book, 1, 2, 1, 2, "A1", std::nullopt);
  auto out = scheduler::evaluate_data_tables(book.sched(), book.mirror(), {book.id("C2")}, far());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(show(out[0].second), "7");
  EXPECT_EQ(show(book.value("D1")), "2");
  const CellValue* rec = book.mirror().record_value(book.id("D1"));
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->is_array());
}

TEST(DataTables, DeadlineStopsAndRestores) {
  RecalcBook book({{"A1", "5"}, {"B1", "=A1*2"}, {"B2", "1"}, {"B3", "2"}, {"C2", "=TABLE(A1,A1)"}});
  add_region(book, 1, 2, 2, 2, "A1", std::nullopt);
  const auto passed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  auto out = scheduler::evaluate_data_tables(book.sched(), book.mirror(), {book.id("C2")}, passed);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(show(book.value("A1")), "5");
  EXPECT_EQ(show(book.value("B1")), "10");
  EXPECT_FALSE(book.sched().data_table_active);
}

}  // namespace

namespace {

// C3:E5 hold TABLE(B1,A1) without a definition; the row values stand in
// column B, the column values in row 2, the formula at B2.
TEST(DataTables, InferredRegionFromRecalculatedCell) {
  std::vector<std::pair<std::string, std::string>> cells{
      {"A1", "0"}, {"B1", "0"}, {"B2", "=B1*10+A1"}, {"B3", "1"}, {"B4", "2"}, {"B5", "3"},
      {"C2", "1"}, {"D2", "2"}, {"E2", "3"}};
  for (std::string_view r : {"C3", "D3", "E3", "C4", "D4", "E4", "C5", "D5", "E5"})
    cells.emplace_back(std::string(r), "=TABLE(B1,A1)");
  RecalcBook book({eval_test::SheetCells{"Sheet1", cells}});
  EXPECT_EQ(scheduler::cell_ref_to_a1(0, 0), "A1");
  EXPECT_EQ(scheduler::cell_ref_to_a1(9, 26), "AA10");
  testing::internal::CaptureStderr();
  auto out = scheduler::evaluate_data_tables(book.sched(), book.mirror(), {book.id("C3")}, far());
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[0].first, book.id("C3"));
  EXPECT_EQ(show(out[0].second), "11");
  EXPECT_EQ(out[8].first, book.id("E5"));
  EXPECT_EQ(show(out[8].second), "33");
  EXPECT_EQ(show(book.value("B2")), "0");
}

}  // namespace
