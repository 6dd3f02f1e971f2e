// Subtotals: summary rows, their labels and SUBTOTAL formulas and the row
// groups, in both directions; keys compared as shown; removal of earlier
// summary rows; an editor failing part-way; and the run as one undo step that
// reads the same on a replica and after a rebuild.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "document/sheet_records_doc.h"
#include "storage/mutation_executor.h"
#include "storage/outline_groups.h"
#include "storage/subtotals.h"

namespace {

using replica_test::column_texts;
using replica_test::columns_snapshot;
using storage::SubtotalFunction;
using storage::SubtotalOptions;

const base::SheetId kSheet{0, 1};

// Header in row 0; keys a, a, b, b, b in column A, amounts 1..5 in column C.
std::string example_snapshot() {
  return columns_snapshot({{R"("Key")", R"("a")", R"("a")", R"("b")", R"("b")", R"("b")"},
                           {},
                           {R"("Amt")", "1", "2", "3", "4", "5"}});
}

SubtotalOptions sum_of_c(bool below = true) {
  return {.group_by_column = 0, .function = SubtotalFunction::Sum, .subtotal_columns = {2},
          .replace_existing = true, .summary_below_data = below};
}

// The row groups as "start-end", top down.
std::string groups(const storage::StorageEngine& e) {
  auto config = document::read_sheet_grouping(e.storage.sheets, kSheet);
  std::sort(config.row_groups.begin(), config.row_groups.end(),
            [](const auto& a, const auto& b) { return a.start < b.start; });
  std::string out;
  for (const auto& g : config.row_groups) out += fmt::format("{}{}-{}", out.empty() ? "" : ",", g.start, g.end);
  return out;
}

// What a user edits in each of the first rows of a column.
std::vector<std::string> inputs(const storage::StorageEngine& e, std::uint32_t col, std::uint32_t rows) {
  std::vector<std::string> out;
  for (std::uint32_t r = 0; r < rows; ++r) out.push_back(storage::read_cell_at(e, kSheet, r, col));
  return out;
}

std::string build_counts(storage::StorageEngine& e, const storage::CellRect& rect, const SubtotalOptions& opts) {
  storage::EngineSheetEditor editor(e);
  auto made = storage::build_subtotals(e, editor, kSheet, rect, opts);
  if (!made) return made.error().text();
  return fmt::format("{}/{} {}..{} {}..{}", made->rows_inserted, made->groups_created, made->range.start_row,
                     made->range.end_row, made->range.start_col, made->range.end_col);
}

TEST(Subtotals, BuildsSummaryRowsAndGroups) {
  struct Case {
    std::string name;
    std::string snapshot;
    storage::CellRect rect;
    SubtotalOptions options;
    std::string counts;  // inserted/created, rows, columns of the outcome
    std::vector<std::string> key_col;
    std::uint32_t formula_col;
    std::vector<std::string> formulas;  // inputs of formula_col
    std::string groups;
  };
  const std::vector<Case> cases = {
      {"summary below", example_snapshot(), {0, 0, 5, 2}, sum_of_c(), "2/2 0..7 0..2",
       {"Key", "a", "a", "a Total", "b", "b", "b", "b Total"}, 2,
       {"Amt", "1", "2", "=SUBTOTAL(109,C2:C3)", "3", "4", "5", "=SUBTOTAL(109,C5:C7)"}, "1-3,4-7"},
      {"summary above", example_snapshot(), {0, 0, 5, 2}, sum_of_c(false), "2/2 0..7 0..2",
       {"Key", "a Total", "a", "a", "b Total", "b", "b", "b"}, 2,
       {"Amt", "=SUBTOTAL(109,C3:C4)", "1", "2", "=SUBTOTAL(109,C6:C8)", "3", "4", "5"}, "1-3,4-7"},
      {"only the header row", example_snapshot(), {0, 0, 0, 2}, sum_of_c(), "0/0 0..0 0..2",
       {"Key", "a", "a"}, 2, {"Amt", "1", "2"}, ""},
      {"one data row", example_snapshot(), {0, 0, 1, 2}, sum_of_c(), "1/1 0..2 0..2",
       {"Key", "a", "a Total", "a"}, 2, {"Amt", "1", "=SUBTOTAL(109,C2:C2)", "2"}, "1-2"},
      {"keys compared as shown", columns_snapshot({{R"("K")", "1", R"("1")", R"("x")", R"("X")"}, {"0", "1", "2", "3", "4"}}),
       {0, 0, 4, 1}, {.group_by_column = 0, .function = SubtotalFunction::Count, .subtotal_columns = {1}}, "3/3 0..7 0..1",
       {"K", "1", "1", "1 Total", "x", "x Total", "X", "X Total"}, 1,
       {"0", "1", "2", "=SUBTOTAL(102,B2:B3)", "3", "=SUBTOTAL(102,B5:B5)", "4", "=SUBTOTAL(102,B7:B7)"},
       "1-3,4-5,6-7"},
      {"an empty key", columns_snapshot({{R"("K")", "", ""}, {}, {R"("Amt")", "1", "2"}}), {0, 0, 2, 2}, sum_of_c(),
       "1/1 0..3 0..2", {"K", "", "", " Total"}, 2, {"Amt", "1", "2", "=SUBTOTAL(109,C2:C3)"}, "1-3"},
      {"column letters past Z", example_snapshot(), {0, 0, 2, 2},
       {.group_by_column = 0, .function = SubtotalFunction::CountNums, .subtotal_columns = {27}}, "1/1 0..3 0..27",
       {"Key", "a", "a", "a Total"}, 27, {"", "", "", "=SUBTOTAL(103,AB2:AB3)"}, "1-3"},
      {"no subtotal columns", example_snapshot(), {0, 0, 5, 2},
       {.group_by_column = 0, .function = SubtotalFunction::Sum, .subtotal_columns = {}}, "2/2 0..7 0..0",
       {"Key", "a", "a", "a Total", "b", "b", "b", "b Total"}, 2, {"Amt", "1", "2", "", "3", "4", "5", ""},
       "1-3,4-7"},
      // A key that looks like a formula gives a label that is text.
      {"a key beginning with =", columns_snapshot({{R"("K")", R"("=x")"}, {"0", "7"}}), {0, 0, 1, 1},
       {.group_by_column = 0, .function = SubtotalFunction::Max, .subtotal_columns = {1}}, "1/1 0..2 0..1",
       {"K", "=x", "=x Total"}, 1, {"0", "7", "=SUBTOTAL(104,B2:B2)"}, "1-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = engine_test::from_snapshot(c.snapshot);
    EXPECT_EQ(build_counts(*e, c.rect, c.options), c.counts);
    EXPECT_EQ(column_texts(kSheet, *e, 0, static_cast<std::uint32_t>(c.key_col.size())), c.key_col);
    EXPECT_EQ(inputs(*e, c.formula_col, static_cast<std::uint32_t>(c.formulas.size())), c.formulas);
    EXPECT_EQ(groups(*e), c.groups);
  }
}

TEST(Subtotals, FormulasComputeAndTheRunIsOneUndoStep) {
  replica_test::Pair p(example_snapshot());
  auto& e = *p.origin;
  e.undo->undo_manager->reset();
  const std::string before = replica_test::grid_text(e, kSheet, 9, 3);
  auto out = storage::execute_mutation(e, storage::CreateSubtotals{kSheet, {0, 0, 5, 2}, sum_of_c()});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out)) << std::get<storage::MutationFailed>(out).error.text();
  EXPECT_EQ(column_texts(kSheet, e, 2, 8), (std::vector<std::string>{"Amt", "1", "2", "3", "3", "4", "5", "12"}));
  EXPECT_EQ(groups(e), "1-3,4-7");
  p.expect_converged(kSheet, 9, 3);
  EXPECT_EQ(groups(*p.replica), "1-3,4-7");
  p.expect_one_undo_step(kSheet, 9, 3, before);
  EXPECT_EQ(groups(e), "1-3,4-7");
  p.step(false);
  EXPECT_EQ(groups(e), "");
  p.sync();
  EXPECT_EQ(groups(*p.replica), "");
}

TEST(Subtotals, ReplacingEarlierSummaryRows) {
  // The second run removes the first one's summary rows and groups; its
  // range keeps its length, so the two rows freed at its end form a run.
  auto e = engine_test::from_snapshot(example_snapshot());
  ASSERT_EQ(build_counts(*e, {0, 0, 5, 2}, sum_of_c()), "2/2 0..7 0..2");
  EXPECT_EQ(build_counts(*e, {0, 0, 7, 2}, sum_of_c(false)), "3/3 0..10 0..2");
  EXPECT_EQ(column_texts(kSheet, *e, 0, 11), (std::vector<std::string>{"Key", "a Total", "a", "a", "b Total", "b", "b",
                                                                        "b", " Total", "", ""}));
  EXPECT_EQ(inputs(*e, 2, 5), (std::vector<std::string>{"Amt", "=SUBTOTAL(109,C3:C4)", "1", "2", "=SUBTOTAL(109,C6:C8)"}));
  EXPECT_EQ(groups(*e), "1-3,4-7,8-10");

  // A user's formula calling subtotal counts too, in any letter case.
  auto f = engine_test::from_snapshot(
      columns_snapshot({{R"("K")", R"("a")", R"("a")", R"("t")"}, {}, {R"("Amt")", "1", "2", "=subtotal(9,C2:C3)*2"}}));
  ASSERT_TRUE(storage::create_row_group(*f, kSheet, 1, 3));
  EXPECT_EQ(build_counts(*f, {0, 0, 3, 2}, sum_of_c()), "2/2 0..5 0..2");
  EXPECT_EQ(column_texts(kSheet, *f, 0, 6), (std::vector<std::string>{"K", "a", "a", "a Total", "", " Total"}));
  EXPECT_EQ(inputs(*f, 2, 4), (std::vector<std::string>{"Amt", "1", "2", "=SUBTOTAL(109,C2:C3)"}));
  EXPECT_EQ(groups(*f), "1-3,4-5");
}

TEST(Subtotals, RemovalWithoutSummaryRowsChangesNothing) {
  auto e = engine_test::from_snapshot(example_snapshot());
  ASSERT_TRUE(storage::create_row_group(*e, kSheet, 1, 2));
  const std::string state = e->storage.doc->encode_full_state();
  storage::EngineSheetEditor editor(*e);
  ASSERT_TRUE(storage::remove_subtotal_rows(*e, editor, kSheet, {0, 0, 5, 2}));
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
  EXPECT_EQ(groups(*e), "1-2");
}

TEST(Subtotals, TheOutlineLevelLimitSkipsOnlyTheGroups) {
  auto e = engine_test::from_snapshot(example_snapshot());
  for (std::uint32_t level = 0; level < storage::kMaxOutlineLevel; ++level)
    ASSERT_TRUE(storage::create_row_group(*e, kSheet, 0, 11));
  EXPECT_EQ(build_counts(*e, {0, 0, 5, 2}, {.group_by_column = 0, .function = SubtotalFunction::Sum,
                                            .subtotal_columns = {2}, .replace_existing = false}),
            "2/0 0..7 0..2");
  EXPECT_EQ(column_texts(kSheet, *e, 2, 8), (std::vector<std::string>{"Amt", "1", "2", "3", "3", "4", "5", "12"}));
  EXPECT_EQ(document::read_sheet_grouping(e->storage.sheets, kSheet).row_groups.size(), storage::kMaxOutlineLevel);
}

// The engine's editor, failing from its n-th cell write on; every call logged.
class FailingEditor : public storage::EngineSheetEditor {
 public:
  FailingEditor(storage::StorageEngine& e, int fail_at) : EngineSheetEditor(e), fail_at_(fail_at) {}
  std::vector<std::string> log;

  std::expected<void, values::ComputeError> set_cell_input(base::SheetId s, std::uint32_t r, std::uint32_t c,
                                                           std::string_view in) override {
    if (auto failed = write("input", r, c)) return std::unexpected(*failed);
    return EngineSheetEditor::set_cell_input(s, r, c, in);
  }
  std::expected<void, values::ComputeError> set_cell_text(base::SheetId s, std::uint32_t r, std::uint32_t c,
                                                          std::string_view text) override {
    if (auto failed = write("text", r, c)) return std::unexpected(*failed);
    return EngineSheetEditor::set_cell_text(s, r, c, text);
  }
  std::expected<void, values::ComputeError> insert_rows(base::SheetId s, std::uint32_t at, std::uint32_t n) override {
    log.push_back(fmt::format("insert {}", at));
    return EngineSheetEditor::insert_rows(s, at, n);
  }
  std::expected<void, values::ComputeError> delete_rows(base::SheetId s, std::uint32_t at, std::uint32_t n) override {
    log.push_back(fmt::format("delete {}", at));
    return EngineSheetEditor::delete_rows(s, at, n);
  }

 private:
  std::optional<values::ComputeError> write(const char* what, std::uint32_t r, std::uint32_t c) {
    log.push_back(fmt::format("{} {},{}", what, r, c));
    if (++writes_ == fail_at_) return values::ComputeError::invalid_input("write refused");
    return std::nullopt;
  }
  int fail_at_;
  int writes_ = 0;
};

TEST(Subtotals, StopsAtTheEditorsFirstError) {
  replica_test::Pair p(example_snapshot());
  auto& e = *p.origin;
  e.undo->undo_manager->reset();
  const std::string before = replica_test::grid_text(e, kSheet, 9, 3);
  FailingEditor editor(e, 3);
  {
    storage::OneUndoStep step(e.undo.get());
    auto made = storage::build_subtotals(e, editor, kSheet, {0, 0, 5, 2}, sum_of_c());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), "Invalid input: write refused");
  }
  EXPECT_EQ(editor.log, (std::vector<std::string>{"insert 6", "text 6,0", "input 6,2", "insert 3", "text 3,0"}));
  EXPECT_EQ(column_texts(kSheet, e, 0, 8), (std::vector<std::string>{"Key", "a", "a", "", "b", "b", "b", "b Total"}));
  EXPECT_EQ(groups(e), "");
  // One undo takes back the half-built run.
  p.step(false);
  EXPECT_EQ(replica_test::grid_text(e, kSheet, 9, 3), before);
  p.expect_converged(kSheet, 9, 3);
}

TEST(Subtotals, RefusalsComeBeforeAnyWrite) {
  auto e = engine_test::from_snapshot(example_snapshot());
  const std::string state = e->storage.doc->encode_full_state();
  FailingEditor editor(*e, 0);
  auto unknown = storage::build_subtotals(*e, editor, base::SheetId{0, 9}, {0, 0, 5, 2}, sum_of_c());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, values::ComputeError::Kind::SheetNotFound);
  auto wide = storage::build_subtotals(*e, editor, kSheet, {0, 0, 5, 2},
                                       {.group_by_column = 0, .function = SubtotalFunction::Sum,
                                        .subtotal_columns = {2, 16384}});
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().kind, values::ComputeError::Kind::InvalidInput);
  EXPECT_TRUE(editor.log.empty());
  auto out = storage::execute_mutation(*e, storage::CreateSubtotals{base::SheetId{0, 9}, {0, 0, 5, 2}, sum_of_c()});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(out));
  EXPECT_EQ(std::get<storage::MutationFailed>(out).error.kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
}

}  // namespace
