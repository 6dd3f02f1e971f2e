// Sorting a range through the executor: the order of keys, which cells move,
// formulas that follow their cells, and the same reading on a replica, after
// undo and redo and after a rebuild from the full state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "storage/mutation_executor.h"

namespace {

using replica_test::columns_snapshot;
using storage::SortBy;
using storage::SortCriterion;
using storage::SortDirection;

const base::SheetId kSheet{0, 1};
constexpr SortDirection kAsc = SortDirection::Asc;
constexpr SortDirection kDesc = SortDirection::Desc;

std::vector<std::string> column(const storage::StorageEngine& e, std::uint32_t col, std::uint32_t rows) {
  return replica_test::column_texts(kSheet, e, col, rows);
}

storage::MutationOutput sort(storage::StorageEngine& e, storage::CellRect rect, std::vector<SortCriterion> criteria,
                             bool headers = false) {
  return storage::execute_mutation(e, storage::SortRange{{std::move(criteria), headers}, kSheet, rect});
}

std::uint32_t rows_moved(const storage::MutationOutput& out) {
  const auto& r = std::get<storage::MutationPlain>(out).result;
  EXPECT_EQ(r.sorting_changes.size(), 1u);
  return r.sorting_changes.empty() ? 0 : r.sorting_changes[0].rows_moved;
}

TEST(SortRange, KeyOrders) {
  struct Case {
    std::string name;
    std::vector<std::string> a, b;  // column A (keys) and B, rows 0..
    std::vector<SortCriterion> criteria;
    bool headers;
    std::vector<std::string> want_a, want_b;
  };
  const std::vector<Case> cases = {
      {"blanks first ascending", {"3", "", "1"}, {}, {{0, kAsc, SortBy::Value, false}}, false, {"", "1", "3"}, {}},
      {"blanks first descending", {"3", "", "1"}, {}, {{0, kDesc, SortBy::Value, false}}, false, {"", "3", "1"}, {}},
      {"kinds ascending",
       {R"("b")", "2", "true", "=1/0"}, {}, {{0, kAsc, SortBy::Value, false}}, false,
       {"#DIV/0!", "TRUE", "2", "b"}, {}},
      {"kinds descending",
       {"2", "=NA()", R"("b")", "false"}, {}, {{0, kDesc, SortBy::Value, false}}, false,
       {"b", "2", "FALSE", "#N/A"}, {}},
      {"natural order without case",
       {R"("Item10")", R"("item9")", R"("ITEM1")"}, {}, {{0, kAsc, SortBy::Value, false}}, false,
       {"ITEM1", "item9", "Item10"}, {}},
      {"natural order with case",
       {R"("Item10")", R"("item9")", R"("ITEM1")"}, {}, {{0, kAsc, SortBy::Value, true}}, false,
       {"ITEM1", "Item10", "item9"}, {}},
      // Lower-cased texts compare by their bytes.
      {"full lower-casing", {R"("b")", R"("Äb")", R"("äa")"}, {}, {{0, kAsc, SortBy::Value, false}}, false,
       {"b", "äa", "Äb"}, {}},
      {"equal keys keep their order",
       {"1", "2", "1", "1"}, {R"("x")", R"("w")", R"("y")", R"("z")"}, {{0, kDesc, SortBy::Value, false}}, false,
       {"2", "1", "1", "1"}, {"w", "x", "y", "z"}},
      {"second key breaks ties",
       {"1", "2", "1"}, {"5", "0", "4"}, {{0, kAsc, SortBy::Value, false}, {1, kAsc, SortBy::Value, false}}, false,
       {"1", "1", "2"}, {"4", "5", "0"}},
      {"color sorts as value", {"3", "1", "2"}, {}, {{0, kAsc, SortBy::Color, false}}, false, {"1", "2", "3"}, {}},
      {"header row stays", {R"("h")", "3", "1"}, {}, {{0, kAsc, SortBy::Value, false}}, true, {"h", "1", "3"}, {}},
      // The range's first cell in the key column is empty: the key still sorts.
      {"key with an empty first cell", {"", "5", "3"}, {}, {{0, kAsc, SortBy::Value, false}}, false,
       {"", "3", "5"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = engine_test::from_snapshot(columns_snapshot({c.a, c.b}));
    const auto n = static_cast<std::uint32_t>(c.a.size());
    auto out = sort(*e, {0, 0, n - 1, 1}, c.criteria, c.headers);
    ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
    EXPECT_EQ(column(*e, 0, n), c.want_a);
    if (!c.want_b.empty()) {
      EXPECT_EQ(column(*e, 1, n), c.want_b);
    }
  }
}

TEST(SortRange, SplitDigitRuns) {
  EXPECT_TRUE(storage::split_digit_runs("").empty());
  EXPECT_EQ(storage::split_digit_runs("ab12c3"), (std::vector<std::string_view>{"ab", "12", "c", "3"}));
  EXPECT_EQ(storage::split_digit_runs("007"), (std::vector<std::string_view>{"007"}));
}

TEST(SortRange, OnlyTheRangesColumnsMove) {
  // Key in A, range B:C, a cell beside it in D.
  auto e = engine_test::from_snapshot(
      columns_snapshot({{"3", "1", "2"}, {R"("c")", R"("a")", R"("b")"}, {"30", "10", "20"}, {"7", "8", "9"}}));
  auto out = sort(*e, {0, 1, 2, 2}, {{0, kAsc, SortBy::Value, false}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  EXPECT_EQ(rows_moved(out), 3u);
  EXPECT_EQ(column(*e, 0, 3), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(column(*e, 1, 3), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(column(*e, 2, 3), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(column(*e, 3, 3), (std::vector<std::string>{"7", "8", "9"}));
}

TEST(SortRange, FormulasFollowTheirCellsEverywhere) {
  // Rows 1..4 sorted by A (row 3 stays). B2 reads its own row, B3 a cell
  // outside the range, D1 (outside) reads A2, and C5 holds the text "=x".
  replica_test::Pair p(columns_snapshot({{"", "40", "10", "30", "20"},
                                 {"", "=A2*2", "=A3+E1", "", ""},
                                 {"", "", "", "", R"("=x")"},
                                 {"=A2", "", "", "", ""},
                                 {"1", "", "", "", ""}}));
  auto& e = *p.origin;
  const std::string before = replica_test::grid_text(e, kSheet, 6, 5);
  const auto depth = e.undo->undo_manager->undo_depth();
  auto out = sort(e, {1, 0, 4, 2}, {{0, kAsc, SortBy::Value, false}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  EXPECT_EQ(rows_moved(out), 3u);
  EXPECT_EQ(e.undo->undo_manager->undo_depth(), depth + 1);
  EXPECT_EQ(column(e, 0, 5), (std::vector<std::string>{"", "10", "20", "30", "40"}));
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 4, 1), "=A5*2");
  EXPECT_EQ(column(e, 1, 5)[4], "80");
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 1, 1), "=A2+E1");
  EXPECT_EQ(column(e, 1, 5)[1], "11");
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 0, 3), "=A5");
  EXPECT_EQ(column(e, 3, 1)[0], "40");
  // The text moved with row 5 to row 3 and is still a text.
  const values::CellValue* text = e.mirror->value_at(kSheet, 2, 2);
  ASSERT_TRUE(text && text->is_text());
  EXPECT_EQ(text->text_view(), "=x");
  EXPECT_FALSE(e.mirror->has_formula_at(kSheet, 2, 2));
  // The change set draws every place a cell left or took.
  ASSERT_TRUE(e.pending_recalc.has_value());
  auto listed = [&](std::uint32_t r, std::uint32_t c) {
    const auto& cells = e.pending_recalc->changed_cells;
    return std::any_of(cells.begin(), cells.end(), [&](const auto& x) { return x.row == r && x.col == c; });
  };
  EXPECT_TRUE(listed(4, 1));
  EXPECT_TRUE(listed(2, 1));  // B3 is empty now
  p.expect_converged(kSheet, 6, 5);
  p.expect_one_undo_step(kSheet, 6, 5, before);
  // Editing the moved key recalculates the formula that followed it.
  ASSERT_TRUE(storage::set_cell(e, kSheet, *e.mirror->cell_id_at(kSheet, 4, 0), 4, 0, "50").has_value());
  EXPECT_EQ(column(e, 1, 5)[4], "100");
  EXPECT_EQ(column(e, 3, 1)[0], "50");
}

TEST(SortRange, RangesFollowTheirCornerCells) {
  replica_test::Pair p(columns_snapshot({{"3", "1", "2"}, {}, {}, {"=SUM(A1:A2)"}}));
  auto out = sort(*p.origin, {0, 0, 2, 0}, {{0, kAsc, SortBy::Value, false}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  // A1 (3) went to row 3 and A2 (1) to row 1.
  EXPECT_EQ(storage::read_cell_at(*p.origin, kSheet, 0, 3), "=SUM(A3:A1)");
  EXPECT_EQ(column(*p.origin, 3, 1)[0], "6");
  p.expect_converged(kSheet, 4, 4);
}

TEST(SortRange, NothingToMove) {
  struct Case {
    std::string name;
    std::vector<std::string> a;
    storage::CellRect rect;
    bool headers;
  };
  const std::vector<Case> cases = {
      {"already sorted", {"1", "2", "3"}, {0, 0, 2, 0}, false},
      {"one data row under a header", {"9", "1"}, {0, 0, 1, 0}, true},
      {"a range reaching past the sheet's order", {"1", "2", "3"}, {0, 0, 1'000'000, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = engine_test::from_snapshot(columns_snapshot({c.a}, 3));
    const auto depth = e->undo->undo_manager->undo_depth();
    auto out = sort(*e, c.rect, {{0, kAsc, SortBy::Value, false}}, c.headers);
    ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
    EXPECT_EQ(rows_moved(out), 0u);
    EXPECT_EQ(e->undo->undo_manager->undo_depth(), depth);
    EXPECT_EQ(e->grid(kSheet)->row_ids().size(), 3u);
  }
}

TEST(SortRange, RowsPastTheOrderTakeNoPart) {
  // Blanks first would push the cells past the sheet's last row.
  auto e = engine_test::from_snapshot(columns_snapshot({{"3", "1", "2"}}, 3));
  auto out = sort(*e, {0, 0, 50, 0}, {{0, kAsc, SortBy::Value, false}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  EXPECT_EQ(column(*e, 0, 3), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(e->grid(kSheet)->row_ids().size(), 3u);
}

TEST(SortRange, Refusals) {
  auto e = engine_test::from_snapshot(columns_snapshot({{"3", "1"}}));
  auto error_of = [](const storage::MutationOutput& out) {
    const auto* f = std::get_if<storage::MutationFailed>(&out);
    return f ? f->error.text() : std::string("accepted");
  };
  // No criteria is reported before the range.
  EXPECT_EQ(error_of(sort(*e, {5, 0, 1, 0}, {})),
            "Invalid input: sortRange requires at least one sort criterion");
  EXPECT_EQ(error_of(sort(*e, {5, 0, 1, 0}, {{0, kAsc, SortBy::Value, false}})),
            "Invalid input: Invalid range: start (5,0) > end (1,0)");
  EXPECT_EQ(error_of(sort(*e, {0, 0, 1, 0}, {{16'384, kAsc, SortBy::Value, false}})),
            "Invalid input: sort column 16384 exceeds sheet bounds (16384)");
  auto missing = storage::execute_mutation(
      *e, storage::SortRange{{{{0, kAsc, SortBy::Value, false}}, false}, base::SheetId{0, 9}, {0, 0, 1, 0}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(missing));
  EXPECT_EQ(std::get<storage::MutationFailed>(missing).error.kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(column(*e, 0, 2), (std::vector<std::string>{"3", "1"}));
}

}  // namespace
