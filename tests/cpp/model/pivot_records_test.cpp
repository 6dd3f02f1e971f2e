// Pivot configurations as JSON: compact write-back, the reading rules and
// their exact refusals.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "json/spec.h"
#include "model/pivot_records.h"
#include "values/cell_value_json.h"

namespace {

using namespace model;
using values::CellValue;

const std::string kMinimal =
    R"({"id":"p1","name":"P","sourceSheetName":"S","sourceRange":{"startRow":0,"startCol":0,"endRow":9,"endCol":1},)"
    R"("outputSheetName":"T","outputLocation":{"row":0,"col":0},)"
    R"("fields":[{"id":"f1","name":"Region","sourceColumn":0,"dataType":"string"}],)"
    R"("placements":[{"area":"row","fieldId":"f1","position":0}],"filters":[]})";

// Texts a reader must refuse, with the exact message and place.
template <class T>
void expect_refused(const std::vector<std::pair<std::string, std::string>>& cases) {
  for (const auto& [text, message] : cases) {
    auto r = json::read_text<T>(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().text(), message) << text;
  }
}

template <class T>
std::string round_trip(const std::string& text) {
  auto r = json::read_text<T>(text);
  if (!r) return "error: " + r.error().text();
  return json::to_json(*r);
}

// Each text reads and is written back as the second text (same when empty).
TEST(PivotRecords, CorpusWritesBackCompact) {
  struct Case {
    std::string in, out;
  };
  const std::string full =
      R"({"id":"pivot-1","name":"Sales","sourceSheetName":"Data","sourceRange":{"startRow":1,"startCol":2,"endRow":100,"endCol":6},)"
      R"("outputSheetName":"Out","outputLocation":{"row":3,"col":4294967295},)"
      R"("fields":[{"id":"f1","name":"Region","sourceColumn":0,"dataType":"string"},{"id":"f2","name":"Amount","sourceColumn":1,"dataType":"number"},)"
      R"({"id":"f3","name":"When","sourceColumn":2,"dataType":"date"}],)"
      R"("placements":[{"area":"row","fieldId":"f1","position":0,"displayName":"Area","sortOrder":"desc","customSortList":["b",1.0,true,null,{"type":"error","value":"Na"}],)"
      R"("sortByValue":{"valueFieldId":"f2","order":"asc","columnKey":"k"},"showSubtotals":false},)"
      R"({"area":"column","fieldId":"f3","position":4294967296,"dateGrouping":"quarter","numberGrouping":{"start":-5.5,"end":1e+300,"interval":0.0}},)"
      R"({"area":"value","fieldId":"f2","position":0,"aggregateFunction":"countunique","numberFormat":"0.00",)"
      R"("showValuesAs":{"type":"difference","baseField":"f2","baseItem":{"type":"relative","position":"previous"}}},)"
      R"({"area":"value","fieldId":"f2","position":1,"aggregateFunction":"sum","showValuesAs":{"type":"percentDifference","baseItem":{"type":"specific","value":[[1.0,2.0],[3.0,null]]}}},)"
      R"({"area":"filter","fieldId":"f1","position":2}],)"
      R"("filters":[{"fieldId":"f1","includeValues":["East",2024.0],"excludeValues":[],"condition":{"operator":"between","value":1.0,"value2":10.0},)"
      R"("topBottom":{"type":"bottom","n":12.5,"by":"percent","valueFieldId":"f2"},"showItemsWithNoData":true}],)"
      R"("layout":{"showRowGrandTotals":true,"layoutForm":"tabular","subtotalLocation":"top","grandTotalCaption":"All","showMissing":false},)"
      R"("style":{"styleName":"PivotStyleLight16","showRowStripes":true,"showColumnStripes":false},)"
      R"("dataOptions":{"emptyValue":"-","errorValue":"!","refreshOnOpen":false},"createdAt":1700000000000.0,"updatedAt":1.5,)"
      R"("calculatedFields":[{"fieldId":"c1","name":"Tax","formula":"Amount*0.2"}]})";
  const std::vector<Case> cases = {
      {kMinimal, ""},
      {full, ""},
      // Keys in any order, unknown keys skipped, null optionals absent.
      {R"({"filters":[],"placements":[],"fields":[],"outputLocation":{"col":2,"row":1},"comment":{"a":[1,{"b":2}]},)"
       R"("outputSheetName":"T","sourceRange":[0,0,1,1],"sourceSheetName":"S","name":"N","id":"x","layout":null,"createdAt":null})",
       R"({"id":"x","name":"N","sourceSheetName":"S","sourceRange":{"startRow":0,"startCol":0,"endRow":1,"endCol":1},)"
       R"("outputSheetName":"T","outputLocation":{"row":1,"col":2},"fields":[],"placements":[],"filters":[]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<PivotTableConfig>(c.in), c.out.empty() ? c.in : c.out);

  auto full_read = json::read_text<PivotTableConfig>(full);
  ASSERT_TRUE(full_read.has_value());
  const auto& list = std::get<RowPlacement>(full_read->placements[0]).custom_sort_list;
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 5u);
  EXPECT_TRUE((*list)[0].is_text());
  EXPECT_TRUE((*list)[1].is_number());
  EXPECT_EQ(placement_base(full_read->placements[1]).position, 4294967296u);
  // The value-tree form reads what the text form reads.
  auto from_tree = json::read_tree<PivotTableConfig>(json::to_tree(*full_read));
  ASSERT_TRUE(from_tree.has_value()) << from_tree.error().text();
  EXPECT_EQ(json::to_json(*from_tree), full);

  // Not-finite times are written as null, so they read back absent.
  auto minimal = json::read_text<PivotTableConfig>(kMinimal);
  ASSERT_TRUE(minimal.has_value());
  EXPECT_FALSE(minimal->layout || minimal->style || minimal->data_options || minimal->created_at ||
               minimal->updated_at || minimal->calculated_fields);
  minimal->created_at = std::numeric_limits<double>::infinity();
  const std::string inf = json::to_json(*minimal);
  EXPECT_NE(inf.find(R"("createdAt":null)"), std::string::npos);
  EXPECT_FALSE(json::read_text<PivotTableConfig>(inf)->created_at.has_value());
}

TEST(PivotRecords, ConfigRefusals) {
  expect_refused<PivotTableConfig>({
      {R"({"id":"p","sourceSheetName":"S"})", "missing field `name` at line 1 column 32"},
      {R"({"id":"p","id":"q"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":null})", "invalid type: null, expected a string at line 1 column 10"},
      {R"(["p","P"])", "invalid length 2, expected struct PivotTableConfig with 15 elements at line 1 column 9"},
      {R"("p")", "invalid type: string \"p\", expected struct PivotTableConfig at line 1 column 3"},
      {kMinimal + " x", "trailing characters at line 1 column " + std::to_string(kMinimal.size() + 2)},
  });
  expect_refused<PivotField>({
      {R"({"id":"f","name":"n","sourceColumn":-1,"dataType":"string"})", "invalid value: integer `-1`, expected u32 at line 1 column 38"},
      {R"({"id":"f","name":"n","sourceColumn":2.0,"dataType":"string"})", "invalid type: floating point `2.0`, expected u32 at line 1 column 39"},
      {R"({"sourceColumn":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 26"},
      {R"({"dataType":"text"})",
       "unknown variant `text`, expected one of `string`, `number`, `date`, `boolean`, `empty`, `error` at line 1 column 18"},
      {R"({"dataType":"Number"})",
       "unknown variant `Number`, expected one of `string`, `number`, `date`, `boolean`, `empty`, `error` at line 1 column 20"},
      {R"(["f","n",0])", "invalid length 3, expected struct PivotField with 4 elements at line 1 column 11"},
  });
  expect_refused<OutputLocation>({
      {R"({"row":-1,"col":0})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {R"({"row":2.5,"col":0})", "invalid type: floating point `2.5`, expected u32 at line 1 column 10"},
      {R"([1])", "invalid length 1, expected struct OutputLocation with 2 elements at line 1 column 3"},
  });
  expect_refused<SheetRangeRaw>({{"[0,0,0]", "invalid length 3, expected struct SheetRangeRaw with 4 elements at line 1 column 7"}});
  expect_refused<CalculatedField>({{"[\"a\",\"b\"]", "invalid length 2, expected struct CalculatedField with 3 elements at line 1 column 9"}});
}

TEST(PivotRecords, Placements) {
  using Placements = std::vector<PivotFieldPlacement>;
  const std::vector<std::pair<std::string, std::string>> ok = {
      {R"([{"area":"row","fieldId":"f1","position":0}])", ""},
      {R"([{"fieldId":"f1","position":0,"area":"value","aggregateFunction":"average"}])",
       R"([{"area":"value","fieldId":"f1","position":0,"aggregateFunction":"average"}])"},
      // A filter placement skips what it does not know.
      {R"([{"area":"filter","fieldId":"f1","position":1,"aggregateFunction":"sum","sortOrder":"asc"}])",
       R"([{"area":"filter","fieldId":"f1","position":1}])"},
      {R"([{"area":"column","fieldId":"f1","position":0,"displayName":null,"sortOrder":{"asc":null}}])",
       R"([{"area":"column","fieldId":"f1","position":0,"sortOrder":"asc"}])"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"baseItem":{"position":"next","type":"relative"},"type":"index"}}])",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":"relative","position":"next"}}}])"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"percentOfGrandTotal","baseItem":null}}])",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"percentOfGrandTotal"}}])"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"percentDifference","baseItem":{"type":"specific","value":null}}}])", ""},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":["index",null,["specific","East"]]}])",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":"specific","value":"East"}}}])"},
      {R"([{"area":"row","fieldId":"f","position":0,"customSortList":[[[1,2],[3]]],"numberGrouping":{"start":0,"end":100,"interval":10}}])",
       R"([{"area":"row","fieldId":"f","position":0,"customSortList":[[[1.0,2.0],[3.0,null]]],"numberGrouping":{"start":0.0,"end":100.0,"interval":10.0}}])"},
  };
  for (const auto& [in, out] : ok) EXPECT_EQ(round_trip<Placements>(in), out.empty() ? in : out);

  expect_refused<Placements>({
      {R"([{"area":"value","position":0}])", "missing field `aggregateFunction` at line 1 column 30"},
      {R"([{"area":"row","position":0}])", "missing field `fieldId` at line 1 column 28"},
      {R"([{"area":"row","fieldId":"f"}])", "missing field `position` at line 1 column 29"},
      {R"([{"fieldId":"f","position":0}])", "missing field `area` at line 1 column 29"},
      {R"([{"area":"row","area":"row"}])", "duplicate field `area` at line 1 column 28"},
      {R"([{"area":"rows"}])", "unknown variant `rows`, expected one of `row`, `column`, `value`, `filter` at line 1 column 16"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"avg"}])",
       "unknown variant `avg`, expected one of `sum`, `count`, `counta`, `countunique`, `average`, `min`, `max`, "
       "`product`, `stdev`, `stdevp`, `var`, `varp` at line 1 column 70"},
      {R"([{"area":"row","fieldId":"f","position":-1}])", "invalid value: integer `-1`, expected u64 at line 1 column 43"},
      {R"([{"area":"row","fieldId":"f","position":1.0}])", "invalid type: floating point `1.0`, expected u64 at line 1 column 44"},
      {R"([{"area":"row","fieldId":"f","position":0,"sortOrder":"asc","sortOrder":"desc"}])", "duplicate field `sortOrder` at line 1 column 79"},
      {R"([{"area":"row","fieldId":"f","position":0,"sortOrder":"ASC"}])", "unknown variant `ASC`, expected `asc` or `desc` at line 1 column 60"},
      {R"([{"area":{"row":null},"fieldId":"f","position":0}])", "invalid type: map, expected variant identifier at line 1 column 49"},
      {R"([{"area":null}])", "invalid type: null, expected variant identifier at line 1 column 14"},
      {R"([["row","f",0]])", "invalid type: sequence, expected struct AxisPlacement at line 1 column 14"},
      {R"(["row"])", "invalid type: string \"row\", expected internally tagged enum PivotFieldPlacement at line 1 column 6"},
      {R"([{"area":"row","fieldId":"f","position":0,"numberGrouping":{"start":"0","end":1,"interval":1}}])",
       "invalid type: string \"0\", expected f64 at line 1 column 94"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"Index"}}])",
       "unknown variant `Index`, expected one of `noCalculation`, `percentOfGrandTotal`, `percentOfColumnTotal`, "
       "`percentOfRowTotal`, `percentOfParentRowTotal`, `percentOfParentColumnTotal`, `difference`, "
       "`percentDifference`, `runningTotal`, `percentRunningTotal`, `rankAscending`, `rankDescending`, `index` at line 1 column 102"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":"specific"}}}])",
       "missing field `value` at line 1 column 133"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":["relative"]}}])",
       "invalid length 0, expected struct variant ShowValuesAsBaseItem::Relative with 1 element at line 1 column 126"},
      {R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":"relative","position":"last"}}}])",
       "unknown variant `last`, expected `previous` or `next` at line 1 column 151"},
      {R"([{"area":"row","fieldId":"f","position":0,"customSortList":[[1],2]}])", "invalid type: integer `1`, expected a sequence at line 1 column 67"},
  });
}

TEST(PivotRecords, FiltersAndOptions) {
  using Filters = std::vector<PivotFilter>;
  const std::vector<std::pair<std::string, std::string>> ok = {
      {R"([{"fieldId":"f1","condition":null,"includeValues":null}])", R"([{"fieldId":"f1"}])"},
      {R"([{"fieldId":"f","topBottom":{"type":"top","count":10,"by":"items"}}])",
       R"([{"fieldId":"f","topBottom":{"type":"top","n":10.0,"by":"items"}}])"},
      {R"([{"fieldId":"f","condition":{"operator":{"isBlank":null},"value":null}}])",
       R"([{"fieldId":"f","condition":{"operator":"isBlank"}}])"},
      {R"([{"fieldId":"f","includeValues":[null,-0,{"foo":1},{"type":"error","value":"Na","message":"m"}]}])",
       R"([{"fieldId":"f","includeValues":[null,0.0,{"type":"error","value":"Calc"},{"type":"error","value":"Na","message":"m"}]}])"},
      {R"([["f",null,null,null,null,true]])", R"([{"fieldId":"f","showItemsWithNoData":true}])"},
  };
  for (const auto& [in, out] : ok) EXPECT_EQ(round_trip<Filters>(in), out.empty() ? in : out);

  // An empty operand is written as null and reads back as no operand.
  PivotFilterConditionFlat cond;
  cond.value = CellValue::null();
  const std::string written = json::to_json(cond);
  EXPECT_EQ(written, R"({"operator":"equals","value":null})");
  EXPECT_FALSE(json::read_text<PivotFilterConditionFlat>(written)->value.has_value());

  expect_refused<Filters>({
      {"[{}]", "missing field `fieldId` at line 1 column 3"},
      {R"([{"fieldId":"f","condition":{"value":1}}])", "missing field `operator` at line 1 column 39"},
      {R"([{"fieldId":"f","topBottom":{"type":"top","n":10,"count":5,"by":"items"}}])", "duplicate field `n` at line 1 column 56"},
      {R"([{"fieldId":"f","topBottom":{"type":"top","n":"5","by":"items"}}])", "invalid type: string \"5\", expected f64 at line 1 column 49"},
      {R"([{"fieldId":"f","topBottom":{"type":"top","n":3}}])", "missing field `by` at line 1 column 48"},
      {R"([{"fieldId":"f","includeValues":[{"type":"error","value":1}]}])", "invalid type: integer `1`, expected a string at line 1 column 58"},
      {R"([{"fieldId":"f","condition":{"operator":"Between"}}])",
       "unknown variant `Between`, expected one of `equals`, `notEquals`, `contains`, `notContains`, `startsWith`, "
       "`endsWith`, `greaterThan`, `greaterThanOrEqual`, `lessThan`, `lessThanOrEqual`, `between`, `notBetween`, "
       "`isBlank`, `isNotBlank`, `aboveAverage`, `belowAverage` at line 1 column 49"},
      {R"([["f",null]])", "invalid length 2, expected struct PivotFilter with 6 elements at line 1 column 11"},
  });

  EXPECT_EQ(round_trip<PivotTableLayout>("{}"), "{}");
  EXPECT_EQ(round_trip<PivotTableLayout>(R"({"subtotalLocation":"bottom","layoutForm":"tabular"})"),
            R"({"layoutForm":"tabular","subtotalLocation":"bottom"})");
  EXPECT_EQ(round_trip<PivotTableStyle>(R"({"styleName":null,"showRowStripes":true})"), R"({"showRowStripes":true})");
  EXPECT_EQ(round_trip<PivotTableStyle>(R"(["PivotStyleLight16",true,false])"),
            R"({"styleName":"PivotStyleLight16","showRowStripes":true,"showColumnStripes":false})");
  EXPECT_EQ(round_trip<PivotTableDataOptions>(R"({"refreshOnOpen":false,"emptyValue":"-"})"),
            R"({"emptyValue":"-","refreshOnOpen":false})");
  expect_refused<PivotTableLayout>({
      {R"({"layoutForm":"Compact"})", "unknown variant `Compact`, expected one of `compact`, `outline`, `tabular` at line 1 column 23"},
      {R"({"subtotalLocation":"middle"})", "unknown variant `middle`, expected `top` or `bottom` at line 1 column 28"},
      {R"({"showError":true,"showError":false})", "duplicate field `showError` at line 1 column 29"},
  });
  expect_refused<PivotTableStyle>(
      {{R"(["PivotStyleLight16",true])", "invalid length 2, expected struct PivotTableStyle with 3 elements at line 1 column 26"}});
}

}  // namespace
