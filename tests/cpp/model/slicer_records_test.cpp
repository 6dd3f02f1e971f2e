// Slicers, their styles and the imported slicer caches as JSON: defaults,
// nulls, tag placement, value-list spellings, exact refusals and write-back.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "json/spec.h"
#include "model/refusals.h"
#include "model/slicer_records.h"
#include "values/cell_value_json.h"

namespace {

using namespace model;

using model_test::expect_refused_unplaced;

const std::string kStyle =
    R"({"columnCount":1,"buttonHeight":20,"showSelectionIndicator":true,"crossFilter":"showItemsWithDataAtTop",)"
    R"("customListSort":true,"showItemsWithNoData":true,"sortOrder":"ascending"})";
const std::string kTableSource = R"({"type":"table","tableId":"t1","columnCellId":"c1"})";

std::string slicer_with(const std::string& extra) {
  return R"({"id":"s1","sheetId":"0123","source":)" + kTableSource + R"(,"caption":"Region","style":)" + kStyle +
         extra + "}";
}

TEST(SlicerRecords, SmallestSlicerTakesTheDefaults) {
  auto s = json::read_text<StoredSlicer>(slicer_with(""));
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_EQ(s->id, "s1");
  EXPECT_EQ(s->caption, "Region");
  EXPECT_FALSE(s->name || s->position || s->start_item || s->created_at || s->updated_at);
  EXPECT_EQ(s->z_index, 0);
  EXPECT_FALSE(s->locked);
  EXPECT_TRUE(s->show_header);
  EXPECT_TRUE(s->multi_select);
  EXPECT_TRUE(s->selected_values.empty());
  const auto& t = std::get<SlicerTableSource>(s->source);
  EXPECT_EQ(t.table_id, "t1");
  EXPECT_EQ(t.column_cell_id, "c1");
  EXPECT_FALSE(s->style.preset || s->style.custom);
  EXPECT_EQ(s->style.cross_filter, SlicerCrossFilter::ShowItemsWithDataAtTop);
  // The ten always-written keys, in declared order.
  EXPECT_EQ(json::to_json(*s), slicer_with(R"(,"zIndex":0,"locked":false,"showHeader":true,"multiSelect":true,)"
                                           R"("selectedValues":[])"));
}

TEST(SlicerRecords, AcceptedFormsReadAndWriteBack) {
  struct Case {
    std::string in, out;  // out empty: written as in
  };
  const std::string tail = R"(,"zIndex":0,"locked":false,"showHeader":true,"multiSelect":true,"selectedValues":[])";
  const std::vector<Case> cases = {
      // Nulls on the optional members read as none.
      {slicer_with(R"(,"name":null,"position":null,"startItem":null)"), slicer_with(tail)},
      // An integer time reads as a float; unknown keys anywhere are skipped.
      {slicer_with(R"(,"createdAt":17,"extra":[{"a":[1,2]}])"),
       slicer_with(tail + R"(,"createdAt":17.0)")},
      // Every member set; selections hold numbers, texts, errors, infinity as null, arrays.
      {slicer_with(R"(,"name":"N","position":{"x":1,"y":[2]},"zIndex":-3,"locked":true,"showHeader":false,)"
                   R"("startItem":2147483647,"multiSelect":false,)"
                   R"("selectedValues":[1.5,"East",true,{"type":"error","value":"Na"},null,[[1.0,"a"]]],)"
                   R"("createdAt":1.5,"updatedAt":2.0)"),
       R"({"id":"s1","sheetId":"0123","source":)" + kTableSource +
           R"(,"caption":"Region","name":"N","style":)" + kStyle +
           R"(,"position":{"x":1,"y":[2]},"zIndex":-3,"locked":true,"showHeader":false,"startItem":2147483647,)"
           R"("multiSelect":false,"selectedValues":[1.5,"East",true,{"type":"error","value":"Na"},null,[[1.0,"a"]]],)"
           R"("createdAt":1.5,"updatedAt":2.0})"},
      // The tag may stand after the variant's fields.
      {R"({"id":"s","sheetId":"x","source":{"columnCellId":"c1","tableId":"t1","type":"table"},"caption":"c","style":)" +
           kStyle + "}",
       R"({"id":"s","sheetId":"x","source":)" + kTableSource + R"(,"caption":"c","style":)" + kStyle + tail + "}"},
      // Pivot sources carry their area; trailing whitespace is fine.
      {R"({"id":"s","sheetId":"x","source":{"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":"filter"},)"
       R"("caption":"c","style":)" +
           kStyle + "}\n  ",
       R"({"id":"s","sheetId":"x","source":{"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":"filter"},)"
       R"("caption":"c","style":)" +
           kStyle + tail + "}"},
      // Array form: six values, the rest defaulted.
      {R"(["s","x",["table","t1","c1"],"c",null,)" + kStyle + "]",
       R"({"id":"s","sheetId":"x","source":)" + kTableSource + R"(,"caption":"c","style":)" + kStyle + tail + "}"},
  };
  for (const auto& c : cases) {
    auto r = json::read_text<StoredSlicer>(c.in);
    ASSERT_TRUE(r) << c.in << "\n" << r.error().text();
    EXPECT_EQ(json::to_json(*r), c.out.empty() ? c.in : c.out);
  }
}

TEST(SlicerRecords, RefusedSlicers) {
  expect_refused_unplaced<StoredSlicer>({
      {slicer_with(R"(,"showHeader":null)"), "invalid type: null, expected a boolean"},
      {slicer_with(R"(,"zIndex":null)"), "invalid type: null, expected i32"},
      {slicer_with(R"(,"selectedValues":null)"), "invalid type: null, expected a sequence"},
      {slicer_with(R"(,"zIndex":2.0)"), "invalid type: floating point `2.0`, expected i32"},
      {slicer_with(R"(,"startItem":2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {slicer_with(R"(,"locked":true,"locked":true)"), "duplicate field `locked`"},
      {slicer_with("") + "{}", "trailing characters"},
      {R"({"id":"s","sheetId":"x","source":)" + kTableSource + R"(,"name":"n","style":)" + kStyle + "}",
       "missing field `caption`"},
      {R"(["s","x",["table","t1","c1"],"c",null])",
       "invalid length 5, expected struct StoredSlicer with 15 elements"},
      {"7", "invalid type: integer `7`, expected struct StoredSlicer"},
      {R"(["s","x",["table","t1","c1"],"c",null,)" + kStyle + R"(,null,0,false,true,null,true,[],null,null,1])",
       "trailing characters"},
  });
  expect_refused_unplaced<SlicerSource>({
      {R"({"type":"Table","tableId":"t","columnCellId":"c"})",
       "unknown variant `Table`, expected `table` or `pivot`"},
      {R"({"type":"pivot","pivotId":"p","fieldName":"F"})", "missing field `fieldArea`"},
      {R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":"value"})",
       "unknown variant `value`, expected one of `row`, `column`, `filter`"},
      {R"({"tableId":"t","columnCellId":"c"})", "missing field `type`"},
      {R"(["pivot","p","F"])",
       "invalid length 2, expected struct variant SlicerSource::Pivot with 3 elements"},
      {"null", "invalid type: null, expected internally tagged enum SlicerSource"},
  });
}

// The argument readers' finer messages for sources, keywords and slicer lists.
TEST(SlicerRecords, ArgumentReaderMessages) {
  struct Ok {
    std::string in, out;
  };
  for (const Ok& c : std::vector<Ok>{
           {R"({"type":"table","pivotId":"p","tableId":"t","columnCellId":"c"})",
            R"({"type":"table","tableId":"t","columnCellId":"c"})"},
           {R"(["table","t","c"])", R"({"type":"table","tableId":"t","columnCellId":"c"})"},
           {R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":{"filter":{}}})",
            R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":"filter"})"},
       }) {
    auto r = json::read_text<SlicerSource>(c.in);
    ASSERT_TRUE(r) << c.in << " " << r.error().text();
    EXPECT_EQ(json::to_json(*r), c.out);
  }
  expect_refused_unplaced<SlicerSource>({
      {R"({"type":"table","type":"table","tableId":"t","columnCellId":"c"})", "duplicate field `type`"},
      {R"({"type":"table","tableId":"t"})", "missing field `columnCellId`"},
      {R"({"type":"pivot","fieldName":"F"})", "missing field `pivotId`"},
      {R"(["table","t","c","x"])", "invalid length 3, expected 2 elements in sequence"},
      {"[]", "missing field `type`"},
      {R"({"type":"table","tableId":1,"columnCellId":"c"})", "invalid type: integer `1`, expected a string"},
      {R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":0})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type":7})", "invalid type: integer `7`, expected variant identifier"},
      {R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":{"row":null,"filter":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type":"pivot","pivotId":"p","fieldName":"F","fieldArea":{"row":1}})",
       "invalid type: integer `1`, expected unit"},
  });

  const std::string one = R"({"id":"a","name":"A","sourceType":{"pivot":null},"sourceId":"t","sourceColumnId":"c",)"
                          R"("selectedValues":[],"multiSelect":true,"showItemsWithNoData":false,)"
                          R"("sortOrder":"dataSourceOrder"})";
  auto list = json::read_text<std::vector<Slicer>>("[" + one + "] ");
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].source_type, SlicerSourceType::Pivot);
  EXPECT_EQ((*list)[0].sort_order, SlicerSortOrder::DataSourceOrder);
  auto with_order = [&](const std::string& order) {
    return "[" + one.substr(0, one.find(R"("sortOrder")")) + R"("sortOrder":)" + order + "}]";
  };
  expect_refused_unplaced<std::vector<Slicer>>({
      {one, "invalid type: map, expected a sequence"},
      {with_order(R"("asc")"), "unknown variant `asc`, expected one of `ascending`, `descending`, `dataSourceOrder`"},
      {R"([{"id":"a"}])", "missing field `name`"},
      {with_order("null"), "expected value"},
      {with_order(R"({"ascending":null,"descending":null})"), "expected value"},
  });
}

TEST(SlicerRecords, StylesAndTheirLists) {
  auto plain = json::read_text<SlicerStyle>(kStyle);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->preset || plain->custom);
  auto dark = json::read_text<SlicerStyle>(R"({"preset":{"dark3":null},"custom":{},"columnCount":-1,)" + kStyle.substr(17));
  ASSERT_TRUE(dark) << dark.error().text();
  EXPECT_EQ(dark->preset, SlicerStylePreset::Dark3);
  EXPECT_EQ(dark->column_count, -1);
  ASSERT_TRUE(dark->custom);
  EXPECT_EQ(json::to_json(*dark->custom), "{}");
  auto custom = json::read_text<SlicerCustomStyle>(R"({"borderWidth":1,"headerFontSize":11,"headerTextColor":"#fff"})");
  ASSERT_TRUE(custom);
  std::string out = "x";
  write_slicer_custom_style(*custom, out);
  EXPECT_EQ(out, R"(x{"headerTextColor":"#fff","headerFontSize":11.0,"borderWidth":1.0})");
  SlicerCustomStyle round;
  round.item_border_radius = std::numeric_limits<double>::infinity();
  out.clear();
  write_slicer_custom_style(round, out);
  EXPECT_EQ(out, R"({"itemBorderRadius":null})");

  const std::string no_sort = kStyle.substr(0, kStyle.find(R"(,"sortOrder")")) + "}";
  expect_refused_unplaced<SlicerStyle>({
      {no_sort, "missing field `sortOrder`"},
      {R"({"preset":"Light1",)" + kStyle.substr(1), "unknown variant `Light1`, expected one of `light1`, `light2`, "
       "`light3`, `light4`, `light5`, `light6`, `dark1`, `dark2`, `dark3`, `dark4`, `dark5`, `dark6`, `other1`, "
       "`other2`"},
      {no_sort.substr(0, no_sort.size() - 1) + R"(,"sortOrder":"Ascending"})",
       "unknown variant `Ascending`, expected one of `ascending`, `descending`, `dataSourceOrder`"},
      {R"({"columnCount":2.5)" + kStyle.substr(16),
       "invalid type: floating point `2.5`, expected i32"},
      {R"({"custom":{"headerFontSize":"12"},)" + kStyle.substr(1),
       "invalid type: string \"12\", expected f64"},
      {R"([null,null,1,20,true])", "invalid length 5, expected struct SlicerStyle with 9 elements"},
  });
}

TEST(SlicerRecords, ImportedCaches) {
  auto bare = json::read_text<SlicerCacheDef>(R"({"name":"Slicer_Region","sourceName":"Region","pivotTables":[]})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->uid || bare->tabular_data || bare->table_slicer_cache || bare->ext_lst);
  auto full = json::read_text<SlicerCacheDef>(
      R"({"name":"n","uid":"{U}","sourceName":"s","pivotTables":[{"tabId":4294967295,"name":"P"}],)"
      R"("tabularData":{"pivotCacheId":3,"sortOrder":"Ascending","customListSort":false,"showMissing":true,)"
      R"("crossFilter":"ShowItemsWithNoData","items":[{"x":0,"s":true,"nd":false},[1,false,true]]},)"
      R"("tableSlicerCache":[7,0,"Descending",true,"None",null],"extLst":"<x/>"})");
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->pivot_tables.at(0).tab_id, 4294967295u);
  ASSERT_TRUE(full->tabular_data);
  EXPECT_EQ(full->tabular_data->items.size(), 2u);
  EXPECT_TRUE(full->tabular_data->items[1].nd);
  EXPECT_FALSE(full->tabular_data->ext_lst);
  EXPECT_EQ(full->table_slicer_cache->column, 0u);
  EXPECT_EQ(full->table_slicer_cache->sort_order, SlicerCacheSortOrder::Descending);
  // A stored slicer is not a cache.
  EXPECT_FALSE(json::read_text<SlicerCacheDef>(slicer_with("")));

  const std::string head = R"({"name":"n","sourceName":"s",)";
  const std::string tab = R"("sortOrder":"Ascending","customListSort":false,"showMissing":true,"crossFilter":"None",)";
  expect_refused_unplaced<SlicerCacheDef>({
      {head + R"("tableSlicerCache":[7,0,"Descending",true,"None",null]})",
       "missing field `pivotTables`"},
      {head + R"("pivotTables":null})", "invalid type: null, expected a sequence"},
      {head + R"("pivotTables":[{"tabId":-1,"name":"P"}]})",
       "invalid value: integer `-1`, expected u32"},
      {head + R"("pivotTables":[],"tabularData":{"pivotCacheId":4294967296,)" + tab + R"("items":[]}})",
       "invalid value: integer `4294967296`, expected u32"},
      {head + R"("pivotTables":[],"tabularData":{"pivotCacheId":1,)" + tab + R"("items":[{"x":0}]}})",
       "missing field `s`"},
      {head + R"("pivotTables":[],"tableSlicerCache":[7,0,"ascending",true,"None",null]})",
       "unknown variant `ascending`, expected `Ascending` or `Descending`"},
      {head + R"("pivotTables":[],"tabularData":[1,"Ascending",false,true,"None",[]]})",
       "invalid length 6, expected struct SlicerTabularData with 7 elements"},
      {R"(["n",null,"s",[],null,null])", "invalid length 6, expected struct SlicerCacheDef with 7 elements"},
  });
}

TEST(SlicerRecords, AnUpdateReplacesWhatItGivesAndNullLeavesAField) {
  auto s = json::read_text<StoredSlicer>(slicer_with(R"(,"name":"N","startItem":3,"selectedValues":[1,"a"])"));
  ASSERT_TRUE(s);
  const std::string before = json::to_json(*s);
  auto none = json::read_text<StoredSlicerUpdate>(
      R"({"id":"x","sheetId":"y","source":1,"name":null,"position":null,"startItem":null,"selectedValues":null})");
  ASSERT_TRUE(none) << none.error().text();
  apply_slicer_update(*s, *none);
  EXPECT_EQ(json::to_json(*s), before);

  auto u = json::read_text<StoredSlicerUpdate>(
      R"({"caption":"C2","position":{"x":[1]},"zIndex":-2,"selectedValues":[],"style":)" + kStyle + "}");
  ASSERT_TRUE(u) << u.error().text();
  apply_slicer_update(*s, *u);
  EXPECT_EQ(s->caption, "C2");
  EXPECT_TRUE(s->selected_values.empty());
  EXPECT_EQ(s->z_index, -2);
  EXPECT_EQ(json::to_json(*s->position), R"({"x":[1]})");
  EXPECT_EQ(s->name, "N");
  EXPECT_EQ(s->start_item, 3);

  // The array form holds all ten places.
  auto a = json::read_text<StoredSlicerUpdate>(R"([null,"n",null,null,null,true,null,null,null,null])");
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->name, "n");
  EXPECT_EQ(a->locked, true);
  expect_refused_unplaced<StoredSlicerUpdate>({
      {R"([null,"n"])", "invalid length 2, expected struct StoredSlicerUpdate with 10 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct StoredSlicerUpdate"},
      {R"({"zIndex":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"locked":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"caption":"a","caption":"b"})", "duplicate field `caption`"},
      {R"({"style":{"columnCount":1}})", "missing field `buttonHeight`"},
  });
}

TEST(SlicerRecords, CacheItemsShowTheirState) {
  auto c = json::read_text<SlicerCache>(
      R"({"selectedCount":0,"totalCount":3,"items":[{"value":"a","displayText":"A","count":2,"selected":true,)"
      R"("hasData":false},["b","B",0,false,true],{"value":null,"displayText":"","count":0,"selected":false,)"
      R"("hasData":false}]})");
  ASSERT_TRUE(c) << c.error().text();
  std::vector<SlicerDisplayItem> shown;
  for (const auto& item : c->items) shown.push_back(display_item(item));
  EXPECT_EQ(json::to_json(shown), R"([{"value":"a","displayText":"A","state":"selected","count":2},)"
                                  R"({"value":"b","displayText":"B","state":"available","count":0},)"
                                  R"({"value":null,"displayText":"","state":"unavailable","count":0}])");
  expect_refused_unplaced<SlicerCache>({
      {R"({"selectedCount":0})", "missing field `items`"},
      {R"({"items":[],"selectedCount":0})", "missing field `totalCount`"},
      {R"({"items":[["a","A",1,true]],"totalCount":0,"selectedCount":0})",
       "invalid length 4, expected struct SlicerCacheItem with 5 elements"},
  });
}

TEST(SlicerRecords, SpecCatalogueIsSound) {
  using json::catalogue_entry;
  const auto problems = json::check_catalogue({
      catalogue_entry<StoredSlicerUpdate>(), catalogue_entry<SlicerCacheItem>(), catalogue_entry<SlicerCache>(),
      catalogue_entry<SlicerItemState>(), catalogue_entry<SlicerDisplayItem>(),
  });
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
