// Pivot configurations as value trees: the shape report a host sees, the
// refusals of the tree readers, and the tree written back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/record_io.h"
#include "model/pivot_config_check.h"
#include "model/pivot_records.h"

namespace {

using namespace model;

json::Value tree(const std::string& text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

const std::string kHint =
    "\n\nHint: Use the simple format instead: { name, dataSource: \"Sheet!A1:D100\", rowFields: [\"Field1\"], "
    "valueFields: [{ field: \"Field2\", aggregation: \"sum\" }] }\n"
    "Or use detectFields(sheetId, range) to auto-detect fields from source data.";

const std::string kRequiredOk =
    R"("sourceSheetName":"S","sourceRange":{"startRow":0,"startCol":0,"endRow":9,"endCol":1},)"
    R"("outputSheetName":"T","outputLocation":{"row":0,"col":0},"fields":[],"placements":[],"filters":[])";

TEST(PivotConfigCheck, Reports) {
  struct Case {
    std::string in;
    std::string report;  // empty: passes
  };
  const std::string forty(40, 'x');
  const std::string ml = "  - outputSheetName (string): name of the sheet where pivot output renders";
  const std::vector<Case> cases = {
      {"[]", "PivotTableConfig must be a JSON object, got: array"},
      {R"("abc")", "PivotTableConfig must be a JSON object, got: string"},
      {"null", "PivotTableConfig must be a JSON object, got: null"},
      {"{" + kRequiredOk + "}", ""},
      {"{}",
       "PivotTableConfig validation failed:\nMissing required fields (7):\n"
       "  - sourceSheetName (string): name of the sheet containing source data\n"
       "  - sourceRange (object): { startRow, startCol, endRow, endCol } \u2014 bounds of source data\n" +
           ml +
           "\n  - outputLocation (object): { row, col } \u2014 anchor cell for pivot output\n"
           "  - fields (array): field definitions: [{ id, name, sourceColumn, dataType }, ...]\n"
           "  - placements (array): field placements: [{ fieldId, area, position }, ...]\n"
           "  - filters (array): filter definitions (can be empty [])\n"
           "Provided fields: []" +
           kHint},
      {R"({"sourceSheetName":5,"sourceRange":{"startRow":0},"fields":[]})",
       "PivotTableConfig validation failed:\nMissing required fields (4):\n" + ml +
           "\n  - outputLocation (object): { row, col } \u2014 anchor cell for pivot output\n"
           "  - placements (array): field placements: [{ fieldId, area, position }, ...]\n"
           "  - filters (array): filter definitions (can be empty [])\n"
           "Type errors (2):\n"
           "  - sourceSheetName: expected string, got number 5\n"
           "  - sourceRange: missing sub-fields: startCol, endRow, endCol. Expected { startRow, startCol, endRow, endCol }\n"
           "Provided fields: [sourceSheetName, sourceRange, fields]" +
           kHint},
  };
  for (const auto& c : cases) {
    auto r = validate_pivot_config_json(tree(c.in));
    if (c.report.empty()) {
      EXPECT_FALSE(r.has_value()) << c.in << "\n" << *r;
    } else {
      ASSERT_TRUE(r.has_value()) << c.in;
      EXPECT_EQ(*r, c.report) << c.in;
    }
  }
}

// The type-error lines alone, for members of the wrong kind next to an
// otherwise complete configuration.
TEST(PivotConfigCheck, TypeErrorLines) {
  struct Case {
    std::string members;  // replace required members (later keys win)
    std::vector<std::string> lines;
  };
  const std::string forty(40, 'x');
  const std::string e_acute = "\xC3\xA9";  // two bytes
  const std::vector<Case> cases = {
      {R"("fields":null)", {"  - fields: expected array, got null"}},
      {R"("sourceRange":"A1:D10")", {"  - sourceRange: expected object, got string \"A1:D10\""}},
      {R"("sourceRange":{})",
       {"  - sourceRange: missing sub-fields: startRow, startCol, endRow, endCol. Expected { startRow, startCol, endRow, endCol }"}},
      {R"("outputLocation":{"row":"x","col":null})", {}},
      {R"("outputLocation":{"sheet":"x"})", {"  - outputLocation: missing sub-fields: row, col. Expected { row, col }"}},
      {R"("fields":")" + forty + "\"", {"  - fields: expected array, got string \"" + forty + "\""}},
      {R"("sourceSheetName":true,"filters":")" + forty + "y\"",
       {"  - sourceSheetName: expected string, got boolean true",
        "  - filters: expected array, got string \"" + forty + "\u2026\""}},
      // A two-byte character across the 40-byte mark is left out whole.
      {R"("fields":")" + std::string(39, 'a') + e_acute + "\"",
       {"  - fields: expected array, got string \"" + std::string(39, 'a') + "\u2026\""}},
      {R"("filters":2.5,"placements":-3,"fields":{})",
       {"  - fields: expected array, got object", "  - placements: expected array, got number -3",
        "  - filters: expected array, got number 2.5"}},
      {R"("filters":1.0)", {"  - filters: expected array, got number 1.0"}},
  };
  for (const auto& c : cases) {
    // Duplicates keep their first place and take the last value.
    const std::string text = "{" + kRequiredOk + "," + c.members + "}";
    auto r = validate_pivot_config_json(tree(text));
    if (c.lines.empty()) {
      EXPECT_FALSE(r.has_value()) << text;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << text;
    std::string want = "PivotTableConfig validation failed:\nType errors (" + std::to_string(c.lines.size()) + "):";
    for (const auto& l : c.lines) want += "\n" + l;
    EXPECT_EQ(r->substr(0, r->find("\nProvided fields")), want) << text;
  }
  // Other members and other capitals are listed, in written order.
  auto r = validate_pivot_config_json(
      tree(R"({"name":"n","Filters":[],)" + kRequiredOk.substr(0, kRequiredOk.rfind(",\"filters\"")) + "}"));
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(r->find("Missing required fields (1):\n  - filters (array)"), std::string::npos) << *r;
  EXPECT_NE(r->find("Provided fields: [name, Filters, sourceSheetName, sourceRange, outputSheetName, outputLocation, "
                    "fields, placements]"),
            std::string::npos)
      << *r;
}

TEST(PivotConfigCheck, ErrorTexts) {
  using K = PivotConfigError::Kind;
  const PivotConfigError items[] = {
      {K::MissingField, "f", "m", {}},   {K::UnknownField, "f", "m", {}},       {K::InvalidValue, "f", "m", {}},
      {K::InvalidFilter, "f", "m", {}},  {K::DuplicatePlacement, "f", "row", {}}, {K::InvalidFormula, "f", "m", {}},
      {K::Validation, "", "m", {}},
  };
  const char* texts[] = {"Missing field 'f': m",    "Unknown field 'f': m", "Invalid value for 'f': m",
                         "Invalid filter on 'f': m", "Duplicate placement: field 'f' in area 'row'",
                         "Invalid formula for 'f': m", "Validation error: m"};
  for (std::size_t i = 0; i < std::size(items); ++i) EXPECT_EQ(items[i].text(), texts[i]);
  PivotConfigError many{K::Multiple, "", "", {items[0], items[6], items[4]}};
  EXPECT_EQ(many.text(),
            "3 validation errors: Missing field 'f': m; Validation error: m; Duplicate placement: field 'f' in area 'row'");
  EXPECT_EQ((PivotConfigError{K::Multiple, "", "", {items[6]}}.text()), "1 validation errors: Validation error: m");
  EXPECT_EQ((PivotConfigError{K::Multiple, "", "", {}}.text()), "0 validation errors: ");
}

const std::string kConfig =
    R"({"id":"p1","name":"P",)" + kRequiredOk.substr(0, kRequiredOk.find("\"fields\"")) +
    R"("fields":[{"id":"f1","name":"Region","sourceColumn":0,"dataType":"string"}],)"
    R"("placements":[{"area":"value","fieldId":"f1","position":0,"aggregateFunction":"sum"}],)"
    R"("filters":[{"fieldId":"f1"},{"fieldId":"f1","condition":{"operator":"isBlank"}}]})";

std::string tree_error(const std::string& text) {
  auto r = PivotTableConfig::deserialize_value(tree(text));
  if (r) return "read";
  EXPECT_FALSE(r.error().position.has_value()) << text;
  return r.error().text();
}

// `config` with the member `key` replaced (or added) by `value`.
std::string with(const std::string& key, const std::string& value) {
  auto v = tree(kConfig);
  v.insert(key, tree(value));
  return json::to_text(v);
}

TEST(PivotConfigTree, Refusals) {
  struct Case {
    std::string in, error;
  };
  const std::string pf = "struct PivotField with 4 elements";
  const std::vector<Case> cases = {
      {with("fields", R"([["f1","Region",0,"string"]])"), "read"},
      {with("fields", R"([["f1","Region",0]])"), "invalid length 3, expected " + pf},
      {with("fields", R"([["f1","Region",0,"string",1]])"), "invalid length 5, expected fewer elements in array"},
      {with("fields", R"([{"id":"f1","name":"R","sourceColumn":0}])"), "missing field `dataType`"},
      {with("fields", R"([{"id":"f1","sourceColumn":0}])"), "missing field `name`"},
      {with("fields", R"([{"id":"f1","name":"R","sourceColumn":0,"dataType":"text"}])"),
       "unknown variant `text`, expected one of `string`, `number`, `date`, `boolean`, `empty`, `error`"},
      {with("fields", R"([{"id":"f1","name":"R","sourceColumn":0,"dataType":{"string":null}}])"), "read"},
      {with("fields", "[null]"), "invalid type: null, expected struct PivotField"},
      {with("outputLocation", R"({"row":-1,"col":1})"), "invalid value: integer `-1`, expected u32"},
      {with("outputLocation", R"({"row":4294967296,"col":1})"), "invalid value: integer `4294967296`, expected u32"},
      {with("outputLocation", R"({"row":2.0,"col":1})"), "invalid type: floating point `2.0`, expected u32"},
      {with("outputLocation", R"({"row":2,"col":1,"sheet":"S"})"), "read"},
      {with("layout", "null"), "read"},
      {with("layout", R"({"showError":1})"), "invalid type: integer `1`, expected a boolean"},
      {with("placements", R"([{"area":"rows","fieldId":"f1","position":0}])"),
       "unknown variant `rows`, expected one of `row`, `column`, `value`, `filter`"},
      {with("placements", "[3]"), "invalid type: integer `3`, expected internally tagged enum PivotFieldPlacement"},
      {with("calculatedFields", R"([{"name":"c"}])"), "missing field `fieldId`"},
      {with("calculatedFields", R"("c")"), "invalid type: string \"c\", expected a sequence"},
      {with("createdAt", "1700"), "read"},
      {with("createdAt", "\"x\""), "invalid type: string \"x\", expected f64"},
      {with("filters", R"([{"fieldId":"f","topBottom":{"type":"top","n":1,"count":2,"by":"sum"}}])"),
       "duplicate field `n`"},
      {with("filters", R"([{"fieldId":"f","topBottom":{"type":"first","n":1,"by":"sum"}}])"),
       "unknown variant `first`, expected `top` or `bottom`"},
      {with("filters", R"([{"fieldId":"f","condition":{"operator":"gte"}}])"),
       "unknown variant `gte`, expected one of `equals`, `notEquals`, `contains`, `notContains`, `startsWith`, "
       "`endsWith`, `greaterThan`, `greaterThanOrEqual`, `lessThan`, `lessThanOrEqual`, `between`, `notBetween`, "
       "`isBlank`, `isNotBlank`, `aboveAverage`, `belowAverage`"},
      {with("filters", R"([{"fieldId":"f","includeValues":[{"type":"error","value":"Na","message":null}]}])"),
       "invalid type: null, expected a string"},
      {R"({"id":"p","sourceSheetName":"S"})", "missing field `name`"},
      {R"("p")", "invalid type: string \"p\", expected struct PivotTableConfig"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_error(c.in), c.error) << c.in;
}

TEST(PivotConfigTree, ReadsLikeTextAndWritesBack) {
  auto from_text = json::read_text<PivotTableConfig>(kConfig);
  ASSERT_TRUE(from_text.has_value()) << from_text.error().text();
  auto from_tree = PivotTableConfig::deserialize_value(tree(kConfig));
  ASSERT_TRUE(from_tree.has_value()) << from_tree.error().text();
  EXPECT_EQ(json::to_json(*from_tree), json::to_json(*from_text));
  // Only the members given come back, in declaration order.
  EXPECT_EQ(json::to_text(from_tree->serialize_value()),
            R"({"id":"p1","name":"P","sourceSheetName":"S","sourceRange":{"startRow":0,"startCol":0,"endRow":9,"endCol":1},)"
            R"("outputSheetName":"T","outputLocation":{"row":0,"col":0},)"
            R"("fields":[{"id":"f1","name":"Region","sourceColumn":0,"dataType":"string"}],)"
            R"("placements":[{"area":"value","fieldId":"f1","position":0,"aggregateFunction":"sum"}],)"
            R"("filters":[{"fieldId":"f1"},{"fieldId":"f1","condition":{"operator":"isBlank"}}]})");

  // The array form: fifteen elements, null for each absent option.
  auto obj = tree(kConfig);
  json::Value arr = json::Value::array();
  for (const auto& m : obj.members()) arr.push_back(m.value);
  for (int i = 0; i < 6; ++i) arr.push_back(json::Value());
  auto from_array = PivotTableConfig::deserialize_value(arr);
  ASSERT_TRUE(from_array.has_value()) << from_array.error().text();
  EXPECT_EQ(json::to_json(*from_array), json::to_json(*from_text));
  json::Value short_arr = json::Value::array(std::vector<json::Value>(arr.items().begin(), arr.items().end() - 1));
  EXPECT_EQ(PivotTableConfig::deserialize_value(short_arr).error().text(),
            "invalid length 14, expected struct PivotTableConfig with 15 elements");

  // Options: an empty layout stays, times are floats, a non-finite time is null.
  auto opts = tree(with("layout", "{}"));
  opts.insert("createdAt", json::Value::uinteger(1700));
  auto with_opts = PivotTableConfig::deserialize_value(opts);
  ASSERT_TRUE(with_opts.has_value()) << with_opts.error().text();
  with_opts->updated_at = std::nan("");
  const std::string written = json::to_text(with_opts->serialize_value());
  EXPECT_NE(written.find(R"("layout":{},"createdAt":1700.0,"updatedAt":null})"), std::string::npos) << written;
}

TEST(PivotConfigTree, CellValues) {
  using values::CellValue;
  using values::CellErrorKind;
  struct Case {
    CellValue value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {CellValue::error(CellErrorKind::Na), R"({"type":"error","value":"Na"})"},
      {CellValue::array({CellValue::number(1), CellValue::number(2), CellValue::number(3), CellValue::number(4)}, 2),
       "[[1.0,2.0],[3.0,4.0]]"},
      {CellValue::number(std::nan("")), "null"},
      {CellValue::null(), "null"},
      {CellValue::text("a"), "\"a\""},
  };
  std::vector<CellValue> all;
  std::string list = "[";
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_text(serialize_cell_value(c.value)), c.text);
    all.push_back(c.value);
    list += (list.size() > 1 ? "," : "") + c.text;
  }
  EXPECT_EQ(json::to_text(serialize_cell_value_list(all)), list + "]");
}

// Name sets, filters and cell values from a tree.
TEST(PivotConfigTree, NamesFiltersAndCells) {
  struct Case {
    std::string key, value, error;
  };
  const std::string field = R"([{"id":"f","name":"n","sourceColumn":0,"dataType":)";
  const std::vector<Case> cases = {
      {"fields", field + R"({}}])", "invalid value: map, expected map with a single key"},
      {"fields", field + R"({"string":null,"date":null}}])", "invalid value: map, expected map with a single key"},
      {"fields", field + R"({"string":1}}])", "invalid type: integer `1`, expected unit variant"},
      {"fields", field + R"(3}])", "invalid type: integer `3`, expected string or map"},
      {"fields", R"([{"id":"f","name":"n","sourceColumn":4294967295,"dataType":"error"}])", "read"},
      {"layout", R"({"layoutForm":"Outline"})", "unknown variant `Outline`, expected one of `compact`, `outline`, `tabular`"},
      {"layout", R"({"subtotalLocation":{"bottom":null}})", "read"},
      {"style", R"(["PivotStyleLight16",null,true])", "read"},
      {"style", R"(["PivotStyleLight16",null])", "invalid length 2, expected struct PivotTableStyle with 3 elements"},
      {"dataOptions", R"(7)", "invalid type: integer `7`, expected struct PivotTableDataOptions"},
      {"filters", R"([{"fieldId":"f","includeValues":3}])", "invalid type: integer `3`, expected a sequence"},
      {"filters", R"([{"fieldId":"f","topBottom":{"type":"top","n":"3","by":"sum"}}])",
       "invalid type: string \"3\", expected f64"},
      {"filters", R"([{"fieldId":"f","topBottom":{"type":"top","n":1}}])", "missing field `by`"},
      {"filters", R"([{"fieldId":"f","topBottom":{"type":"top","n":1,"by":"count"}}])",
       "unknown variant `count`, expected one of `items`, `percent`, `sum`"},
      {"filters", R"([{"fieldId":"f","condition":{"value":1}}])", "missing field `operator`"},
      {"filters", R"([{"includeValues":[]}])", "missing field `fieldId`"},
      {"filters", R"([{"fieldId":"f","includeValues":[[[1],2]]}])", "invalid type: integer `2`, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_error(with(c.key, c.value)), c.error) << c.key << ": " << c.value;

  // What cells and filters read as, written back through the text form.
  auto read_filter = [](const std::string& filter) {
    auto r = PivotTableConfig::deserialize_value(tree(with("filters", "[" + filter + "]")));
    return r ? json::to_json(r->filters) : r.error().text();
  };
  struct Read {
    std::string in, out;
  };
  const std::vector<Read> reads = {
      {R"({"fieldId":"f","includeValues":[1,"a",null,true]})", R"([{"fieldId":"f","includeValues":[1.0,"a",null,true]}])"},
      {R"({"fieldId":"f","topBottom":{"type":"top","count":10,"by":"items"}})",
       R"([{"fieldId":"f","topBottom":{"type":"top","n":10.0,"by":"items"}}])"},
      {R"({"fieldId":"f","condition":{"operator":"greaterThanOrEqual","value":10,"value2":null}})",
       R"([{"fieldId":"f","condition":{"operator":"greaterThanOrEqual","value":10.0}}])"},
      {R"({"fieldId":"f","includeValues":[[[1,2,3],[4]],[[]],[]]})",
       R"([{"fieldId":"f","includeValues":[[[1.0,2.0,3.0],[4.0,null,null]],[],[]]}])"},
      {R"({"fieldId":"f","includeValues":[{"type":"error","value":"Na"},{"type":"error","value":"NA"},{"message":"m","x":1}]})",
       R"([{"fieldId":"f","includeValues":[{"type":"error","value":"Na"},{"type":"error","value":"Calc"},)"
       R"({"type":"error","value":"Calc","message":"m"}]}])"},
      {R"({"fieldId":"f","includeValues":["#N/A",-0.0]})", R"([{"fieldId":"f","includeValues":["#N/A",0.0]}])"},
  };
  for (const auto& r : reads) EXPECT_EQ(read_filter(r.in), r.out) << r.in;
}

// The text readers of an updated configuration, where the place is added.
TEST(PivotConfigText, Refusals) {
  struct Case {
    std::string key, value, message;
  };
  const std::vector<Case> cases = {
      {"layout", R"({"layoutForm":0})", "expected value"},
      {"layout", R"({"subtotalLocation":{"bottom":1}})", "invalid type: integer `1`, expected unit"},
      {"layout", R"([null,null,true,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "expected value"},
      {"layout", R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 17, expected struct PivotTableLayout with 18 elements"},
      {"layout", R"({"dataCaption":1})", "invalid type: integer `1`, expected a string"},
      {"fields", R"([["f1","Region",0,"string",1]])", "trailing characters"},
      {"fields", R"([["f1","Region",4294967296,"string"]])", "invalid value: integer `4294967296`, expected u32"},
      {"fields", R"([{"id":"f","name":"n","sourceColumn":0,"dataType":"String","type":{"x":[1]}}])",
       "unknown variant `String`, expected one of `string`, `number`, `date`, `boolean`, `empty`, `error`"},
      {"placements", "null", "invalid type: null, expected a sequence"},
      {"placements", R"([{"area":"values","fieldId":"f","position":0}])",
       "unknown variant `values`, expected one of `row`, `column`, `value`, `filter`"},
      {"fields", "null", "invalid type: null, expected a sequence"},
      {"fields", R"([{"id":"f","name":"n","sourceColumn":2.5,"dataType":"string"}])",
       "invalid type: floating point `2.5`, expected u32"},
      {"fields", R"([{"id":"f","name":"n","sourceColumn":0,"dataType":null}])", "expected value"},
      {"fields", R"([{"name":"n","sourceColumn":0}])", "missing field `id`"},
      {"filters", R"([{"fieldId":"f","condition":["equals",1]}])",
       "invalid length 2, expected struct PivotFilterConditionFlat with 3 elements"},
      {"filters", R"([{"fieldId":"f","topBottom":{"type":null,"n":1,"by":"sum"}}])", "expected value"},
      {"placements", R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":7}])",
       "invalid type: integer `7`, expected string or map"},
      {"placements", R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":{"sum":{}}}])", ""},
      {"placements",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":2}}}])",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"placements",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":1,"value":5}}}])",
       ""},
      {"placements",
       R"([{"area":"value","fieldId":"f","position":0,"aggregateFunction":"sum","showValuesAs":{"type":"index","baseItem":{"type":-1}}}])",
       "invalid type: integer `-1`, expected variant identifier"},
      {"placements", R"([{"area":0,"fieldId":"f","position":0}])", "invalid type: integer `0`, expected variant identifier"},
  };
  for (const auto& c : cases) {
    auto r = json::read_text<PivotTableConfig>(with(c.key, c.value));
    EXPECT_EQ(r ? std::string() : r.error().message, c.message) << c.key << ": " << c.value;
  }
  std::string nulls19 = "[null";
  for (int i = 0; i < 18; ++i) nulls19 += ",null";
  auto long_layout = json::read_text<PivotTableConfig>(with("layout", nulls19 + "]"));
  EXPECT_EQ(long_layout ? std::string() : long_layout.error().message, "trailing characters");
  // A repeat, even after a null, is refused (a tree would have merged it).
  auto twice = json::read_text<PivotTableConfig>(kConfig.substr(0, kConfig.size() - 1) +
                                                 R"(,"layout":{"showError":null,"showError":true}})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().message, "duplicate field `showError`");
}

}  // namespace
