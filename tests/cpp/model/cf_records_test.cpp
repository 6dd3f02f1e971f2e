// Conditional-format entries, rules and rule settings: reading from text,
// buffered content and value trees, and the value-tree writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/spec.h"
#include "model/cf_records.h"

namespace {

using namespace model;

json::Value tree(const std::string& text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

// "read" when the text reads, else the error with its place.
template <class T>
std::string text_outcome(const std::string& text) {
  auto r = json::read_text<T>(text);
  return r ? "read" : r.error().text();
}
template <class T>
std::string tree_outcome(const std::string& text) {
  auto r = json::read_tree<T>(tree(text));
  if (r) return "read";
  EXPECT_FALSE(r.error().position.has_value()) << text;
  return r.error().text();
}

struct Case {
  std::string in;
  std::string out;
};

constexpr const char* kTags =
    "`cellValue`, `formula`, `colorScale`, `dataBar`, `iconSet`, `top10`, `aboveAverage`, `duplicateValues`, "
    "`containsText`, `containsBlanks`, `containsErrors`, `timePeriod`";

const std::string kPoint = R"({"type":"min","color":"#f00"})";

TEST(CfRecords, EntryFromTree) {
  const auto minimal = ConditionalFormat::deserialize_value(tree(R"({"id":"f","sheetId":"s","ranges":[],"rules":[]})"));
  ASSERT_TRUE(minimal.has_value());
  EXPECT_FALSE(minimal->pivot.has_value());
  EXPECT_FALSE(minimal->range_identities.has_value());
  EXPECT_EQ(json::to_text(conditional_format_to_json_value(*minimal)), R"({"id":"f","sheetId":"s","ranges":[],"rules":[]})");

  const auto set = ConditionalFormat::deserialize_value(tree(
      R"({"rules":[],"pivot":false,"rangeIdentities":[],"ranges":[{"endCol":4,"startRow":4294967295,"startCol":2,)"
      R"("endRow":0}],"sheetId":"s","id":"f","extra":{"x":[1]}})"));
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->pivot, false);
  ASSERT_EQ(set->ranges.size(), 1u);
  EXPECT_EQ(set->ranges[0], (SheetRangeRaw{4294967295u, 2, 0, 4}));  // corners are not compared
  EXPECT_EQ(json::to_text(conditional_format_to_json_value(*set)),
            R"({"id":"f","sheetId":"s","pivot":false,"ranges":[{"startRow":4294967295,"startCol":2,"endRow":0,)"
            R"("endCol":4}],"rangeIdentities":[],"rules":[]})");

  // The array form: optional places may be null or left off the end.
  EXPECT_EQ(ConditionalFormat::deserialize_value(tree(R"(["f","s",null,[],null,[]])")).value(), *minimal);

  const std::vector<Case> cases = {
      {R"({"id":"f","sheetId":"s","pivot":null,"ranges":[],"rangeIdentities":null,"rules":[]})", "read"},
      {R"({"id":"f","sheetID":"s","ranges":[],"rules":[]})", "missing field `sheetId`"},
      {R"({"id":7,"sheetId":"s","ranges":[],"rules":[]})", "invalid type: integer `7`, expected a string"},
      {R"({"id":"f","sheetId":"s","ranges":[],"rules":null})", "invalid type: null, expected a sequence"},
      {R"({"id":"f","sheetId":"s","pivot":0,"ranges":[],"rules":[]})", "invalid type: integer `0`, expected a boolean"},
      {R"(["f","s"])", "invalid length 3, expected struct ConditionalFormat with 6 elements"},
      {R"(["f","s",null,[],null,[],1])", "invalid length 7, expected fewer elements in array"},
      {R"("f")", "invalid type: string \"f\", expected struct ConditionalFormat"},
      {R"({"id":"f","sheetId":"s","ranges":[{"startRow":0,"startCol":0,"endRow":0}],"rules":[]})",
       "missing field `endCol`"},
      {R"({"id":"f","sheetId":"s","ranges":[[1,2,3]],"rules":[]})",
       "invalid length 3, expected struct SheetRangeRaw with 4 elements"},
      {R"({"id":"f","sheetId":"s","ranges":[],"rangeIdentities":[{"topLeftCellId":"a"}],"rules":[]})",
       "missing field `bottomRightCellId`"},
      {R"({"id":"f","sheetId":"s","ranges":[],"rangeIdentities":[["a"]],"rules":[]})",
       "invalid length 1, expected struct CellIdRange with 2 elements"},
      {R"({"id":"f","sheetId":"s","ranges":[],"rules":[{"type":"top10"}]})", "missing field `id`"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_outcome<ConditionalFormat>(c.in), c.out) << c.in;
}

TEST(CfRecords, AreaIntegersAndTexts) {
  const std::vector<Case> cases = {
      {R"({"startRow":4294967295,"startCol":0,"endRow":0,"endCol":0})", "read"},
      {R"({"startRow":4294967296,"startCol":0,"endRow":0,"endCol":0})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"startRow":-1,"startCol":0,"endRow":0,"endCol":0})", "invalid value: integer `-1`, expected u32"},
      {R"({"startRow":1.0,"startCol":0,"endRow":0,"endCol":0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"startRow":2.5,"startCol":0,"endRow":0,"endCol":0})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"startRow":1e2,"startCol":0,"endRow":0,"endCol":0})", "invalid type: floating point `100.0`, expected u32"},
      {R"([0,0,0,0,0])", "invalid length 5, expected fewer elements in array"},
      // A value tree keeps one member per key.
      {R"({"startRow":1,"startRow":2,"startCol":0,"endRow":0,"endCol":0})", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_outcome<SheetRangeRaw>(c.in), c.out) << c.in;

  const std::vector<Case> text_cases = {
      {R"({"startRow":1,"startRow":2,"startCol":0,"endRow":0,"endCol":0})",
       "duplicate field `startRow` at line 1 column 24"},
      {R"([0,0,0,0,0])", "trailing characters at line 1 column 10"},
  };
  for (const auto& c : text_cases) EXPECT_EQ(text_outcome<SheetRangeRaw>(c.in), c.out) << c.in;

  auto ok = parse_sheet_ranges_json(" \t\r\n[{\"startRow\":1,\"startCol\":2,\"endRow\":3,\"endCol\":4}] \n");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::vector<SheetRangeRaw>{{1, 2, 3, 4}}));
  EXPECT_TRUE(parse_sheet_ranges_json(" [] ").value().empty());
  auto err = [](std::string_view text) {
    auto r = parse_sheet_ranges_json(text);
    return r ? std::string("read") : r.error().text();
  };
  EXPECT_EQ(err("[] x"), "trailing characters at line 1 column 4");
  EXPECT_EQ(err(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(err("  "), "EOF while parsing a value at line 1 column 2");
  EXPECT_EQ(err("{}"), "invalid type: map, expected a sequence at line 1 column 1");
  // Nesting: the list, a range, and a skipped member's arrays.
  auto nested = [](int arrays) {
    return R"([{"startRow":1,"startCol":2,"endRow":3,"endCol":4,"x":)" + std::string(arrays, '[') +
           std::string(arrays, ']') + "}]";
  };
  EXPECT_EQ(err(nested(125)), "read");
  EXPECT_EQ(err(nested(126)), "recursion limit exceeded at line 1 column 180");

  auto ids = parse_cell_id_ranges_json(R"([{"topLeftCellId":"a","bottomRightCellId":"b"},["c","d"]])");
  ASSERT_TRUE(ids.has_value());
  EXPECT_EQ(*ids, (std::vector<CellIdRange>{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(parse_cell_id_ranges_json(R"([["c","d","e"]])").error().text(), "trailing characters at line 1 column 11");
}

TEST(CfRecords, RuleReading) {
  const auto rule = CFRule::deserialize_value(
      tree(R"({"id":"r1","priority":1,"operator":"greaterThan","value1":5,"style":{},"type":"cellValue"})"));
  ASSERT_TRUE(rule.has_value());
  const auto* cv = std::get_if<CFRule::CellValue>(&*rule);
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->op, "greaterThan");
  EXPECT_EQ(cv->value1, json::Value::uinteger(5));
  EXPECT_FALSE(cv->stop_if_true || cv->value2 || cv->text);
  EXPECT_EQ(rule->type_name(), "cellValue");
  EXPECT_EQ(rule->id(), "r1");
  EXPECT_EQ(rule->priority(), 1);

  const auto camel = CFRule::deserialize_value(tree(
      R"({"type":"cellValue","id":"r1","priority":1,"stopIfTrue":true,"operator":"equal","value1":null,"style":{}})"));
  ASSERT_TRUE(camel.has_value());
  EXPECT_FALSE(camel->stop_if_true().has_value());
  EXPECT_TRUE(std::get<CFRule::CellValue>(*camel).value1.is_null());

  const auto scale = CFRule::deserialize_value(
      tree(R"(["colorScale","r1",1,null,{"minPoint":)" + kPoint + R"(,"maxPoint":)" + kPoint + "}]"));
  ASSERT_TRUE(scale.has_value());
  EXPECT_FALSE(scale->stop_if_true().has_value());
  EXPECT_EQ(scale->style(), nullptr);

  const std::string top = R"({"type":"top10","id":"r","priority":1,"style":{},)";
  const std::string avg = R"({"type":"aboveAverage","id":"r","priority":1,"style":{},)";
  const std::string cell = R"({"type":"cellValue","id":"r","priority":1,"operator":"equal","style":{},)";
  const std::string scale_body = R"({"minPoint":)" + kPoint + R"(,"maxPoint":)" + kPoint + "}";
  const std::vector<Case> cases = {
      {R"({"type":"colorScale","id":"r","priority":1,"style":{"bold":true},"color_scale":)" + scale_body + "}",
       "read"},
      {top + R"("rank":0})", "read"},
      {top + R"("rank":1,"priority":-3})", "read"},  // a tree keeps the last value
      {R"({"type":"top10","id":"r","priority":-3,"style":{},"rank":1})", "read"},
      {R"({"type":"top10","id":"r","priority":1.5,"style":{},"rank":1})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"type":"top10","id":"r","priority":2147483648,"style":{},"rank":1})",
       "invalid value: integer `2147483648`, expected i32"},
      {top + R"("rank":-1})", "invalid value: integer `-1`, expected u32"},
      {top + R"("percent":true})", "missing field `rank`"},
      {avg + R"("above_average":null})", "invalid type: null, expected a boolean"},
      {avg + R"("above_average":true,"equal_average":null,"std_dev":-2})", "read"},
      {avg + R"("above_average":true,"std_dev":1.0})", "invalid type: floating point `1.0`, expected i32"},
      {cell + R"("value2":7})", "missing field `value1`"},
      {cell + R"("value1":[1,{"a":null}],"value2":null})", "read"},
      {R"({"type":"CellValue","id":"r"})", std::string("unknown variant `CellValue`, expected one of ") + kTags},
      {R"({"type":"expression","id":"r"})", std::string("unknown variant `expression`, expected one of ") + kTags},
      {R"({"type":3,"id":"r"})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"id":"r","priority":1,"rank":1,"style":{}})", "missing field `type`"},
      {"[]", "missing field `type`"},
      {"5", "invalid type: integer `5`, expected internally tagged enum CFRule"},
      {R"(["colorScale","r1",1])", "invalid length 3, expected struct variant CFRule::ColorScale with 4 elements"},
      {R"(["cellValue","r1",1,null,"equal"])", "invalid length 4, expected struct variant CFRule::CellValue with 8 elements"},
      // Inside a rule, an array form with elements left over counts the elements.
      {R"(["colorScale","r1",1,null,)" + scale_body + ",2]", "invalid length 5, expected 4 elements in sequence"},
      {R"(["top10","r",1,null,1,null,null,[null,null,null,null,null,null,null,null,null,null]])",
       "invalid length 10, expected 9 elements in sequence"},
      {R"(["top10","r",1,null,1,null,null,[]])", "read"},
      {R"(["iconSet","r",1,null,["3Arrows",null,null,[],[],1]])", "invalid length 6, expected 5 elements in sequence"},
      {R"(["iconSet","r",1,null,[]])", "invalid length 0, expected struct CFIconSet with 5 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_outcome<CFRule>(c.in), c.out) << c.in;
}

TEST(CfRecords, RuleReadingFromText) {
  const std::vector<Case> cases = {
      // Repeated keys are seen only in text.
      {R"({"type":"top10","id":"r","priority":1,"priority":2,"rank":1,"style":{}})",
       "duplicate field `priority` at line 1 column 71"},
      {R"({"type":"top10","type":"top10","id":"r","priority":1,"rank":1,"style":{}})",
       "duplicate field `type` at line 1 column 73"},
      {R"({"type":"top10","id":"r","priority":1,"rank":1,"style":{"bold":true,"bold":true}})",
       "duplicate field `bold` at line 1 column 81"},
      {R"({"type":"top10","id":"r","priority":1,"rank":1,"style":{"bold":true}})", "read"},
      {R"({"type":"topTen","id":"r"})",
       std::string("unknown variant `topTen`, expected one of ") + kTags + " at line 1 column 26"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<CFRule>(c.in), c.out) << c.in;

  // The list of an entry's rules.
  EXPECT_EQ(text_outcome<std::vector<CFRule>>("[]"), "read");
  EXPECT_EQ(text_outcome<std::vector<CFRule>>("{}"), "invalid type: map, expected a sequence at line 1 column 1");
}

TEST(CfRecords, Settings) {
  const auto scale = json::read_text<CFColorScale>(R"({"minPoint":)" + kPoint + R"(,"midPoint":null,"maxPoint":)" +
                                                   kPoint + "}");
  ASSERT_TRUE(scale.has_value());
  EXPECT_FALSE(scale->mid_point.has_value());

  const auto bar = json::read_text<CFDataBar>(R"({"minPoint":)" + kPoint + R"(,"maxPoint":)" + kPoint +
                                              R"(,"positiveColor":"#00f"})");
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(*bar, (CFDataBar{.min_point = {.type = "min", .color = "#f00"},
                             .max_point = {.type = "min", .color = "#f00"},
                             .positive_color = "#00f"}));

  const auto set = json::read_text<CFIconSet>(
      R"({"iconSetName":"3Arrows","customIcons":[null,{"iconSet":"3Arrows","iconId":2},null]})");
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(set->thresholds.empty());
  EXPECT_EQ(set->custom_icons,
            (std::vector<std::optional<CFCustomIcon>>{std::nullopt, CFCustomIcon{"3Arrows", 2}, std::nullopt}));

  const auto tinted = json::read_text<CFColorPoint>(R"({"type":"num","color":"x","colorTint":1,"value":"=A1"})");
  ASSERT_TRUE(tinted.has_value());
  EXPECT_EQ(tinted->color_tint, 1.0);
  EXPECT_EQ(tinted->value, json::Value::string("=A1"));
  EXPECT_EQ(json::read_text<CFColorPoint>(R"({"type":"n","color":"x","colorTint":-0.25})")->color_tint, -0.25);

  EXPECT_EQ(text_outcome<CFColorScale>(R"({"minPoint":)" + kPoint + "}"), "missing field `maxPoint` at line 1 column 42");
  EXPECT_EQ(text_outcome<CFColorPoint>(R"({"type":"min"})"), "missing field `color` at line 1 column 14");
  EXPECT_EQ(text_outcome<CFColorPoint>(R"({"type":"min","color":"x","colorTheme":1.5})"),
            "invalid type: floating point `1.5`, expected u32 at line 1 column 42");
  EXPECT_EQ(text_outcome<CFColorPoint>(R"({"type":"min","color":"x","colorTint":"1"})"),
            "invalid type: string \"1\", expected f64 at line 1 column 41");
  EXPECT_EQ(text_outcome<CFDataBar>(R"({"minPoint":)" + kPoint + R"(,"maxPoint":)" + kPoint + "}"),
            "missing field `positiveColor` at line 1 column 83");
  EXPECT_EQ(text_outcome<CFDataBar>(R"({"minPoint":)" + kPoint + R"(,"maxPoint":)" + kPoint +
                                    R"(,"positiveColor":null})"),
            "invalid type: null, expected a string at line 1 column 103");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"3Arrows","thresholds":null})"),
            "invalid type: null, expected a sequence at line 1 column 42");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"3Arrows","customIcons":null,"reverseOrder":null})"),
            "invalid type: null, expected a sequence at line 1 column 43");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":null})"),
            "invalid type: null, expected a string at line 1 column 19");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"x","thresholds":[{"type":"min"}]})"),
            "missing field `gte` at line 1 column 47");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"x","thresholds":[{"type":"min","gte":1}]})"),
            "invalid type: integer `1`, expected a boolean at line 1 column 54");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"x","thresholds":[{"type":"min","gte":"true"}]})"),
            "invalid type: string \"true\", expected a boolean at line 1 column 59");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"x","customIcons":[{"iconSet":"x","iconId":-1}]})"),
            "invalid value: integer `-1`, expected u32 at line 1 column 60");
  EXPECT_EQ(text_outcome<CFIconSet>(R"({"iconSetName":"x","customIcons":[{"iconSet":"x","iconId":4294967295}]})"),
            "read");
  EXPECT_EQ(text_outcome<CFStyle>("{}"), "read");
  EXPECT_EQ(text_outcome<CFStyle>("[]"), "read");
  EXPECT_EQ(text_outcome<CFStyle>("{}x"), "trailing characters at line 1 column 3");
  EXPECT_EQ(text_outcome<CFStyle>(R"({"dxfId":4294967296})"),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 19");
  EXPECT_EQ(text_outcome<CFStyle>("1"), "invalid type: integer `1`, expected struct CFStyle at line 1 column 1");
}

// Each kind read from text, written as a tree, and read back from the tree:
// the tree holds the writer's member order and omissions.
TEST(CfRecords, EveryKindRoundTrips) {
  const std::string pt = R"({"color":"#f00","colorTint":-0.5,"type":"number","value":[1,"a"],"colorAuto":false})";
  const std::string pt_out = R"({"type":"number","value":[1,"a"],"color":"#f00","colorTint":-0.5,"colorAuto":false})";
  const std::vector<Case> cases = {
      {R"({"style":{"dxfId":3,"bold":true,"fontColor":"#000"},"value2":"x","value1":null,"operator":"between",)"
       R"("priority":-2,"id":"a","type":"cellValue","text":"t"})",
       R"({"type":"cellValue","id":"a","priority":-2,"operator":"between","value1":null,"value2":"x",)"
       R"("style":{"fontColor":"#000","bold":true,"dxfId":3},"text":"t"})"},
      {R"({"type":"formula","id":"b","priority":0,"stop_if_true":false,"formula":"=A1>0","style":{}})",
       R"({"type":"formula","id":"b","priority":0,"stop_if_true":false,"formula":"=A1>0","style":{}})"},
      {R"({"type":"colorScale","id":"c","priority":1,"color_scale":{"maxPoint":)" + pt + R"(,"minPoint":)" + pt + "}}",
       R"({"type":"colorScale","id":"c","priority":1,"color_scale":{"minPoint":)" + pt_out + R"(,"maxPoint":)" + pt_out +
           "}}"},
      {R"({"type":"dataBar","id":"d","priority":1,"data_bar":{"extId":"{X}","axisPosition":"none","minPoint":)" + pt +
           R"(,"maxPoint":)" + pt + R"(,"positiveColor":"#0f0","showValue":false}})",
       R"({"type":"dataBar","id":"d","priority":1,"data_bar":{"minPoint":)" + pt_out + R"(,"maxPoint":)" + pt_out +
           R"(,"positiveColor":"#0f0","axisPosition":"none","showValue":false,"extId":"{X}"}})"},
      {R"({"type":"iconSet","id":"e","priority":1,"icon_set":{"iconSetName":"3Arrows","thresholds":[],"customIcons":[]}})",
       R"({"type":"iconSet","id":"e","priority":1,"icon_set":{"iconSetName":"3Arrows"}})"},
      {R"({"type":"iconSet","id":"e","priority":1,"icon_set":{"showIconOnly":true,"iconSetName":"5Boxes",)"
       R"("customIcons":[null,{"iconId":1,"iconSet":"3Flags"}],"thresholds":[{"gte":true,"type":"percent","value":"5"}]}})",
       R"({"type":"iconSet","id":"e","priority":1,"icon_set":{"iconSetName":"5Boxes","showIconOnly":true,)"
       R"("thresholds":[{"type":"percent","value":"5","gte":true}],"customIcons":[null,{"iconSet":"3Flags","iconId":1}]}})"},
      {R"({"type":"top10","id":"f","priority":1,"rank":10,"style":{}})",
       R"({"type":"top10","id":"f","priority":1,"rank":10,"style":{}})"},
      {R"({"type":"top10","id":"f","priority":1,"rank":10,"bottom":true,"percent":false,"style":{"italic":false}})",
       R"({"type":"top10","id":"f","priority":1,"rank":10,"percent":false,"bottom":true,"style":{"italic":false}})"},
      {R"({"type":"aboveAverage","id":"g","priority":1,"above_average":false,"std_dev":-1,"style":{},"formula":"x"})",
       R"({"type":"aboveAverage","id":"g","priority":1,"above_average":false,"std_dev":-1,"style":{},"formula":"x"})"},
      {R"({"type":"duplicateValues","id":"h","priority":1,"style":{}})",
       R"({"type":"duplicateValues","id":"h","priority":1,"style":{}})"},
      {R"({"type":"containsText","id":"i","priority":1,"operator":"contains","text":"","style":{}})",
       R"({"type":"containsText","id":"i","priority":1,"operator":"contains","text":"","style":{}})"},
      {R"({"type":"containsBlanks","id":"j","priority":1,"blanks":false,"style":{},"formula":"LEN(A1)=0"})",
       R"({"type":"containsBlanks","id":"j","priority":1,"blanks":false,"style":{},"formula":"LEN(A1)=0"})"},
      {R"({"type":"containsErrors","id":"k","priority":1,"errors":true,"style":{"underline":true}})",
       R"({"type":"containsErrors","id":"k","priority":1,"errors":true,"style":{"underline":true}})"},
      {R"({"type":"timePeriod","id":"l","priority":1,"time_period":"last7Days","style":{}})",
       R"({"type":"timePeriod","id":"l","priority":1,"time_period":"last7Days","style":{}})"},
  };
  for (const auto& c : cases) {
    auto rule = json::read_text<CFRule>(c.in);
    ASSERT_TRUE(rule.has_value()) << c.in << ": " << rule.error().text();
    const json::Value written = cf_rule_to_json_value(*rule);
    EXPECT_EQ(json::to_text(written), c.out);
    auto back = CFRule::deserialize_value(written);
    ASSERT_TRUE(back.has_value()) << c.out;
    EXPECT_EQ(*back, *rule) << c.out;
  }

  // Integers stay integers; a tint that is not finite is written as null.
  CFColorPoint odd{.type = "min", .color = "x", .color_theme = 3, .color_tint = std::nan("")};
  EXPECT_EQ(json::to_text(json::to_tree(odd)), R"({"type":"min","color":"x","colorTheme":3,"colorTint":null})");

  ConditionalFormat entry{.id = "f", .sheet_id = "s", .ranges = {{0, 1, 2, 3}},
                          .range_identities = std::vector<CellIdRange>{{"a", "b"}}};
  entry.rules.push_back(CFRule::DuplicateValues{.id = "h", .priority = 2, .unique = true});
  const json::Value tree_form = conditional_format_to_json_value(entry);
  EXPECT_EQ(json::to_text(tree_form),
            R"({"id":"f","sheetId":"s","ranges":[{"startRow":0,"startCol":1,"endRow":2,"endCol":3}],)"
            R"("rangeIdentities":[{"topLeftCellId":"a","bottomRightCellId":"b"}],)"
            R"("rules":[{"type":"duplicateValues","id":"h","priority":2,"unique":true,"style":{}}]})");
  EXPECT_EQ(ConditionalFormat::deserialize_value(tree_form).value(), entry);
  EXPECT_EQ(json::to_text(sheet_range_raw_to_json_value({1, 2, 3, 4})),
            R"({"startRow":1,"startCol":2,"endRow":3,"endCol":4})");
  EXPECT_EQ(json::to_text(cell_id_range_to_json_value({"a", "b"})), R"({"topLeftCellId":"a","bottomRightCellId":"b"})");
}

}  // namespace
