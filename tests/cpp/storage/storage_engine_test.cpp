// Building the engine from a snapshot: placeholders, identity seeding and a
// recalculation after the first edit.
#include <gtest/gtest.h>

#include <string>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/storage_engine.h"

namespace {

using base::CellId;
using base::SheetId;
using values::CellValue;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";

model::WorkbookSnapshot snapshot_of(const std::string& text) {
  auto s = json::read_argument_as<model::WorkbookSnapshot>(text);
  EXPECT_TRUE(s.has_value()) << s.error();
  return s ? std::move(*s) : model::WorkbookSnapshot{};
}

storage::BuiltEngine build(const std::string& text) {
  auto built = storage::build_from_snapshot(snapshot_of(text));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  return std::move(*built);
}

SheetId sheet_id() { return SheetId{*base::parse_uuid(kSheet)}; }

// B1 reads an empty A1: A1's placeholder lives in the mirror, the grid and
// the document, so setting A1 reuses it and B1 follows.
TEST(StorageEngineBuild, PlaceholderIsBoundAndReusedByTheFirstEdit) {
  auto built = build(std::string(R"({"sheets":[{"id":")") + kSheet +
                     R"(","name":"S","rows":5,"cols":5,"cells":[)"
                     R"({"cellId":"00000000-0000-0000-0000-000000000020","row":0,"col":1,"value":null,"formula":"=A1*3"}]}]})");
  auto& e = *built.engine;
  const SheetId sheet = sheet_id();
  auto a1 = e.grid(sheet)->cell_at(0, 0);
  ASSERT_TRUE(a1.has_value());
  EXPECT_EQ(a1->v.hi, 0u);
  EXPECT_GE(a1->v.lo, 0x20u + 100'000u);  // drawn from the seeded grid allocator
  auto grid = document::get_sheet_submap(e.storage.sheets, base::id_hex(sheet), document::key::kCellPos);
  ASSERT_TRUE(grid.has_value());
  EXPECT_TRUE(grid->contains(base::id_hex(*a1)));
  const CellValue* b1 = e.mirror->value_at(sheet, 0, 1);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->as_number(), 0.0);

  auto extra = scheduler::register_cell_input(*e.scheduler, *e.mirror, sheet, *a1, 0, 0, {CellValue::number(7), {}});
  extra.insert(extra.begin(), *a1);
  auto r = scheduler::recalc_incremental(*e.scheduler, *e.mirror, extra);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(e.mirror->value_at(sheet, 0, 1)->as_number(), 21.0);
}

TEST(StorageEngineBuild, SeedIsAboveEveryIdAndTheWriterCounter) {
  struct Case {
    std::string ids;
    std::uint64_t floor;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {"", 1, 100'001},  // the sheet id 1 alone
      {R"("00000000-0000-0000-0000-0000000000ff","{00000000-0000-0000-0000-000000000100}")", 1, 100'256},
      {R"("00000000-0000-0000-ffff-ffffffffffff")", 1, 18446744073709551615ull},
      {R"("not-an-id")", 1, 100'001},
      {R"("00000000-0000-0000-0000-000000000005")", 200'000, 200'000},
  };
  for (const auto& c : cases) {
    std::string cells;
    std::uint32_t row = 0;
    std::string rest = c.ids;
    while (!rest.empty()) {
      auto comma = rest.find("\",\"");
      std::string id = comma == std::string::npos ? rest : rest.substr(0, comma + 1);
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
      if (!cells.empty()) cells += ",";
      cells += R"({"cellId":)" + id + R"(,"row":)" + std::to_string(row++) + R"(,"col":0,"value":null})";
    }
    auto snap = snapshot_of(std::string(R"({"sheets":[{"id":")") + kSheet + R"(","name":"S","rows":5,"cols":1,"cells":[)" +
                            cells + "]}]}");
    EXPECT_EQ(storage::identity_seed(snap, c.floor), c.seed) << c.ids;
  }
}

TEST(StorageEngineBuild, RefusedSnapshotsAreErrors) {
  const std::string dup = std::string(R"({"sheets":[{"id":")") + kSheet + R"(","name":"A","rows":1,"cols":1,"cells":[]},{"id":")" +
                          kSheet + R"(","name":"B","rows":1,"cols":1,"cells":[]}]})";
  auto r = storage::build_from_snapshot(snapshot_of(dup));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);
}

}  // namespace
