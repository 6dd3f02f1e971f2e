// Removing duplicate rows through the executor: which rows count as repeats,
// the report, rows moving up as cells with their formulas and formats, and
// the same reading on a replica, after undo and redo and after a rebuild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/mutation_executor.h"

namespace {

using replica_test::column_texts;
using replica_test::columns_snapshot;

const base::SheetId kSheet{0, 1};

storage::MutationOutput remove(storage::StorageEngine& e, storage::CellRect rect, std::vector<std::uint32_t> columns,
                               bool headers = false) {
  return storage::execute_mutation(e, storage::RemoveDuplicates{kSheet, std::move(columns), rect, headers});
}

std::string report(const storage::MutationOutput& out) {
  const auto* plain = std::get_if<storage::MutationPlain>(&out);
  if (!plain) return std::get<storage::MutationFailed>(out).error.text();
  const json::Value& d = *plain->result.data;
  return std::to_string(d.find("duplicatesFound")->as_uint()) + "/" +
         std::to_string(d.find("duplicatesRemoved")->as_uint()) + "/" +
         std::to_string(d.find("uniqueValuesRemaining")->as_uint());
}

TEST(RemoveDuplicates, WhichRowsRepeat) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> columns;
    storage::CellRect rect;
    std::vector<std::uint32_t> compared;
    bool headers;
    std::string report;  // found/removed/remaining
    std::vector<std::string> want_a;
  };
  const std::vector<Case> cases = {
      {"letter case is ignored", {{R"("a")", R"("A")", R"("b")"}}, {0, 0, 2, 0}, {}, false, "1/1/2", {"a", "b", ""}},
      {"a number and its text", {{"1", R"("1")", "1.0", R"("x")"}}, {0, 0, 3, 0}, {}, false, "2/2/2",
       {"1", "x", "", ""}},
      {"a formula's value", {{"4", "=2*2", R"("x")"}}, {0, 0, 2, 0}, {}, false, "1/1/2", {"4", "x", ""}},
      {"two empty rows", {{R"("x")", "", "", R"("y")"}, {"1", "", "", "2"}}, {0, 0, 3, 1}, {}, false, "1/1/3",
       {"x", "", "y", ""}},
      {"a row equal to the header", {{R"("Name")", R"("name")", R"("b")"}}, {0, 0, 2, 0}, {}, true, "1/1/1",
       {"Name", "b", ""}},
      {"compared columns outside the range", {{"1", "1", "1"}}, {0, 0, 2, 0}, {3}, true, "0/0/3", {"1", "1", "1"}},
      {"a column named twice", {{"1", "2", "3"}, {}, {"7", "7", "8"}}, {0, 0, 2, 2}, {2, 2}, false, "1/1/2",
       {"1", "3", ""}},
      {"only the compared columns count", {{"1", "1", "2"}, {"5", "6", "5"}}, {0, 0, 2, 1}, {1}, false, "1/1/2",
       {"1", "1", ""}},
      // Only the sheet's six rows count: three empty ones, one of them kept.
      {"a whole column", {{"1", "1", "2"}}, {0, 0, 1'048'575, 0}, {}, false, "3/3/3", {"1", "2", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = engine_test::from_snapshot(columns_snapshot(c.columns, 6));
    auto out = remove(*e, c.rect, c.compared, c.headers);
    EXPECT_EQ(report(out), c.report);
    EXPECT_EQ(column_texts(kSheet, *e, 0, static_cast<std::uint32_t>(c.want_a.size())), c.want_a);
  }
}

TEST(RemoveDuplicates, RowsMoveUpAsCells) {
  // Rows a, a, b in A (compared); B holds formulas, D sits beside the range;
  // b's cell has a format and the removed a's cell has one.
  replica_test::Pair p(columns_snapshot(
      {{R"("a")", R"("a")", R"("b")"}, {"=A1&\"1\"", "=A2&\"2\"", "=A3&\"3\""}, {}, {"7", "8", "9"}, {"=A3"}}, 6));
  auto& e = *p.origin;
  const std::string b_cell = base::id_hex(*e.mirror->cell_id_at(kSheet, 2, 0));
  const std::string dup_cell = base::id_hex(*e.mirror->cell_id_at(kSheet, 1, 0));
  {
    auto txn = e.storage.doc->transact();
    auto props = document::get_sheet_submap(e.storage.sheets, base::id_hex(kSheet), document::key::kProperties);
    auto map = props ? *props
                     : document::get_sheet_map(e.storage.sheets, base::id_hex(kSheet))
                           ->set_map(*txn, document::key::kProperties);
    map.set(*txn, b_cell, crdt::Any(std::string("bold")));
    map.set(*txn, dup_cell, crdt::Any(std::string("italic")));
  }
  p.sync();
  e.undo->undo_manager->reset();
  const std::string before = replica_test::grid_text(e, kSheet, 4, 5);
  auto out = remove(e, {0, 0, 2, 1}, {0});
  EXPECT_EQ(report(out), "1/1/2");
  EXPECT_EQ(column_texts(kSheet, e, 0, 3), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 1, 1), "=A2&\"3\"");
  EXPECT_EQ(column_texts(kSheet, e, 1, 3), (std::vector<std::string>{"a1", "b3", ""}));
  EXPECT_EQ(column_texts(kSheet, e, 3, 3), (std::vector<std::string>{"7", "8", "9"}));
  // E1 followed b's cell up.
  EXPECT_EQ(storage::read_cell_at(e, kSheet, 0, 4), "=A2");
  auto props = document::get_sheet_submap(e.storage.sheets, base::id_hex(kSheet), document::key::kProperties);
  EXPECT_EQ(base::id_hex(*e.mirror->cell_id_at(kSheet, 1, 0)), b_cell);
  EXPECT_TRUE(props->contains(b_cell));
  EXPECT_FALSE(props->contains(dup_cell));
  EXPECT_FALSE(e.mirror->cell_id_at(kSheet, 2, 0).has_value());
  p.expect_converged(kSheet, 4, 5);
  p.expect_one_undo_step(kSheet, 4, 5, before);
}

TEST(RemoveDuplicates, NoDuplicatesLeavesTheDocumentAlone) {
  auto e = engine_test::from_snapshot(columns_snapshot({{"1", "2", "3"}}, 6));
  const std::string state = e->storage.doc->encode_full_state();
  EXPECT_EQ(report(remove(*e, {0, 0, 2, 0}, {})), "0/0/3");
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
}

TEST(RemoveDuplicates, Refusals) {
  auto e = engine_test::from_snapshot(columns_snapshot({{"1", "1"}}, 6));
  EXPECT_EQ(report(remove(*e, {0, 0, 4'294'967'295u, 0}, {})),
            "Invalid input: Range (0,0)..(4294967295,0) exceeds sheet bounds (1048576x16384)");
  EXPECT_EQ(report(remove(*e, {3, 0, 3, 0}, {}, true)), "Invalid input: removeDuplicates range (3..3) has no data rows");
  auto missing = storage::execute_mutation(*e, storage::RemoveDuplicates{base::SheetId{0, 9}, {}, {0, 0, 1, 0}, false});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(missing));
  EXPECT_EQ(std::get<storage::MutationFailed>(missing).error.kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(column_texts(kSheet, *e, 0, 2), (std::vector<std::string>{"1", "1"}));
}

}  // namespace
