// Sparklines and groups as flat maps in a sheet's "sparklines" map: the
// written keys, the readers' fallbacks, and the index and group bookkeeping
// of the edits.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "document/keys.h"
#include "document/reads.h"
#include "document/sparkline_doc.h"
#include "document/workbook_document.h"
#include "json/record_io.h"

namespace {

using model::Sparkline;

std::string any_text(const crdt::Any& a) {
  if (a.is<std::string>()) return '"' + a.as<std::string>() + '"';
  if (a.is<bool>()) return a.as<bool>() ? "true" : "false";
  if (a.is<double>()) {
    std::string out;
    json::append_double(out, a.as<double>());
    return out;
  }
  return "?";
}
std::vector<std::string> texts(const crdt::PrelimMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m.entries) out.push_back(k + "=" + any_text(std::get<crdt::Any>(v.value)));
  return out;
}

Sparkline sparkline(std::string id, std::uint32_t row, std::uint32_t col) {
  Sparkline s;
  s.id = std::move(id);
  s.sheet_id = "s";
  s.cell = {"s", row, col};
  s.data_range = {0, 0, 0, 9};
  return s;
}

class SparklineDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(44));
    auto txn = storage_.doc->transact();
    storage_.sheets.set_map(*txn, base::id_hex(kSheet)).set_map(*txn, document::key::kSparklines);
  }
  crdt::MapRef store() { return *document::sheet_sparklines_map(storage_.sheets, kSheet); }
  template <class F>
  void edit(F&& f) {
    auto txn = storage_.doc->transact();
    f(*txn, store());
  }
  void put_raw(std::string key, std::vector<std::pair<std::string, crdt::Any>> members) {
    crdt::PrelimMap m;
    for (auto& [k, v] : members) m.entries.emplace_back(k, crdt::Input(std::move(v)));
    edit([&](crdt::Txn& txn, crdt::MapRef s) { s.set(txn, key, std::move(m)); });
  }
  std::string index(std::uint32_t row, std::uint32_t col) {
    const crdt::Out out = store().get(document::sparkline_index_key(row, col));
    const crdt::Any* v = crdt::as_any(out);
    return v && v->is<std::string>() ? v->as<std::string>() : "";
  }
  const base::SheetId kSheet{0, 5};
  document::WorkbookStorage storage_;
};

TEST_F(SparklineDocTest, WritersGiveTheAlwaysKeysThenThePresentOnes) {
  Sparkline s = sparkline("p", 2, 3);
  s.type = model::SparklineType::WinLoss;
  s.axis.display_empty_cells = model::SparklineEmptyCells::Zero;
  s.axis.min_value = model::AxisBoundMode::Same;
  s.axis.max_value = 0.0;
  EXPECT_EQ(texts(document::sparkline_to_doc_entries(s)),
            (std::vector<std::string>{"id=\"p\"", "sheetId=\"s\"", "type=\"winLoss\"", "dataInRows=false",
                                      "cellSheetId=\"s\"", "cellRow=2.0", "cellCol=3.0", "dataStartRow=0.0",
                                      "dataStartCol=0.0", "dataEndRow=0.0", "dataEndCol=9.0", "visColor=\"\"",
                                      "axisMin=\"same\"", "axisMax=0.0", "axisEmptyCells=\"zero\""}));
  s.visual.show_markers = false;
  s.group_id = "g";
  s.updated_at = 4;
  s.axis.right_to_left = true;
  const auto full = texts(document::sparkline_to_doc_entries(s));
  EXPECT_EQ(std::vector<std::string>(full.begin() + 15, full.end()),
            (std::vector<std::string>{"groupId=\"g\"", "updatedAt=4.0", "visShowMarkers=false", "axisRtl=true"}));

  model::SparklineGroup g;
  g.id = "g";
  g.sheet_id = "s";
  g.created_at = 1;
  EXPECT_EQ(texts(document::sparkline_group_to_doc_entries(g)),
            (std::vector<std::string>{"id=\"g\"", "sheetId=\"s\"", "sparklineIds=\"[]\"", "type=\"line\"",
                                      "visColor=\"\"", "axisMin=\"auto\"", "axisMax=\"auto\"",
                                      "axisEmptyCells=\"gaps\"", "createdAt=1.0"}));
  g.sparkline_ids = {"a", "b\"c"};
  EXPECT_EQ(texts(document::sparkline_group_to_doc_entries(g))[2], R"(sparklineIds="["a","b\"c"]")");
}

TEST_F(SparklineDocTest, ReadersFallBackToDefaults) {
  struct Case {
    std::vector<std::pair<std::string, crdt::Any>> members;
    std::string expect;  // a member of the JSON written back
  };
  const Case cases[] = {
      {{{"type", crdt::Any("bar")}}, R"("type":"line")"},
      {{{"type", crdt::Any(1.0)}}, R"("type":"line")"},
      {{{"axisEmptyCells", crdt::Any("span")}}, R"("displayEmptyCells":"gaps")"},
      {{{"axisMin", crdt::Any("same")}}, R"("minValue":"same")"},
      {{{"axisMin", crdt::Any(0.0)}}, R"("minValue":0.0)"},
      {{{"axisMin", crdt::Any("0")}}, R"("minValue":"auto")"},
      {{{"cellRow", crdt::Any(-3.0)}}, R"("row":0)"},
      {{{"cellRow", crdt::Any(2.9)}}, R"("row":2)"},
      {{{"cellRow", crdt::Any(5e9)}}, R"("row":4294967295)"},
      {{{"cellRow", crdt::Any("7")}}, R"("row":0)"},
      {{{"dataInRows", crdt::Any("yes")}}, R"("dataInRows":false)"},
      {{{"visShowMarkers", crdt::Any(1.0)}}, R"("visual":{"color":""})"},
      {{{"createdAt", crdt::Any(2.5)}}, R"("createdAt":2)"},
  };
  for (const Case& c : cases) {
    auto members = c.members;
    members.emplace_back("id", crdt::Any("p"));
    put_raw("p", members);
    auto s = document::read_sparkline(store().get("p"));
    ASSERT_TRUE(s);
    EXPECT_NE(json::to_json(*s).find(c.expect), std::string::npos) << c.expect << " in " << json::to_json(*s);
  }
  put_raw("q", {{"sheetId", crdt::Any("s")}});
  EXPECT_FALSE(document::read_sparkline(store().get("q")));
  put_raw("group:g", {{"id", crdt::Any("g")}, {"sparklineIds", crdt::Any("[1]")}});
  auto g = document::read_sparkline_group(store().get("group:g"));
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->sparkline_ids.empty());
}

TEST_F(SparklineDocTest, IndexEntriesFollowTheCellAndDeletionsEmptyGroups) {
  edit([](crdt::Txn& txn, crdt::MapRef s) {
    document::put_sparkline(txn, s, sparkline("a", 2, 3));
    document::put_sparkline(txn, s, sparkline("b", 5, 5));
  });
  EXPECT_EQ(index(2, 3), "a");
  EXPECT_TRUE(document::has_sparkline_at(storage_.sheets, kSheet, 2, 3));

  // Only visual: the index stays; a new cell moves it.
  model::SparklineUpdate visual;
  visual.visual = model::SparklineVisualSettings{};
  visual.visual->color = "red";
  model::SparklineUpdate move;
  move.cell = model::SparklineCellAddress{"s", 4, 1};
  edit([&](crdt::Txn& txn, crdt::MapRef s) { EXPECT_TRUE(document::update_sparkline(txn, s, "a", visual)); });
  EXPECT_EQ(index(2, 3), "a");
  edit([&](crdt::Txn& txn, crdt::MapRef s) { EXPECT_TRUE(document::update_sparkline(txn, s, "a", move)); });
  EXPECT_EQ(index(2, 3), "");
  EXPECT_EQ(index(4, 1), "a");
  EXPECT_EQ(document::read_sparkline(store().get("a"))->visual.color, "red");

  // Stored again under its id at another cell: it answers only there.
  edit([](crdt::Txn& txn, crdt::MapRef s) { document::put_sparkline(txn, s, sparkline("a", 7, 7)); });
  EXPECT_EQ(index(4, 1), "");
  EXPECT_EQ(index(7, 7), "a");

  // One that took over a cell keeps it when the one it displaced goes.
  edit([](crdt::Txn& txn, crdt::MapRef s) { document::put_sparkline(txn, s, sparkline("c", 5, 5)); });
  edit([](crdt::Txn& txn, crdt::MapRef s) { EXPECT_TRUE(document::delete_sparkline(txn, s, "b")); });
  EXPECT_EQ(index(5, 5), "c");

  model::SparklineGroup g;
  g.id = "g";
  g.sparkline_ids = {"a", "c", "a"};
  edit([&](crdt::Txn& txn, crdt::MapRef s) {
    document::write_sparkline_group(txn, s, document::sparkline_group_key("g"), g);
    for (std::string id : {"a", "c"}) {
      auto sp = *document::read_sparkline(s.get(id));
      sp.group_id = "g";
      document::put_sparkline(txn, s, sp);
    }
  });
  edit([](crdt::Txn& txn, crdt::MapRef s) { EXPECT_TRUE(document::delete_sparkline(txn, s, "a")); });
  auto left = document::read_sparkline_group(store().get("group:g"));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->sparkline_ids, std::vector<std::string>{"c"});
  edit([](crdt::Txn& txn, crdt::MapRef s) {
    EXPECT_FALSE(document::delete_sparkline(txn, s, "a"));
    EXPECT_TRUE(document::delete_sparkline(txn, s, "c"));
  });
  EXPECT_FALSE(store().contains("group:g"));
  EXPECT_TRUE(document::list_sparklines(store()).empty());

  // A dangling index entry still answers the test; the listing skips index and group keys.
  put_raw("group:h", {{"id", crdt::Any("h")}});
  edit([](crdt::Txn& txn, crdt::MapRef s) { s.set(txn, "idx:9,9", crdt::Any("gone")); });
  EXPECT_TRUE(document::has_sparkline_at(storage_.sheets, kSheet, 9, 9));
  EXPECT_FALSE(document::sparkline_at(store(), 9, 9));
  EXPECT_TRUE(document::list_sparklines(store()).empty());
  EXPECT_EQ(document::list_sparkline_groups(store()).size(), 1u);
  EXPECT_FALSE(document::has_sparkline_at(storage_.sheets, base::SheetId{0, 6}, 9, 9));
}

TEST_F(SparklineDocTest, IndexEntriesInARectangleAreFoundFromTheEntries) {
  edit([](crdt::Txn& txn, crdt::MapRef s) {
    for (auto [key, value] : {std::pair{"idx:2,1", "b"}, {"idx:1,5", "a"}, {"idx:1,1", "b"}, {"idx:01,2", "x"},
                              {"idx:1,2x", "y"}, {"idx:3,3", "z"}, {"group:idx:1,1", "w"}})
      s.set(txn, key, crdt::Any(value));
    s.set(txn, "idx:1,3", crdt::Any(4.0));
  });
  EXPECT_EQ(document::sparkline_ids_indexed_in(store(), 1, 1, 2, 5), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(document::sparkline_ids_indexed_in(store(), 0, 0, 4294967295u, 4294967295u),
            (std::vector<std::string>{"b", "a", "z"}));
  EXPECT_TRUE(document::sparkline_ids_indexed_in(store(), 4, 0, 9, 9).empty());
}

}  // namespace
