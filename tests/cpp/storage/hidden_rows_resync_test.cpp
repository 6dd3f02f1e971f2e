// Rows a peer hides or shows reach the formulas that skip hidden rows: the
// callers of SUBTOTAL and AGGREGATE, and the readers of a name that calls
// them, on the sheet and on others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/engine_fixture.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/resync.h"
#include "storage/storage_engine.h"

namespace {

using base::SheetId;
using values::CellValue;
namespace key = document::key;

// S1!A1:A5 hold 1, 2, 4, 8, 16. B1:B3 total them, B3 through the name Tot;
// B4 only quotes the function names; S2!A1 totals them from another sheet.
constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":8,"cols":4,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000010","row":0,"col":0,"value":1},
    {"cellId":"00000000-0000-0000-0000-000000000011","row":1,"col":0,"value":2},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":2,"col":0,"value":4},
    {"cellId":"00000000-0000-0000-0000-000000000013","row":3,"col":0,"value":8},
    {"cellId":"00000000-0000-0000-0000-000000000014","row":4,"col":0,"value":16},
    {"cellId":"00000000-0000-0000-0000-000000000020","row":0,"col":1,"value":null,"formula":"=SUBTOTAL(109,A1:A5)"},
    {"cellId":"00000000-0000-0000-0000-000000000021","row":1,"col":1,"value":null,"formula":"=AGGREGATE(9,5,A1:A5)"},
    {"cellId":"00000000-0000-0000-0000-000000000022","row":2,"col":1,"value":null,"formula":"=Tot+0"},
    {"cellId":"00000000-0000-0000-0000-000000000023","row":3,"col":1,"value":null,
     "formula":"=LEN(\"SUBTOTAL(A1:A5)\")+A1"}]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"S2","rows":4,"cols":2,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000030","row":0,"col":0,"value":null,"formula":"=SUBTOTAL(109,S1!A1:A5)"}]}],
 "namedRanges":[{"name":"Tot","scope":"Workbook","refers_to":{"template":"","refs":[],"is_dynamic_array":false,
    "is_volatile":false},"raw_expression":"=SUBTOTAL(109,S1!A1:A5)"}]})js";

const SheetId kS1{0, 1};
const SheetId kS2{0, 2};

std::unique_ptr<storage::StorageEngine> from_snapshot() { return engine_test::from_snapshot(kSnapshot); }

std::unique_ptr<storage::StorageEngine> from_state(const storage::StorageEngine& e) {
  auto built = storage::build_from_state(e.storage.doc->encode_full_state());
  EXPECT_TRUE(built.has_value()) << built.error().text();
  return std::move(built->engine);
}

double number_at(const storage::StorageEngine& e, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  const CellValue* v = e.mirror->value_at(sheet, row, col);
  return v && v->is_number() ? v->as_number() : -1.0;
}

struct HiddenRowsResync : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> peer = from_snapshot();
  std::unique_ptr<storage::StorageEngine> engine = from_state(*peer);

  // The peer hides (or shows) a row; the engine takes the update and resyncs.
  void peer_hides(SheetId sheet, std::string_view row, bool hidden) {
    {
      auto txn = peer->storage.doc->transact();
      ASSERT_TRUE(txn.has_value());
      auto rows = document::get_sheet_submap(peer->storage.sheets, base::id_hex(sheet), key::kHiddenRows);
      ASSERT_TRUE(rows.has_value());
      if (hidden) rows->set(*txn, row, crdt::Any(true));
      else rows->remove(*txn, row);
    }
    auto update = peer->storage.doc->encode_diff(engine->storage.doc->encode_state_vector());
    ASSERT_TRUE(update.has_value());
    ASSERT_TRUE(engine->storage.doc->apply_update(*update).has_value());
    auto reply = storage::resync_from_document(*engine);
    ASSERT_TRUE(reply.has_value()) << reply.error().text();
  }
  // A value no recalculation gives, to see whether one ran.
  void stamp(SheetId sheet, std::uint32_t row, std::uint32_t col) {
    engine->mirror->set_value(*engine->mirror->cell_id_at(sheet, row, col), CellValue::number(-7));
  }
  std::vector<double> totals(const storage::StorageEngine& e) {
    return {number_at(e, kS1, 0, 1), number_at(e, kS1, 1, 1), number_at(e, kS1, 2, 1), number_at(e, kS2, 0, 0)};
  }
};

TEST_F(HiddenRowsResync, ReadersOfHiddenRowsRecalculateAndOthersDoNot) {
  EXPECT_EQ(totals(*engine), (std::vector<double>{31, 31, 31, 31}));
  stamp(kS1, 3, 1);
  peer_hides(kS1, "1", true);
  EXPECT_EQ(totals(*engine), (std::vector<double>{29, 29, 29, 29}));
  EXPECT_EQ(number_at(*engine, kS1, 3, 1), -7.0);  // quoting SUBTOTAL( makes no reader
  // A rebuild from the document reads the same.
  EXPECT_EQ(totals(*from_state(*engine)), (std::vector<double>{29, 29, 29, 29}));

  // Rows of another sheet leave these readers alone; showing the row again
  // brings the totals back.
  stamp(kS1, 0, 1);
  peer_hides(kS2, "0", true);
  EXPECT_EQ(number_at(*engine, kS1, 0, 1), -7.0);
  peer_hides(kS1, "1", false);
  EXPECT_EQ(totals(*engine), (std::vector<double>{31, 31, 31, 31}));
}

}  // namespace
