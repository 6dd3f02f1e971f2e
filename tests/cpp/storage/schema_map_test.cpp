// The host's schema map: entries on present columns follow the column's
// identity; entries past the sheet keep their index until the sheet reaches
// them, and give way to an entry already on that column.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "storage/schema_map.h"
#include "storage/sheet_growth.h"
#include "storage/storage_engine.h"

namespace {

const base::SheetId kS1{0, 1};
const base::SheetId kMissing{0, 9};

model::ColumnSchema named(const char* name) {
  model::ColumnSchema s;
  s.name = name;
  return s;
}

std::map<std::uint32_t, std::string> by_position(const storage::SchemaMap& map, const storage::StorageEngine& e,
                                                 base::SheetId sheet) {
  std::map<std::uint32_t, std::string> out;
  for (const auto& [k, s] : storage::map_schemas_by_position(map, e))
    if (k.sheet == sheet) out[k.col] = s.name;
  return out;
}

TEST(SchemaMap, EntriesFollowColumnsOrKeepTheirIndex) {
  auto e = engine_test::from_snapshot(
      R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":2,"cols":3,"cells":[]}]})");
  ASSERT_NE(e, nullptr);
  storage::SchemaMap map;
  storage::put_map_schema(map, *e, kS1, 1, named("on B"));
  storage::put_map_schema(map, *e, kS1, 4, named("past"));
  storage::put_map_schema(map, *e, kS1, 3, named("at D"));
  storage::put_map_schema(map, *e, kMissing, 0, named("no sheet"));
  EXPECT_EQ(map.by_column.size(), 1u);
  EXPECT_EQ(map.by_index.size(), 3u);

  // B moves right with a column inserted before it; the entries past the
  // sheet stay where they are.
  base::GridIndex& grid = *e->grid(kS1);
  grid.splice_cols(0, 0, std::vector<base::ColId>{base::ColId{0, 0x900}});
  EXPECT_EQ(by_position(map, *e, kS1), (std::map<std::uint32_t, std::string>{{2, "on B"}, {3, "at D"}, {4, "past"}}));

  // The sheet reaches column E: "at D" (index 3) binds to the column now
  // there, which "on B" does not hold; "past" (index 4) binds to E.
  {
    auto txn = storage::user_transaction(*e);
    ASSERT_TRUE(storage::grow_sheet_to(*e, *txn, kS1, std::nullopt, 4));
  }
  storage::bind_map_columns(map, *e);
  EXPECT_EQ(map.by_index.size(), 1u);  // only the missing sheet's
  grid.splice_cols(0, 1, {});
  EXPECT_EQ(by_position(map, *e, kS1), (std::map<std::uint32_t, std::string>{{1, "on B"}, {2, "at D"}, {3, "past"}}));
  EXPECT_EQ(by_position(map, *e, kMissing), (std::map<std::uint32_t, std::string>{{0, "no sheet"}}));

  // A put replaces whatever applies at the position; an erase of a column
  // without an entry changes nothing.
  storage::put_map_schema(map, *e, kS1, 2, named("new"));
  storage::erase_map_schema(map, *e, kS1, 0);
  EXPECT_EQ(by_position(map, *e, kS1), (std::map<std::uint32_t, std::string>{{1, "on B"}, {2, "new"}, {3, "past"}}));
  // A deleted column's entry is out of force.
  grid.splice_cols(1, 1, {});
  EXPECT_EQ(by_position(map, *e, kS1), (std::map<std::uint32_t, std::string>{{1, "new"}, {2, "past"}}));
}

TEST(SchemaMap, HostVersions) {
  EXPECT_EQ(storage::schema_map_version(5.9), 5u);
  EXPECT_EQ(storage::schema_map_version(-1), 0u);
  EXPECT_EQ(storage::schema_map_version(std::nan("")), 0u);
  EXPECT_EQ(storage::schema_map_version(1e30), UINT64_MAX);
}

}  // namespace
