#include "storage/table_listings.h"

#include <gtest/gtest.h>

#include "storage/cell_identity_queries.h"
#include "common/engine_fixture.h"

namespace {

model::CustomTableStyleConfig style(std::string name, std::string id = "") {
  model::CustomTableStyleConfig s;
  s.name = std::move(name);
  s.id = std::move(id);
  return s;
}

std::vector<std::string> names(const storage::CustomTableStyles& styles) {
  std::vector<std::string> out;
  for (const auto& s : storage::list_custom_table_styles(styles)) out.push_back(s.name);
  return out;
}

TEST(TableListings, StylesListInNameOrder) {
  struct Case {
    std::vector<std::string> stored;
    std::vector<std::string> listed;
  };
  for (const Case& c : std::vector<Case>{
           {{"beta", "Alpha", "alpha2"}, {"Alpha", "alpha2", "beta"}},
           {{"Ärger", "zeta", "Apfel"}, {"Apfel", "zeta", "Ärger"}},  // bytes of the lower-cased text
           {{"ΣΑ", "σβ"}, {"ΣΑ", "σβ"}},
       }) {
    storage::CustomTableStyles styles;
    for (const auto& n : c.stored) EXPECT_FALSE(storage::put_custom_table_style(styles, style(n)));
    EXPECT_EQ(names(styles), c.listed);
  }
}

TEST(TableListings, NamesDifferingInCaseAreTwoStylesSideBySide) {
  storage::CustomTableStyles styles;
  for (const char* n : {"Light", "dark", "Medium", "Dark"}) storage::put_custom_table_style(styles, style(n));
  auto listed = names(styles);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{listed[0], listed[1]} == std::vector<std::string>{"Dark", "dark"} ||
             std::vector<std::string>{listed[0], listed[1]} == std::vector<std::string>{"dark", "Dark"}),
            true);
  EXPECT_EQ(listed[2], "Light");
  EXPECT_EQ(listed[3], "Medium");
  // The same exact name replaces and answers the old style.
  auto old = storage::put_custom_table_style(styles, style("Dark", "v2"));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->id, "");
  EXPECT_EQ(styles.at("Dark").id, "v2");
  EXPECT_EQ(styles.size(), 4u);
}

TEST(TableListings, TablesOfOneSheetInListOrder) {
  const base::SheetId a{base::Id128{0, 1}}, b{base::Id128{0, 2}};
  std::vector<model::TableDef> tables(3);
  tables[0].name = "T1", tables[0].sheet = a;
  tables[1].name = "T2", tables[1].sheet = b;
  tables[2].name = "T3", tables[2].sheet = a;
  auto mine = storage::tables_in_sheet(tables, a);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].name, "T1");
  EXPECT_EQ(mine[1].name, "T3");
  EXPECT_TRUE(storage::tables_in_sheet(tables, base::SheetId{base::Id128{0, 3}}).empty());
}

TEST(TableListings, GridCellIdText) {
  auto e = engine_test::from_snapshot(
      R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":3,"cols":3,"cells":[)"
      R"({"cellId":"00000000-0000-0000-0000-00000000abcd","row":1,"col":2,"value":1}]}]})");
  ASSERT_TRUE(e);
  const base::SheetId s{base::Id128{0, 1}};
  EXPECT_EQ(storage::grid_cell_id_text(*e, s, 1, 2), std::optional<std::string>("0000000000000000000000000000abcd"));
  EXPECT_EQ(storage::grid_cell_id_text(*e, s, 1, 1), std::nullopt);
  EXPECT_EQ(storage::grid_cell_id_text(*e, s, 99, 2), std::nullopt);
  EXPECT_EQ(storage::grid_cell_id_text(*e, base::SheetId{base::Id128{0, 9}}, 1, 2), std::nullopt);
}

}  // namespace
