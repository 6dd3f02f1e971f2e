// An engine with a replica built from its state, for edits that must read the
// same everywhere: on the replica after sync, after undo and redo, and on an
// engine rebuilt from the full state.
//
//   replica_test::Pair p(kSnapshot);
//   ... edit p.origin ...
//   p.expect_converged(sheet, 10, 4);
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_fixture.h"
#include "storage/cell_editing.h"
#include "storage/resync.h"

namespace replica_test {

// One sheet "S" (id ...0001) of `rows` x 6 with columns of cells from row 0
// down, each a JSON value or an "=formula" text ("" leaves the place empty).
inline std::string columns_snapshot(const std::vector<std::vector<std::string>>& columns, std::uint32_t rows = 12) {
  std::string cells;
  int id = 0x100;
  for (std::size_t c = 0; c < columns.size(); ++c)
    for (std::size_t r = 0; r < columns[c].size(); ++r) {
      const std::string& v = columns[c][r];
      ++id;
      if (v.empty()) continue;
      char cell_id[64];
      std::snprintf(cell_id, sizeof cell_id, "00000000-0000-0000-0000-%012x", id);
      if (!cells.empty()) cells += ",";
      cells += std::string(R"({"cellId":")") + cell_id + R"(","row":)" + std::to_string(r) + R"(,"col":)" +
               std::to_string(c) + ",";
      if (v.front() == '=') {
        std::string quoted;
        for (char ch : v) quoted += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        cells += R"("value":null,"formula":")" + quoted + "\"}";
      } else {
        cells += R"("value":)" + v + "}";
      }
    }
  return R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":)" + std::to_string(rows) +
         R"(,"cols":6,"cells":[)" + cells + "]}]}";
}

// The values shown in the first `rows` places of a column ("" for none).
inline std::vector<std::string> column_texts(base::SheetId sheet, const storage::StorageEngine& e, std::uint32_t col,
                                             std::uint32_t rows) {
  std::vector<std::string> out;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const values::CellValue* v = e.mirror->value_at(sheet, r, col);
    out.push_back(v ? v->display_text() : "");
  }
  return out;
}

// Per position of the first rows x cols: the text a user edits there and the
// value shown, "|"-joined; rows joined with "\n".
inline std::string grid_text(const storage::StorageEngine& e, base::SheetId sheet, std::uint32_t rows,
                             std::uint32_t cols) {
  std::string out;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      const values::CellValue* v = e.mirror->value_at(sheet, r, c);
      out += storage::read_cell_at(e, sheet, r, c) + "|" + (v ? v->display_text() : std::string()) + "\t";
    }
    out += "\n";
  }
  return out;
}

struct Pair {
  std::unique_ptr<storage::StorageEngine> origin;
  std::unique_ptr<storage::StorageEngine> replica;

  explicit Pair(std::string_view snapshot) : origin(engine_test::from_snapshot(snapshot)) {
    auto built = storage::build_from_state(origin->storage.doc->encode_full_state());
    EXPECT_TRUE(built.has_value()) << built.error().text();
    replica = std::move(built->engine);
  }

  void sync() {
    auto update = origin->storage.doc->encode_diff(replica->storage.doc->encode_state_vector());
    ASSERT_TRUE(update.has_value());
    ASSERT_TRUE(replica->storage.doc->apply_update(*update).has_value());
    auto applied = storage::resync_from_document(*replica);
    ASSERT_TRUE(applied.has_value()) << applied.error().text();
  }

  void step(bool redo) {
    crdt::UndoManager& um = *origin->undo->undo_manager;
    ASSERT_TRUE(redo ? um.redo() : um.undo());
    auto applied = storage::resync_from_document(*origin);
    ASSERT_TRUE(applied.has_value()) << applied.error().text();
  }

  // The origin reads as the replica after sync and as a rebuild from its full state.
  void expect_converged(base::SheetId sheet, std::uint32_t rows, std::uint32_t cols) {
    sync();
    const std::string here = grid_text(*origin, sheet, rows, cols);
    EXPECT_EQ(grid_text(*replica, sheet, rows, cols), here);
    auto rebuilt = storage::build_from_state(origin->storage.doc->encode_full_state());
    ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().text();
    EXPECT_EQ(grid_text(*rebuilt->engine, sheet, rows, cols), here);
  }

  // One undo gives back `before`, one redo `after`; each converges.
  void expect_one_undo_step(base::SheetId sheet, std::uint32_t rows, std::uint32_t cols, const std::string& before) {
    const std::string after = grid_text(*origin, sheet, rows, cols);
    step(false);
    EXPECT_EQ(grid_text(*origin, sheet, rows, cols), before);
    expect_converged(sheet, rows, cols);
    step(true);
    EXPECT_EQ(grid_text(*origin, sheet, rows, cols), after);
    expect_converged(sheet, rows, cols);
  }
};

}  // namespace replica_test
