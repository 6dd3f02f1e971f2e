// Building the engine from another replica's full document state: our own
// state, a state the npm yjs peer wrote in the workbook schema, and bad bytes.
#include <gtest/gtest.h>

#include <string>

#include "crdt/peer.h"
#include "json/spec.h"
#include "storage/storage_engine.h"

namespace {

using base::SheetId;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";

SheetId sheet_id() { return SheetId{*base::parse_uuid(kSheet)}; }

std::string engine_state(const std::string& snapshot_json) {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(snapshot_json);
  EXPECT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  return built->engine->storage.doc->encode_full_state();
}

TEST(BuildFromState, OwnStateGivesTheSameValuesAndClientIdentities) {
  const std::string state = engine_state(std::string(R"({"sheets":[{"id":")") + kSheet +
                                         R"(","name":"S","rows":5,"cols":5,"cells":[)"
                                         R"({"cellId":"00000000-0000-0000-0000-000000000010","row":0,"col":0,"value":4},)"
                                         R"({"cellId":"00000000-0000-0000-0000-000000000020","row":2,"col":1,"value":null,"formula":"=A1*3"}]}],)"
                                         R"("iterativeCalc":true,"maxIterations":9})");
  auto built = storage::build_from_state(state);
  ASSERT_TRUE(built.has_value()) << built.error().text();
  auto& e = *built->engine;
  ASSERT_NE(e.mirror->value_at(sheet_id(), 2, 1), nullptr);
  EXPECT_EQ(e.mirror->value_at(sheet_id(), 2, 1)->as_number(), 12.0);
  EXPECT_TRUE(e.scheduler->iterative);
  EXPECT_EQ(e.scheduler->max_iterations, 9u);
  // One allocator for both roles, carrying this document's client number.
  EXPECT_EQ(e.id_allocator, e.client_allocator);
  auto a = e.id_allocator->allocate();
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->hi, e.storage.doc->client_id());
  // Counted from 1, not seeded from the identities already present.
  EXPECT_LT(a->lo, 0x10u);
  EXPECT_EQ(e.id_allocator->allocate()->lo, a->lo + 1);
  EXPECT_EQ(e.grid(sheet_id())->cell_at(2, 1)->v.lo, 0x20u);
}

TEST(BuildFromState, BadBytesAndMissingWorkbookAreRefused) {
  for (std::string bytes : {std::string(), std::string("\xff\xff\xff\xff", 4), std::string("\x01\x01\x05", 3)}) {
    auto built = storage::build_from_state(bytes);
    ASSERT_FALSE(built.has_value());
    EXPECT_TRUE(built.error().text().starts_with("Evaluation error: from_yrs_state: Failed to ")) << built.error().text();
  }
  auto empty = storage::build_from_state(std::string("\x00\x00", 2));
  ASSERT_FALSE(empty.has_value());
  EXPECT_NE(empty.error().text().find("YrsStorage: sheetOrder array missing from workbook map"), std::string::npos);
}

TEST(BuildFromState, StateWrittenByTheYjsPeerBuilds) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  const std::string sheet = "00000000000000000000000000000001";
  const std::string r0 = "000000000000000000000000000000a0", r1 = "000000000000000000000000000000a1";
  const std::string c0 = "000000000000000000000000000000b0";
  const std::string x = "000000000000000000000000000000c0", y = "000000000000000000000000000000c1";
  peer.new_doc("p", 77);
  const std::string sheet_map = R"({"$map":[["meta",{"$map":[["name","Peer"]]}],)"
                                R"(["rowOrder",{"$array":[")" + r0 + R"(",")" + r1 + R"("]}],)"
                                R"(["colOrder",{"$array":[")" + c0 + R"("]}],)"
                                R"(["cellGrid",{"$map":[[")" + r0 + ":" + c0 + R"(",")" + x + R"("],[")" + r1 + ":" + c0 + R"(",")" + y + R"("]]}],)"
                                R"(["cellPos",{"$map":[[")" + x + R"(",")" + r0 + ":" + c0 + R"("],[")" + y + R"(",")" + r1 + ":" + c0 + R"("]]}],)"
                                R"(["cells",{"$map":[[")" + x + R"(",{"$map":[["v",5]]}],[")" + y + R"(",{"$map":[["v",0],["f","=A1+1"]]}]]}]]})";
  peer.edit("p", R"([{"op":"map.set","path":["map","workbook"],"key":"sheetOrder","value":{"$array":[")" + sheet +
                     R"("]}},{"op":"map.set","path":["map","sheets"],"key":")" + sheet + R"(","value":)" + sheet_map + "}]");
  auto built = storage::build_from_state(peer.state("p"));
  ASSERT_TRUE(built.has_value()) << built.error().text();
  const auto* a2 = built->engine->mirror->value_at(sheet_id(), 1, 0);
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(a2->as_number(), 6.0);
}

}  // namespace
