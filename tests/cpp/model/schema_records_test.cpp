// Schema and binding records as JSON: required and optional keys, the array
// form, enumerations by name, lengths and the exact texts written back.
#include <gtest/gtest.h>

#include <string>

#include "json/spec.h"
#include "model/schema_records.h"

namespace {

using namespace model;

template <class T>
std::string refusal(std::string_view text) {
  auto r = json::read_text<T>(text);
  return r ? std::string("read") : r.error().message;
}

template <class T>
std::string round_trip(std::string_view text) {
  auto r = json::read_text<T>(text);
  return r ? json::to_json(*r) : "refused: " + r.error().message;
}

TEST(SchemaRecords, RangeSchemaReadsAndWritesBack) {
  struct Case {
    const char* text;
    const char* expected;  // the written form, or "refused: <message>"
  };
  const Case cases[] = {
      {R"({"id":"a","createdAt":-5,"ranges":[],"schema":{}})", R"({"id":"a","createdAt":-5,"ranges":[],"schema":{}})"},
      {R"({"id":"a","createdAt":9007199254740993,"ranges":[{"startId":"1:2","endId":"3:4","sheetId":null}],)"
       R"("schema":{"type":"any","constraints":{}},"enforcement":null,"color":[1,{"x":2}]})",
       R"({"id":"a","createdAt":9007199254740993,"ranges":[{"startId":"1:2","endId":"3:4"}],)"
       R"("schema":{"type":"any","constraints":{}}})"},
      {R"({"id":"a","createdAt":1,"ranges":[],"schema":{},"enforcement":"warning","ui":{"showDropdown":true,)"
       R"("errorMessage":{}}})",
       R"({"id":"a","createdAt":1,"ranges":[],"schema":{},"enforcement":"warning","ui":{"showDropdown":true,)"
       R"("errorMessage":{}}})"},
      {R"(["a",1,[],{},{"strict":null},null])", R"({"id":"a","createdAt":1,"ranges":[],"schema":{},"enforcement":"strict"})"},
      {R"({"id":"a","ranges":[],"schema":{}})", "refused: missing field `createdAt`"},
      {R"({"schema":{},"createdAt":1})", "refused: missing field `id`"},
      {R"({"id":"a","createdAt":1.5,"ranges":[],"schema":{}})",
       "refused: invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"a","createdAt":1,"createdAt":2,"ranges":[],"schema":{}})", "refused: duplicate field `createdAt`"},
      {R"({"id":"a","createdAt":1,"ranges":[],"schema":{},"enforcement":"error"})",
       "refused: unknown variant `error`, expected one of `none`, `info`, `warning`, `strict`"},
      {R"(["a",1,[],{}])", "refused: invalid length 4, expected struct RangeSchema with 6 elements"},
      {R"({"id":"a","createdAt":1,"ranges":[],"schema":{"type":"text"}})",
       "refused: unknown variant `text`, expected one of `string`, `number`, `boolean`, `date`, `null`, `currency`, "
       "`percentage`, `integer`, `email`, `url`, `phone`, `time`, `company`, `person`, `stock`, `location`, "
       "`distribution`, `any`"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<RangeSchema>(c.text), c.expected) << c.text;
}

TEST(SchemaRecords, ConstraintsLengthsAndNumbers) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"min":5,"max":1e3,"exclusiveMin":1.5,"minLength":0,"maxLength":18446744073709551615,"enum":["a","b"],)"
       R"("enumSource":{"startId":"0:0","endId":"4:0"},"required":true,"formula":"=A1>0"})",
       R"({"required":true,"min":5.0,"max":1000.0,"exclusiveMin":1.5,"minLength":0,"maxLength":18446744073709551615,)"
       R"("enum":["a","b"],"enumSource":{"startId":"0:0","endId":"4:0"},"formula":"=A1>0"})"},
      {R"({"minLength":-1})", "refused: invalid value: integer `-1`, expected u64"},
      {R"({"minLength":2.5})", "refused: invalid type: floating point `2.5`, expected u64"},
      {R"({"exclusiveMin":true})", "refused: invalid type: boolean `true`, expected f64"},
      {R"({"enum":["a",1]})", "refused: invalid type: integer `1`, expected a string"},
      {"[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
       "refused: invalid length 17, expected struct SchemaConstraints with 18 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<SchemaConstraints>(c.text), c.expected) << c.text;
}

TEST(SchemaRecords, ColumnSchemasAndDistributions) {
  EXPECT_EQ(round_trip<ColumnSchema>(R"({"id":"c","name":"Price","type":{"string":null}})"),
            R"({"id":"c","name":"Price","type":"string"})");
  EXPECT_EQ(round_trip<ColumnSchema>(R"({"id":"c","name":"P","type":"number","description":null,)"
                                     R"("distribution":{"type":"normal","params":{"mean":1,"mean":2,"sd":0.5}}})"),
            R"({"id":"c","name":"P","type":"number","distribution":{"type":"normal","params":{"mean":2.0,"sd":0.5}}})");
  EXPECT_EQ(refusal<ColumnSchema>(R"({"id":"c","name":"P","type":"String"})").substr(0, 27),
            "unknown variant `String`, e");
  EXPECT_EQ(refusal<DistributionConfig>(R"({"type":"normal"})"), "missing field `params`");
  EXPECT_EQ(refusal<DistributionConfig>(R"({"type":"poisson","params":{}})"),
            "unknown variant `poisson`, expected one of `normal`, `uniform`, `triangular`, `lognormal`, `beta`, "
            "`exponential`");
  DistributionConfig infinite{DistributionType::Beta, {{"a", 1.0 / 0.0}}};
  EXPECT_EQ(json::to_json(infinite), R"({"type":"beta","params":{"a":null}})");
  EXPECT_EQ(round_trip<RangeSchemaDefinition>("[null,null]"), "{}");
  EXPECT_EQ(round_trip<RangeSchemaDefinition>(R"({"type":"null"})"), R"({"type":"null"})");
  EXPECT_EQ(refusal<RangeSchemaDefinition>("5"), "invalid type: integer `5`, expected struct RangeSchemaDefinition");
  EXPECT_EQ(round_trip<InputMessage>("{}"), "{}");
}

TEST(SchemaRecords, RangeSchemaUiParts) {
  EXPECT_EQ(round_trip<RangeSchemaUi>("{}"), "{}");
  EXPECT_EQ(round_trip<RangeSchemaUi>(R"({"errorMessage":{"title":"T"},"inputMessage":null})"),
            R"({"errorMessage":{"title":"T"}})");
  EXPECT_EQ(round_trip<RangeSchemaUi>(R"([false,["T","M"],[null,"in"]])"),
            R"({"showDropdown":false,"errorMessage":{"title":"T","message":"M"},"inputMessage":{"message":"in"}})");
  EXPECT_EQ(refusal<RangeSchemaUi>("[true,null]"), "invalid length 2, expected struct RangeSchemaUi with 3 elements");
  EXPECT_EQ(refusal<ErrorMessage>(R"(["T"])"), "invalid length 1, expected struct ErrorMessage with 2 elements");
  EXPECT_EQ(refusal<ErrorMessage>(R"({"title":"a","title":"b"})"), "duplicate field `title`");
  EXPECT_EQ(refusal<RangeSchemaUi>(R"({"showDropdown":"yes"})"), "invalid type: string \"yes\", expected a boolean");
}

TEST(SchemaRecords, BindingsWriteEveryKey) {
  DataBinding b;
  b.id = "sdb-1";
  b.sheet_id = "00000000000000000000000000000001";
  b.connection_id = "conn";
  b.column_mappings = {{0, "$.name", std::nullopt}, {3, "$.price", "Price"}};
  EXPECT_EQ(json::to_json(b),
            R"({"id":"sdb-1","sheetId":"00000000000000000000000000000001","connectionId":"conn","columnMappings":[)"
            R"({"columnIndex":0,"dataPath":"$.name","headerText":null},{"columnIndex":3,"dataPath":"$.price",)"
            R"("headerText":"Price"}],"autoGenerateRows":true,"headerRow":0,"dataStartRow":1,)"
            R"("preserveHeaderFormatting":true,"lastRefresh":null,"lastRowCount":null})");
  EXPECT_EQ(refusal<ColumnMapping>(R"({"columnIndex":4294967296,"dataPath":"x"})"),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(refusal<ColumnMapping>(R"({"columnIndex":1})"), "missing field `dataPath`");
  EXPECT_EQ(round_trip<ColumnMapping>(R"([2,"p",null])"), R"({"columnIndex":2,"dataPath":"p","headerText":null})");
}

}  // namespace
