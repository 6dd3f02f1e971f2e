// Table list and pivot registrations kept in step by their upserts.
#include <gtest/gtest.h>

#include "mirror/cell_mirror.h"
#include "mirror/table_records.h"
#include "mirror_fixture.h"

namespace {

using namespace mirror_test;

mirror::TableRecord record(std::string name, std::string sheet_text) {
  mirror::TableRecord r;
  r.name = std::move(name);
  r.sheet_id = std::move(sheet_text);
  r.columns = {{"1", "A", 0, {}, {}, {}}};
  r.range = {1, 0, 5, 0};
  return r;
}

TEST(TableRecords, UpsertReplacesInPlaceIgnoringAsciiCase) {
  CellMirror m;
  mirror::upsert_eval_table(m, record("SALES", base::id_hex(kS1)));
  mirror::upsert_eval_table(m, record("Other", base::id_hex(kS1)));
  mirror::upsert_eval_table(m, record("Sales", base::id_hex(kS2)));
  ASSERT_EQ(m.table_records().size(), 2u);
  ASSERT_EQ(m.table_defs().size(), 2u);
  EXPECT_EQ(m.table_records()[0].name, "Sales");
  EXPECT_EQ(m.table_defs()[0].name, "Sales");
  EXPECT_EQ(m.table_defs()[0].sheet, kS2);
  EXPECT_EQ(m.table_defs()[0].columns, std::vector<std::string>{"A"});
  EXPECT_EQ(m.table_defs()[0].end_row, 5u);
  // Non-ASCII case differences make different tables.
  mirror::upsert_eval_table(m, record("\xC3\x84x", base::id_hex(kS1)));
  mirror::upsert_eval_table(m, record("\xC3\xA4x", base::id_hex(kS1)));
  EXPECT_EQ(m.table_records().size(), 4u);
}

TEST(TableRecords, UnreadableSheetGivesTheNilSheet) {
  CellMirror m;
  mirror::upsert_eval_table(m, record("T", "not a uuid"));
  EXPECT_TRUE(m.table_defs()[0].sheet.is_nil());
  // The hyphenated form reads too.
  mirror::upsert_eval_table(m, record("U", base::uuid_hyphenated(kS1.v)));
  EXPECT_EQ(m.table_defs()[1].sheet, kS1);
}

TEST(TableRecords, RemoveTakesEveryDuplicate) {
  CellMirror m;
  m.table_defs().push_back(model::TableDef{.name = "T"});
  m.table_defs().push_back(model::TableDef{.name = "keep"});
  m.table_defs().push_back(model::TableDef{.name = "t"});
  m.table_records().push_back(record("T", ""));
  mirror::remove_eval_table(m, "missing");
  EXPECT_EQ(m.table_defs().size(), 3u);
  mirror::remove_eval_table(m, "T");
  ASSERT_EQ(m.table_defs().size(), 1u);
  EXPECT_EQ(m.table_defs()[0].name, "keep");
  EXPECT_TRUE(m.table_records().empty());
}

TEST(PivotRegistrations, KeyedByNameAndSheet) {
  CellMirror m;
  model::PivotTableDef p{.name = "P", .sheet = "s1", .end_row = 3};
  mirror::upsert_pivot_registration(m, p);
  p.end_row = 9;
  mirror::upsert_pivot_registration(m, p);
  ASSERT_EQ(m.pivot_registrations().size(), 1u);
  EXPECT_EQ(m.pivot_registrations()[0].end_row, 9u);
  p.sheet = "s2";
  mirror::upsert_pivot_registration(m, p);
  EXPECT_EQ(m.pivot_registrations().size(), 2u);
}

}  // namespace
