// Conditional formats through the engine's edits: ranges that follow a row
// deletion in the change's own undo step, and a copied sheet that keeps its
// formats, read alike on a replica after sync and on a rebuild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/replica_fixture.h"
#include "document/cf_store.h"
#include "json/record_io.h"
#include "json/writer.h"
#include "model/structure_change.h"
#include "storage/sheet_copy.h"
#include "storage/structure_edit.h"

namespace {

using base::SheetId;
using model::ConditionalFormat;

const SheetId kS1{0, 1};
const std::string kS1Uuid = "00000000-0000-0000-0000-000000000001";

ConditionalFormat format(std::string id, std::vector<model::SheetRangeRaw> ranges) {
  ConditionalFormat f{.id = std::move(id), .sheet_id = kS1Uuid, .ranges = std::move(ranges)};
  f.rules.push_back(json::read_text<model::CFRule>(
                        R"({"type":"cellValue","id":"r1","priority":1,"operator":"greaterThan","value1":"5","style":{}})")
                        .value());
  f.rules.push_back(model::CFRule::DuplicateValues{.id = "r2", .priority = 2});
  return f;
}

void store(storage::StorageEngine& e, SheetId sheet, const ConditionalFormat& f) {
  auto txn = e.storage.doc->transact(crdt::Origin("user"));
  ASSERT_TRUE(txn.has_value());
  document::write_conditional_format(*txn, *document::sheet_cf_map(e.storage.sheets, base::id_hex(sheet)), f);
}

// "id: r0-c0-r1-c1 ..." per listed format.
std::string listing(const storage::StorageEngine& e, SheetId sheet) {
  std::string out;
  for (const ConditionalFormat& f : document::read_sheet_conditional_formats(e.storage.sheets, sheet)) {
    out += f.id + ":";
    for (const auto& r : f.ranges)
      out += " " + std::to_string(r.start_row) + "-" + std::to_string(r.start_col) + "-" + std::to_string(r.end_row) +
             "-" + std::to_string(r.end_col);
    out += " rules " + std::to_string(f.rules.size()) + ";";
  }
  return out;
}

std::string as_json(const std::vector<ConditionalFormat>& formats) {
  std::string out;
  for (const auto& f : formats) out += json::to_text(model::conditional_format_to_json_value(f)) + "\n";
  return out;
}

TEST(CfStoreEngine, RangesFollowARowDeletionInOneUndoStep) {
  replica_test::Pair p(replica_test::columns_snapshot({{"1", "2"}}, 20));
  storage::StorageEngine& e = *p.origin;
  store(e, kS1, format("a", {{5, 0, 10, 1}, {12, 4, 11, 2}}));
  store(e, kS1, format("b", {{3, 0, 6, 0}}));
  store(e, kS1, format("c", {}));
  store(e, kS1, format("d", {{0, 0, 2, 5}}));
  const std::string before = listing(e, kS1);

  auto done = storage::structure_change(e, kS1, model::DeleteRows{3, 4, {}});
  ASSERT_TRUE(done.has_value()) << done.error().text();
  // Rows 5-10 become 3-6; 12-11 (as stored) becomes 7-8 in order; b goes.
  const std::string after = "a: 3-0-6-1 7-2-8-4 rules 2;c: rules 2;d: 0-0-2-5 rules 2;";
  EXPECT_EQ(listing(e, kS1), after);
  p.sync();
  EXPECT_EQ(listing(*p.replica, kS1), after);

  p.step(false);
  EXPECT_EQ(listing(e, kS1), before);
  p.step(true);
  EXPECT_EQ(listing(e, kS1), after);
  auto rebuilt = storage::build_from_state(e.storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(listing(*rebuilt->engine, kS1), after);
}

TEST(CfStoreEngine, ACopiedSheetKeepsItsFormats) {
  replica_test::Pair p(replica_test::columns_snapshot({{"1", "2"}, {"3"}}, 10));
  storage::StorageEngine& e = *p.origin;
  const std::string a1 = base::uuid_hyphenated(e.mirror->cell_id_at(kS1, 0, 0)->v);
  const std::string b1 = base::id_hex(*e.mirror->cell_id_at(kS1, 0, 1));
  ConditionalFormat f = format("f", {{0, 0, 1, 1}});
  f.range_identities = std::vector<model::CellIdRange>{{a1, b1}, {"elsewhere", b1}};
  store(e, kS1, f);

  auto copy = storage::copy_sheet_in_document(e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  ASSERT_TRUE(storage::rebuild_from_document(e).has_value());
  const std::string copy_a1 = base::uuid_hyphenated(e.mirror->cell_id_at(*copy, 0, 0)->v);
  const std::string copy_b1 = base::id_hex(*e.mirror->cell_id_at(*copy, 0, 1));
  ASSERT_NE(copy_a1, a1);

  ConditionalFormat want = f;
  want.sheet_id = base::uuid_hyphenated(copy->v);
  want.range_identities = std::vector<model::CellIdRange>{{copy_a1, copy_b1}, {"elsewhere", copy_b1}};
  p.sync();
  auto rebuilt = storage::build_from_state(e.storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value());
  for (const storage::StorageEngine* r : {&e, p.replica.get(), rebuilt->engine.get()}) {
    EXPECT_EQ(as_json(document::read_sheet_conditional_formats(r->storage.sheets, *copy)), as_json({want}));
    EXPECT_EQ(as_json(document::read_sheet_conditional_formats(r->storage.sheets, kS1)), as_json({f}));
  }

  // An edit of the copy's format leaves the source's alone.
  {
    auto txn = e.storage.doc->transact(crdt::Origin("user"));
    ASSERT_TRUE(document::set_cf_ranges(*txn, e.storage.sheets, "f", *copy, {{4, 4, 5, 5}}));
  }
  EXPECT_EQ(listing(e, *copy), "f: 4-4-5-5 rules 2;");
  EXPECT_EQ(listing(e, kS1), "f: 0-0-1-1 rules 2;");
}

}  // namespace
