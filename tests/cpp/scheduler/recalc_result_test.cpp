// The recalculation report's JSON text: key orders, left-out keys, values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/json_reports.h"
#include "scheduler/recalc_result.h"

namespace {

using json_test::keys_of;
using json_test::parse;
using scheduler::ChangedCell;
using scheduler::RecalcResult;
using values::CellErrorKind;
using values::CellValue;

const std::string kZeroMetrics =
    R"("metrics":{"cellsEvaluated":0,"cellsSkippedClean":0,"cellsWithErrors":0,"topoLevels":0,"maxDepsPerCell":0,)"
    R"("totalDepEdges":0,"rangeScans":0,"rangeScanTotalCells":0,"rangeScanMaxCells":0,"cacheHits":0,"cacheMisses":0,)"
    R"("cacheRebuilds":0,"cacheEvictions":0,"aggPrepassGroups":0,"aggPrepassCells":0,"levelsParallel":0,)"
    R"("levelsSequential":0,"parallelBatchCells":0,"hashmapInserts":0,"hashmapCapacityGrows":0,)"
    R"("projectionsRegistered":0,"projectionsMaterialized":0,"projectionConflicts":0,"timedOut":false,)"
    R"("hasCircularRefs":false,"iterativeConverged":false,"iterativeIterations":0,"iterativeMaxDelta":0.0,)"
    R"("circularCellCount":0})";

const std::string kEmptyLists = R"("changedCells":[],"projectionChanges":[],"errors":[],"validationAnnotations":[],)";

TEST(RecalcResultJson, EmptyReport) {
  EXPECT_EQ(RecalcResult{}.serialize(), "{" + kEmptyLists + kZeroMetrics + "}");
}

TEST(RecalcResultJson, ChangedCellKeys) {
  ChangedCell bare{.cell_id = "c1", .sheet_id = "s1", .row = 4, .col = 2, .value = CellValue::number(3)};
  ChangedCell unplaced{.cell_id = "c2", .sheet_id = "s1", .value = CellValue::text("x")};
  ChangedCell full = bare;
  full.display_text = "3.00";
  full.format_idx = 7;
  full.extra_flags = 48;
  full.old_value = CellValue::null();
  struct Case {
    const char* name;
    ChangedCell cell;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"nothing optional", bare, R"({"cellId":"c1","sheetId":"s1","row":4,"col":2,"value":3.0,"extraFlags":0})"},
      {"unknown position", unplaced,
       R"({"cellId":"c2","sheetId":"s1","row":4294967295,"col":4294967295,"value":"x","extraFlags":0})"},
      {"everything", full,
       R"({"cellId":"c1","sheetId":"s1","row":4,"col":2,"value":3.0,"displayText":"3.00","formatIdx":7,)"
       R"("extraFlags":48,"oldValue":null})"},
  };
  for (const auto& c : cases) {
    RecalcResult r;
    r.changed_cells.push_back(c.cell);
    EXPECT_EQ(r.serialize(), R"({"changedCells":[)" + c.json +
                                 R"(],"projectionChanges":[],"errors":[],"validationAnnotations":[],)" + kZeroMetrics + "}")
        << c.name;
  }
}

TEST(RecalcResultJson, ErrorValuesEverywhere) {
  const CellValue div0 = CellValue::error(CellErrorKind::Div0);
  const CellValue spill = CellValue::error(CellErrorKind::Spill, "blocked");
  RecalcResult r;
  r.changed_cells.push_back({.cell_id = "c", .sheet_id = "s", .row = 0, .col = 0, .value = div0, .old_value = spill});
  r.projection_changes.push_back(
      {.source_cell_id = "src", .sheet_id = "s", .projection_cells = {{.cell_id = "p", .row = 1, .col = 0, .value = div0}}});
  r.errors.push_back({.cell_id = "c", .sheet_id = "s", .error = "Circular reference detected"});
  r.old_values.emplace("a", spill);
  r.old_values.emplace("b", CellValue::number(2));
  const json::Value v = parse(r.serialize());
  EXPECT_EQ(keys_of(v), (std::vector<std::string>{"changedCells", "projectionChanges", "errors", "validationAnnotations",
                                                  "metrics", "oldValues"}));
  const json::Value div0_json = parse(R"({"type":"error","value":"Div0"})");
  const json::Value spill_json = parse(R"({"type":"error","value":"Spill","message":"blocked"})");
  const auto& cell = v.find("changedCells")->items()[0];
  EXPECT_EQ(*cell.find("value"), div0_json);
  EXPECT_EQ(*cell.find("oldValue"), spill_json);
  EXPECT_EQ(*v.find("projectionChanges"),
            parse(R"([{"sourceCellId":"src","sheetId":"s","projectionCells":[{"cellId":"p","row":1,"col":0,)"
                  R"("value":{"type":"error","value":"Div0"}}]}])"));
  EXPECT_EQ(*v.find("errors"), parse(R"([{"cellId":"c","sheetId":"s","error":"Circular reference detected"}])"));
  // The map's order is not fixed: compare as a set of members.
  const json::Value& old = *v.find("oldValues");
  ASSERT_EQ(old.members().size(), 2u);
  EXPECT_EQ(*old.find("a"), spill_json);
  EXPECT_EQ(*old.find("b"), parse("2.0"));
}

TEST(RecalcResultJson, MetricsNumbers) {
  struct Case {
    double delta;
    const char* text;
  };
  const std::vector<Case> cases = {{0.0, "0.0"}, {std::nan(""), "null"}, {1e16, "1e+16"}, {0.25, "0.25"}, {-1.5e-7, "-1.5e-7"}};
  for (const auto& c : cases) {
    RecalcResult r;
    r.metrics.iterative_max_delta = c.delta;
    EXPECT_NE(r.serialize().find(std::string(R"("iterativeMaxDelta":)") + c.text + ","), std::string::npos) << c.text;
  }
  RecalcResult r;
  r.metrics.cells_evaluated = 18446744073709551615ull;
  r.metrics.timed_out = true;
  r.metrics.iterative_converged = true;
  r.metrics.circular_cell_count = 4294967295u;
  const json::Value m = *parse(r.serialize()).find("metrics");
  EXPECT_EQ(m.members().size(), 29u);
  EXPECT_EQ(m.find("cellsEvaluated")->as_uint(), 18446744073709551615ull);
  EXPECT_EQ(*m.find("timedOut"), json::Value::boolean(true));
  EXPECT_EQ(*m.find("hasCircularRefs"), json::Value::boolean(false));
  EXPECT_EQ(*m.find("iterativeConverged"), json::Value::boolean(true));
  EXPECT_EQ(m.find("circularCellCount")->as_uint(), 4294967295u);
}

TEST(RecalcResultJson, ValidationAnnotations) {
  using model::SchemaValueType;
  using scheduler::ValidationCode;
  using scheduler::ValidationSeverity;
  RecalcResult r;
  r.validation_annotations.push_back({.cell_id = "c",
                                      .sheet_id = "s",
                                      .row = 3,
                                      .column = 1,
                                      .errors = {},
                                      .expected_type = SchemaValueType::Any,
                                      .actual_type = SchemaValueType::Null});
  r.validation_annotations.push_back(
      {.cell_id = "d",
       .sheet_id = "s",
       .row = 4,
       .column = 1,
       .errors = {{ValidationCode::InvalidDate, "Invalid date format", ValidationSeverity::Info},
                  {ValidationCode::TypeMismatch, "Value must be a whole number", ValidationSeverity::Warning}},
       .expected_type = SchemaValueType::Date,
       .actual_type = SchemaValueType::String});
  const std::string text = r.serialize();
  EXPECT_NE(text.find(R"("validationAnnotations":[{"cellId":"c","sheetId":"s","row":3,"column":1,"errors":[],)"
                      R"("expectedType":"any","actualType":"null"},{"cellId":"d","sheetId":"s","row":4,"column":1,)"
                      R"("errors":[{"code":"INVALID_DATE","message":"Invalid date format","severity":"info"},)"
                      R"({"code":"TYPE_MISMATCH","message":"Value must be a whole number","severity":"warning"}],)"
                      R"("expectedType":"date","actualType":"string"}])"),
            std::string::npos)
      << text;
}

TEST(RecalcResultJson, EnumSpellings) {
  using scheduler::ValidationCode;
  const std::vector<std::string> codes = {
      "TYPE_MISMATCH", "INVALID_FORMAT", "REQUIRED",      "MIN_VALUE",     "MAX_VALUE",        "MIN_LENGTH",
      "MAX_LENGTH",    "PATTERN",        "ENUM",          "UNIQUE",        "FORMULA",          "INVALID_EMAIL",
      "INVALID_URL",   "INVALID_PHONE",  "INVALID_CURRENCY", "INVALID_PERCENTAGE", "INVALID_INTEGER", "INVALID_DATE"};
  for (std::size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(json::to_json(static_cast<ValidationCode>(i)), "\"" + codes[i] + "\"");
  const std::vector<std::string> types = {"string", "number", "boolean", "date",    "null",     "currency",
                                          "percentage", "integer", "email", "url", "phone", "time",
                                          "company", "person", "stock", "location", "distribution", "any"};
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(json::to_json(static_cast<model::SchemaValueType>(i)), "\"" + types[i] + "\"");
}

}  // namespace
