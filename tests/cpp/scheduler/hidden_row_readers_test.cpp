#include "scheduler/hidden_row_readers.h"

#include <gtest/gtest.h>

#include "common/workbook_fixture.h"
#include "scheduler/name_registration.h"

namespace {

using eval_test::RecalcBook;
using eval_test::SheetCells;
using eval_test::show;
using values::CellValue;

// A1:A5 hold 1, 2, 4, 8, 16: hiding row 2 takes 2 off every total.
struct HiddenRowReaders : ::testing::Test {
  RecalcBook book{std::vector<SheetCells>{
      {"Sheet1",
       {{"A1", "1"},
        {"A2", "2"},
        {"A3", "4"},
        {"A4", "8"},
        {"A5", "16"},
        {"B1", "=SUBTOTAL(109,A1:A5)"},
        {"B2", "=aggregate(9,5,A1:A5)"},
        {"B4", "=LEN(\"SUBTOTAL(\")+LEN(\"AGGREGATE(\")+A1"},
        {"B5", "=SUM(A1:A5)"}}},
      {"Other", {{"A1", "=SUBTOTAL(109,Sheet1!A1:A5)"}}}}};

  // A name whose definition calls SUBTOTAL, and a cell that reads it.
  void SetUp() override {
    scheduler::register_defined_name(book.sched(), book.mirror(), mirror::NameScope::workbook(), "Tot",
                                     model::NamedRangeDef{.name = "Tot", .raw_expression = "=SUBTOTAL(109,Sheet1!A1:A5)"});
    book.set("B3", "=Tot*1");
  }
};

// Marks a cell with a value no recalculation gives, to see whether one ran.
void stamp(RecalcBook& book, std::string_view ref) { book.mirror().set_value(book.id(ref), CellValue::number(-7)); }

scheduler::RecalcResult recalc_readers(RecalcBook& book, std::size_t sheet) {
  const base::SheetId sheets[] = {book.workbook().sheet(sheet)};
  auto r = scheduler::recalc_hidden_row_readers(book.sched(), book.mirror(), sheets);
  EXPECT_TRUE(r.has_value());
  return r ? std::move(*r) : scheduler::RecalcResult{};
}

TEST_F(HiddenRowReaders, CallersOfSubtotalAndAggregateAndTheirNamesRecalculate) {
  for (const char* ref : {"B1", "B2", "B3", "Other!A1"}) EXPECT_EQ(show(book.value(ref)), "31") << ref;
  stamp(book, "B4");
  stamp(book, "B5");
  book.workbook().hide_row(2);
  auto r = recalc_readers(book, 0);
  for (const char* ref : {"B1", "B2", "B3", "Other!A1"}) EXPECT_EQ(show(book.value(ref)), "29") << ref;
  EXPECT_EQ(r.changed_cells.size(), 4u);
  // Quoting the names, or reading the rows without skipping hidden ones,
  // makes no reader.
  EXPECT_EQ(show(book.value("B4")), "-7");
  EXPECT_EQ(show(book.value("B5")), "-7");

  // Rows hidden on another sheet leave the readers of this one alone, wherever
  // they stand.
  stamp(book, "B1");
  stamp(book, "Other!A1");
  book.workbook().hide_row(1, 1);
  EXPECT_TRUE(recalc_readers(book, 1).changed_cells.empty());
  EXPECT_EQ(show(book.value("B1")), "-7");
  EXPECT_EQ(show(book.value("Other!A1")), "-7");
}

TEST_F(HiddenRowReaders, MarksFollowRebuildsAndRegistrations) {
  auto& graph = book.sched().graph;
  const auto wb = mirror::NameScope::workbook();
  const base::CellId tot = *book.mirror().names().node_id_of(wb, "Tot");
  auto marked = [&] {
    std::vector<std::string> out;
    for (const char* ref : {"B1", "B2", "B3", "B4", "B5", "Other!A1"})
      if (graph.reads_hidden_rows(book.id(ref))) out.push_back(ref);
    if (graph.reads_hidden_rows(tot)) out.push_back("Tot");
    return out;
  };
  const std::vector<std::string> readers{"B1", "B2", "Other!A1", "Tot"};
  EXPECT_EQ(marked(), readers);

  ASSERT_TRUE(scheduler::rebuild_graph_and_recalc(book.sched(), book.mirror()).has_value());
  EXPECT_EQ(marked(), readers);
  stamp(book, "B3");
  book.workbook().hide_row(2);
  recalc_readers(book, 0);
  EXPECT_EQ(show(book.value("B3")), "29");  // through the name's node

  // Registered again: the mark follows the new text, and goes with the formula.
  book.set("B5", "=SUBTOTAL(9,A1:A5)");
  book.set("B1", "=SUM(A1:A5)");
  book.set("B2", "5");
  scheduler::register_defined_name_formula(book.sched(), book.mirror(), wb, "Tot", "=SUM(Sheet1!A1:A5)");
  EXPECT_EQ(marked(), (std::vector<std::string>{"B5", "Other!A1"}));
  scheduler::register_defined_name_formula(book.sched(), book.mirror(), wb, "Tot", "=AGGREGATE(9,5,Sheet1!A1:A5)");
  EXPECT_TRUE(graph.reads_hidden_rows(tot));
  scheduler::unregister_defined_name(book.sched(), book.mirror(), wb, "Tot");
  EXPECT_FALSE(graph.reads_hidden_rows(tot));
}

}  // namespace
