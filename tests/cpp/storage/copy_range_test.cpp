// Copying ranges through the executor: where cells land, how copied formulas
// move, what each copy type writes, and the same reading on a replica, after
// undo and redo and after a rebuild from the full state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "document/format_layers.h"
#include "storage/mutation_executor.h"

namespace {

using replica_test::column_texts;
using replica_test::columns_snapshot;
using storage::CopyType;

const base::SheetId kSheet{0, 1};
const base::SheetId kOther{0, 2};

storage::MutationOutput copy(storage::StorageEngine& e, storage::CellRect source, std::uint32_t row, std::uint32_t col,
                             CopyType type = CopyType::All, bool skip_blanks = false, bool transpose = false,
                             base::SheetId target = kSheet) {
  return storage::execute_mutation(
      e, storage::CopyRange{kSheet, target, source, row, col, type, skip_blanks, transpose});
}

std::string error_of(const storage::MutationOutput& out) {
  const auto* f = std::get_if<storage::MutationFailed>(&out);
  return f ? f->error.text() : std::string();
}

// The text a user edits at a place, or the value shown when that is the same.
std::string input_at(const storage::StorageEngine& e, std::uint32_t row, std::uint32_t col, base::SheetId sheet = kSheet) {
  return storage::read_cell_at(e, sheet, row, col);
}

TEST(CopyRange, TransposedSourceLandsTurned) {
  // 3 rows x 2 columns: row r holds r*10 and r*10+1.
  auto e = engine_test::from_snapshot(columns_snapshot({{"0", "10", "20"}, {"1", "11", "21"}}, 4));
  ASSERT_EQ(error_of(copy(*e, {0, 0, 2, 1}, 10, 10, CopyType::All, false, true)), "");
  for (std::uint32_t dr = 0; dr < 3; ++dr)
    for (std::uint32_t dc = 0; dc < 2; ++dc) EXPECT_EQ(input_at(*e, 10 + dc, 10 + dr), std::to_string(dr * 10 + dc));
  EXPECT_EQ(input_at(*e, 11, 12), "21");
  EXPECT_EQ(e->grid(kSheet)->row_ids().size(), 12u);
}

TEST(CopyRange, FormulasMoveByTheirReferences) {
  struct Case {
    std::string formula;  // at B2
    std::uint32_t row, col;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"=A1", 2, 1, "=A2"},                      // one row up stays one row up
      {"=$A$1", 2, 1, "=$A$1"},                  // absolute
      {"=A1", 0, 1, "=A1"},                      // above row 1: keeps its target
      {"=SUM(A1:A2)*$C$1", 3, 2, "=SUM(B3:B4)*$C$1"},
      {"=A$1+$A1", 4, 3, "=C$1+$A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    replica_test::Pair p(columns_snapshot({{"1", "2", "3"}, {"", "=" + c.formula.substr(1)}}, 6));
    ASSERT_EQ(error_of(copy(*p.origin, {1, 1, 1, 1}, c.row, c.col)), "");
    EXPECT_EQ(input_at(*p.origin, c.row, c.col), c.want);
    p.expect_converged(kSheet, 6, 5);
  }
}

TEST(CopyRange, AcrossSheetsAFormulaReadsItsSheet) {
  replica_test::Pair p(R"({"sheets":[
    {"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":6,"cols":4,"cells":[
      {"cellId":"00000000-0000-0000-0000-000000000011","row":1,"col":1,"value":null,"formula":"=A1+Z!A1"},
      {"cellId":"00000000-0000-0000-0000-000000000012","row":3,"col":1,"value":5}]},
    {"id":"00000000-0000-0000-0000-000000000002","name":"Z","rows":3,"cols":3,"cells":[
      {"cellId":"00000000-0000-0000-0000-000000000021","row":0,"col":0,"value":7}]}]})");
  ASSERT_EQ(error_of(copy(*p.origin, {1, 1, 1, 1}, 4, 2, CopyType::All, false, false, kOther)), "");
  // Moved three rows down and one column right; Z grew to hold the target.
  EXPECT_EQ(input_at(*p.origin, 4, 2, kOther), "=S!B4+B4");
  EXPECT_EQ(column_texts(kOther, *p.origin, 2, 5)[4], "5");
  p.expect_converged(kOther, 5, 3);
}

TEST(CopyRange, WhatEachCopyTypeWrites) {
  // A: 2, =A1*3, =1/0, "=x", "007"; B (target) holds 9 on every row.
  const std::string book = columns_snapshot({{"2", "=A1*3", "=1/0", R"("=x")", R"("007")", ""},
                                             {"9", "9", "9", "9", "9", "9"}},
                                            8);
  struct Case {
    CopyType type;
    bool skip_blanks;
    std::vector<std::string> want;  // B1..B6 as a user edits them
  };
  const std::vector<Case> cases = {
      {CopyType::All, false, {"2", "=B1*3", "=1/0", "=x", "007", ""}},
      {CopyType::All, true, {"2", "=B1*3", "=1/0", "=x", "007", "9"}},
      {CopyType::Values, false, {"2", "6", "#DIV/0!", "=x", "007", ""}},
      {CopyType::Formulas, false, {"2", "=B1*3", "=1/0", "=x", "007", ""}},
      {CopyType::Formats, false, {"9", "9", "9", "9", "9", "9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 2 + c.skip_blanks);
    auto e = engine_test::from_snapshot(book);
    ASSERT_EQ(error_of(copy(*e, {0, 0, 5, 0}, 0, 1, c.type, c.skip_blanks)), "");
    for (std::uint32_t r = 0; r < 6; ++r) EXPECT_EQ(input_at(*e, r, 1), c.want[r]) << r;
    if (c.type == CopyType::Formats) continue;
    // Literals keep their kinds: texts stay texts, the error stays an error.
    const values::CellValue* x = e->mirror->value_at(kSheet, 3, 1);
    EXPECT_TRUE(x && x->is_text() && !e->mirror->has_formula_at(kSheet, 3, 1));
    EXPECT_TRUE(e->mirror->value_at(kSheet, 4, 1)->is_text());
    EXPECT_TRUE(e->mirror->value_at(kSheet, 2, 1)->is_error());
  }
}

TEST(CopyRange, FormatsOntoAnEmptyPlaceMakeACell) {
  replica_test::Pair p(columns_snapshot({{"1"}}, 4));
  auto& e = *p.origin;
  const std::string a1 = base::id_hex(*e.mirror->cell_id_at(kSheet, 0, 0));
  model::CellFormat bold;
  bold.bold = true;
  document::merge_cell_format_into_properties(e.storage, kSheet, a1, bold);
  e.undo->undo_manager->reset();
  const std::string before = replica_test::grid_text(e, kSheet, 4, 4);
  ASSERT_EQ(error_of(copy(e, {0, 0, 0, 0}, 2, 3, CopyType::Formats)), "");
  auto made = e.mirror->cell_id_at(kSheet, 2, 3);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(input_at(e, 2, 3), "");
  auto own = document::read_cell_format(e.storage, kSheet, base::id_hex(*made));
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->bold, std::optional<bool>(true));
  // A rebuild from the full state places the same cell there with its format.
  auto rebuilt = storage::build_from_state(e.storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->engine->grid(kSheet)->cell_at(2, 3), made);
  EXPECT_EQ(document::read_cell_format(rebuilt->engine->storage, kSheet, base::id_hex(*made)), own);
  p.expect_converged(kSheet, 4, 4);
  p.expect_one_undo_step(kSheet, 4, 4, before);
}

TEST(CopyRange, OverlappingCopyReadsTheSourceAsItWas) {
  // Copying A1:B3 one row down equals copying a saved copy of it (in D1:E3).
  const std::string book = columns_snapshot(
      {{"1", "2", "3"}, {"=A1*10", "=A2*10", "=A3*10"}, {}, {"1", "2", "3"}, {"=D1*10", "=D2*10", "=D3*10"}}, 6);
  replica_test::Pair p(book);
  auto& e = *p.origin;
  const std::string before = replica_test::grid_text(e, kSheet, 5, 2);
  ASSERT_EQ(error_of(copy(e, {0, 0, 2, 1}, 1, 0)), "");
  auto saved = engine_test::from_snapshot(book);
  ASSERT_EQ(error_of(copy(*saved, {0, 3, 2, 4}, 1, 0)), "");
  EXPECT_EQ(replica_test::grid_text(e, kSheet, 5, 2), replica_test::grid_text(*saved, kSheet, 5, 2));
  EXPECT_EQ(input_at(e, 3, 1), "=A4*10");
  EXPECT_EQ(column_texts(kSheet, e, 1, 4), (std::vector<std::string>{"10", "10", "20", "30"}));
  p.expect_converged(kSheet, 5, 2);
  p.expect_one_undo_step(kSheet, 5, 2, before);
}

TEST(CopyRange, Refusals) {
  auto e = engine_test::from_snapshot(columns_snapshot({{"1", "2"}}, 4));
  EXPECT_EQ(error_of(copy(*e, {0, 0, 1'048'577, 0}, 0, 1)),
            "Invalid input: Range (0,0)..(1048577,0) exceeds sheet bounds (1048576x16384)");
  EXPECT_EQ(error_of(copy(*e, {1, 0, 0, 0}, 0, 1)), "Invalid input: Invalid range: start (1,0) > end (0,0)");
  EXPECT_EQ(error_of(copy(*e, {0, 0, 1, 0}, 1'048'575, 1)),
            "Invalid input: Range (1048575,1)..(1048576,1) exceeds sheet bounds (1048576x16384)");
  EXPECT_EQ(error_of(copy(*e, {0, 0, 1'048'575, 1}, 0, 2)),
            "Invalid input: copyRange covers 2097152 positions, more than the cap of 2000000");
  auto missing = copy(*e, {0, 0, 1, 0}, 0, 1, CopyType::All, false, false, base::SheetId{0, 9});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(missing));
  EXPECT_EQ(std::get<storage::MutationFailed>(missing).error.kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(input_at(*e, 0, 1), "");
}

}  // namespace
