// Filters as nested maps in a sheet's "filters" map: the written keys, the
// read-back, and the silent fallbacks of damaged entries.
#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "document/filters_doc.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "json/spec.h"

namespace {

using model::StoredFilter;
namespace key = document::key;

const std::string kSheet = "00000000000000000000000000000007";

class FiltersDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(43));
    auto txn = storage_.doc->transact();
    storage_.sheets.set_map(*txn, kSheet).set_map(*txn, key::kFilters);
  }
  crdt::MapRef filters() { return *document::get_sheet_filters_map(storage_.sheets, kSheet); }
  void put(const std::string& k, const StoredFilter& f) {
    auto txn = storage_.doc->transact();
    document::write_filter_record(filters(), *txn, k, f);
  }
  // Stores raw members under "f1" and reads the entry back.
  std::optional<StoredFilter> raw(std::vector<std::pair<std::string, crdt::Any>> members) {
    crdt::PrelimMap m;
    for (auto& [k, v] : members) m.entries.emplace_back(k, crdt::Input(std::move(v)));
    {
      auto txn = storage_.doc->transact();
      filters().set(*txn, "f1", std::move(m));
    }
    return document::read_stored_filter(storage_.sheets, kSheet, "f1");
  }
  std::vector<std::string> stored_keys(const std::string& k) {
    auto keys = crdt::as_map(filters().get(k))->keys();
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  std::string stored_text(const std::string& k, std::string_view member) {
    return crdt::as_any(crdt::as_map(filters().get(k))->get(member))->as<std::string>();
  }
  document::WorkbookStorage storage_;
};

StoredFilter sample() {
  StoredFilter f;
  f.id = "f1";
  f.header_start_cell_id = "a";
  f.header_end_cell_id = "b";
  f.data_end_cell_id = "c";
  return f;
}

TEST_F(FiltersDocTest, WrittenRecordReadsBackWhole) {
  StoredFilter f = sample();
  f.type = model::FilterType::AdvancedFilter;
  f.column_filters.emplace("a", model::DynamicCriterion{model::DynamicFilterRule::NextYear});
  f.sort_state = model::FilterSortState{"a", model::SortDirection::Desc, model::SortBy::Color};
  f.table_id = "t1";
  f.created_at = 1734500000123u;
  f.updated_at = 1734500000999u;
  put("f1", f);
  EXPECT_EQ(stored_text("f1", key::kFilterSortState), R"({"columnCellId":"a","order":"desc","sortBy":"color"})");
  EXPECT_EQ(stored_text("f1", key::kFilterColumnFilters), R"({"a":{"type":"dynamic","rule":"nextYear"}})");
  // A thirteen-digit time is a document float with exactly that integer value.
  const crdt::Any* t = crdt::as_any(crdt::as_map(filters().get("f1"))->get(key::kFilterUpdatedAt));
  ASSERT_TRUE(t && t->is<double>());
  EXPECT_EQ(t->as<double>(), 1734500000999.0);
  auto back = document::read_stored_filter(storage_.sheets, kSheet, "f1");
  ASSERT_TRUE(back);
  EXPECT_EQ(json::to_json(*back), json::to_json(f));

  // Without the optional members: exactly the first six keys, and a rewrite drops the old ones.
  put("f1", sample());
  EXPECT_EQ(stored_keys("f1"), (std::vector<std::string>{"columnFilters", "dataEndCellId", "headerEndCellId",
                                                          "headerStartCellId", "id", "type"}));
  EXPECT_EQ(stored_text("f1", key::kFilterColumnFilters), "{}");
  EXPECT_EQ(json::to_json(*document::read_stored_filter(storage_.sheets, kSheet, "f1")),
            R"({"id":"f1","type":"autoFilter","headerStartCellId":"a","headerEndCellId":"b","dataEndCellId":"c",)"
            R"("columnFilters":{},"startRow":null,"startCol":null,"endRow":null,"endCol":null})");
}

TEST_F(FiltersDocTest, DamagedEntriesReadWithFallbacks) {
  using A = crdt::Any;
  const A id("f1");
  auto f = raw({{"id", id}, {"type", A("AutoFilter")}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->type, model::FilterType::AutoFilter);
  EXPECT_EQ(f->header_end_cell_id, "");
  EXPECT_TRUE(f->column_filters.empty());
  EXPECT_EQ(raw({{"id", id}, {"type", A("pivot")}})->type, model::FilterType::AutoFilter);
  EXPECT_EQ(raw({{"id", id}, {"type", A("tableFilter")}})->type, model::FilterType::TableFilter);
  // An unreadable criteria text (or one bad criterion) gives no criteria; the rest stays.
  for (const char* text : {"{", R"({"a":{"type":"dynamic","rule":"today"},"b":{"type":"nope"}})"}) {
    auto g = raw({{"id", id}, {"columnFilters", A(text)}, {"headerStartCellId", A("h")}});
    ASSERT_TRUE(g) << text;
    EXPECT_TRUE(g->column_filters.empty()) << text;
    EXPECT_EQ(g->header_start_cell_id, "h");
  }
  EXPECT_FALSE(raw({{"id", id}, {"sortState", A("null")}})->sort_state);
  EXPECT_FALSE(raw({{"id", id}, {"sortState", A(R"({"columnCellId":"x","order":"asc"})")}})->sort_state);
  // Times: a text of digits is unknown, a fraction truncates, a negative reads as 0.
  EXPECT_FALSE(raw({{"id", id}, {"createdAt", A("1734500000123")}})->created_at);
  EXPECT_EQ(raw({{"id", id}, {"createdAt", A(12.9)}})->created_at, 12u);
  EXPECT_EQ(raw({{"id", id}, {"createdAt", A(-5.0)}})->created_at, 0u);
  EXPECT_EQ(raw({{"id", id}, {"updatedAt", A(std::numeric_limits<double>::quiet_NaN())}})->updated_at, 0u);
  // A number where a text belongs counts as missing; without an "id" text it is no filter.
  EXPECT_EQ(raw({{"id", id}, {"headerEndCellId", A(5.0)}})->header_end_cell_id, "");
  EXPECT_FALSE(raw({{"type", A("autoFilter")}}));
  EXPECT_FALSE(raw({{"id", A(3.0)}}));
  EXPECT_TRUE(document::read_sheet_filters(storage_.sheets, kSheet).empty());
}

TEST_F(FiltersDocTest, LookupsAndListing) {
  put("f1", sample());
  StoredFilter other = sample();
  other.id = "f2";
  put("f2", other);
  {
    auto txn = storage_.doc->transact();
    filters().set(*txn, "junk", crdt::Any("not a map"));
  }
  EXPECT_FALSE(document::read_stored_filter(storage_.sheets, kSheet, "F1"));
  EXPECT_FALSE(document::read_stored_filter(storage_.sheets, kSheet, "junk"));
  EXPECT_FALSE(document::read_stored_filter(storage_.sheets, "00000000000000000000000000000008", "f1"));
  auto all = document::read_sheet_filters(storage_.sheets, kSheet);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "f1");
  EXPECT_EQ(all[1].id, "f2");
  // A sheet without a "filters" map lists nothing.
  {
    auto txn = storage_.doc->transact();
    storage_.sheets.set_map(*txn, "00000000000000000000000000000009");
  }
  EXPECT_FALSE(document::get_sheet_filters_map(storage_.sheets, "00000000000000000000000000000009"));
  EXPECT_TRUE(document::read_sheet_filters(storage_.sheets, "00000000000000000000000000000009").empty());
  EXPECT_EQ(document::cell_id_at_position_key({{"3:4", "abc"}}, 3, 4), "abc");
  EXPECT_FALSE(document::cell_id_at_position_key({{"3:4", "abc"}}, 4, 3));
}

}  // namespace
