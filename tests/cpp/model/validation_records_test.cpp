// Data-validation rules as JSON, the range schema an imported validation
// derives, and the helpers that turn schemas back into file rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/spec.h"
#include "model/validation_records.h"

namespace {

using namespace model;

template <class T>
std::string outcome(std::string_view text) {
  auto r = json::read_text<T>(text);
  return r ? "read " + json::to_json(*r) : r.error().message;
}

TEST(ValidationRecords, RulesReadInTheirForms) {
  const std::string eight_kinds =
      "`none`, `wholeNumber`, `decimal`, `list`, `date`, `time`, `textLength`, `custom`";
  const std::string eight_ops = "`between`, `notBetween`, `equal`, `notEqual`, `greaterThan`, `lessThan`, "
                                "`greaterThanOrEqual`, `lessThanOrEqual`";
  struct Case {
    const char* text;
    std::string expected;  // "read <written form>" or the error message
  };
  const std::string whole = R"(read {"type":"wholeNumber","operator":"between","formula1":"1","formula2":"10"})";
  const Case cases[] = {
      {R"({"type": "wholeNumber", "operator": "between", "formula1": "1", "formula2": "10"})", whole},
      {R"({"formula2": "10", "formula1": "1", "operator": "between", "type": "wholeNumber"})", whole},
      {R"(["decimal", "greaterThan", "0.5", null])",
       R"(read {"type":"decimal","operator":"greaterThan","formula1":"0.5"})"},
      {R"(["decimal", "greaterThan", "0.5"])",
       "invalid length 2, expected struct variant ValidationRule::Decimal with 3 elements"},
      {R"({"type": "none"})", "missing field `formula1`"},
      {R"({"type": "none", "formula1": ""})", R"(read {"type":"none","formula1":""})"},
      {R"({"type": "list", "formula1": "1", "showDropdown": true})", "missing field `show_dropdown`"},
      {R"({"type": "list", "formula1": "1", "show_dropdown": true})",
       R"(read {"type":"list","formula1":"1","show_dropdown":true})"},
      {R"({"type": "custom", "formula1": "1", "operator": "equal"})", R"(read {"type":"custom","formula1":"1"})"},
      {R"({"type": "date", "formula1": "1"})", "missing field `operator`"},
      {R"({"type": "date", "operator": "equals", "formula1": "1"})",
       "unknown variant `equals`, expected one of " + eight_ops},
      {R"({"type": "textLength", "operator": {"lessThan": null}, "formula1": "5"})",
       R"(read {"type":"textLength","operator":"lessThan","formula1":"5"})"},
      {R"({"type": "WholeNumber", "formula1": "1"})", "unknown variant `WholeNumber`, expected one of " + eight_kinds},
      {R"({"type": "list", "type": "list", "formula1": "1", "show_dropdown": true})", "duplicate field `type`"},
      {R"({"type": "custom", "formula1": 5})", "invalid type: integer `5`, expected a string"},
      {"null", "invalid type: null, expected internally tagged enum ValidationRule"},
      {R"("list")", "invalid type: string \"list\", expected internally tagged enum ValidationRule"},
      {"3", "invalid type: integer `3`, expected internally tagged enum ValidationRule"},
      {"[]", "missing field `type`"},
      // The rule reader takes the operator by name only.
      {R"({"type": "time", "operator": 4, "formula1": "1"})", "invalid type: integer `4`, expected string or map"},
      {R"({"type": "time", "operator": {"lessThan": null, "equal": null}, "formula1": "1"})",
       "invalid value: map, expected map with a single key"},
  };
  for (const auto& c : cases) {
    const std::string got = outcome<ValidationRule>(c.text);
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.text;
  }
}

TEST(ValidationRecords, ErrorStyles) {
  EXPECT_EQ(outcome<ValidationErrorStyle>(R"("warning")"), R"(read "warning")");
  EXPECT_EQ(outcome<ValidationErrorStyle>(R"({"warning": null})"), R"(read "warning")");
  EXPECT_EQ(outcome<ValidationErrorStyle>(R"("Warning")").substr(0, 26), "unknown variant `Warning`,");
  EXPECT_EQ(outcome<ValidationErrorStyle>("null").substr(0, 14), "expected value");
}

TEST(ValidationRecords, PositionPairsToA1) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"0:0", "0:0"}, {"0:0", "4:2"}, {"+1:+1", "1:1"}, {"9:27", "9:27"}, {"-1:0", "1:1"},
      {"11", "1:1"},  {"1:", "1:1"},  {"1:1:1", "1:1"}, {"4294967296:0", "0:0"},
  };
  EXPECT_EQ(range_pairs_to_a1(pairs), (std::vector<std::string>{"A1", "A1:C5", "B2", "AB10"}));
}

TEST(ValidationRecords, ConstraintsToComparison) {
  using Op = ValidationOperator;
  struct Case {
    SchemaConstraints c;
    Op op;
    std::string f1;
    std::optional<std::string> f2;
  };
  const Case cases[] = {
      {{.min = 1, .max = 10}, Op::Between, "1", "10"},
      {{.min = 0}, Op::GreaterThanOrEqual, "0", {}},
      {{.min = 0, .exclusive_min = 2}, Op::GreaterThan, "2", {}},
      {{.max = 100}, Op::LessThanOrEqual, "100", {}},
      {{.exclusive_max = 1.5}, Op::LessThan, "1.5", {}},
      {{.min = 1, .max = 2, .equal = 3}, Op::Equal, "3", {}},
      {{.not_equal = -3}, Op::NotEqual, "-3", {}},
      {{.not_between_min = 0.5, .not_between_max = 1e21}, Op::NotBetween, "0.5", "1000000000000000000000"},
      {{.min = 1, .exclusive_max = 4}, Op::GreaterThanOrEqual, "1", {}},
      {{.not_between_min = 1}, Op::Between, "", {}},
  };
  for (const auto& c : cases) {
    auto got = constraints_to_validation_comparison(c.c);
    EXPECT_EQ(got, (ValidationComparison{c.op, c.f1, c.f2})) << c.f1;
  }
  EXPECT_EQ(constraints_to_validation_comparison(std::nullopt), (ValidationComparison{Op::Between, "", {}}));
}

ValidationSpec spec_of(ValidationRule rule, std::vector<std::string> ranges = {"A1:A10"}) {
  ValidationSpec v;
  v.ranges = std::move(ranges);
  v.rule = std::move(rule);
  v.allow_blank = true;
  return v;
}

std::string derived(const ValidationSpec& v) {
  auto s = validation_range_schema(v, "dv-import-0");
  return s ? json::to_json(*s) : "none";
}

TEST(ValidationRecords, DerivedRangeSchemas) {
  using namespace validation_rule;
  using Op = ValidationOperator;
  const std::string head = R"({"id":"dv-import-0","createdAt":0,"ranges":[{"startId":"0:0","endId":"9:0"}],)";
  struct Case {
    ValidationSpec v;
    std::string expected;
  };
  const Case cases[] = {
      {spec_of(WholeNumber{Op::Between, "1", "10"}),
       head + R"("schema":{"type":"integer","constraints":{"allowBlank":true,"min":1.0,"max":10.0}},"enforcement":"strict"})"},
      {spec_of(Decimal{Op::GreaterThan, "abc", {}}),
       head + R"("schema":{"type":"number","constraints":{"allowBlank":true}},"enforcement":"strict"})"},
      {spec_of(TextLength{Op::LessThan, "5", {}}),
       head + R"("schema":{"type":"string","constraints":{"allowBlank":true,"minLength":5}},"enforcement":"strict"})"},
      {spec_of(TextLength{Op::LessThanOrEqual, "5", {}}),
       head + R"("schema":{"type":"string","constraints":{"allowBlank":true,"maxLength":5}},"enforcement":"strict"})"},
      {spec_of(TextLength{Op::Between, "2", "-1"}),
       head + R"("schema":{"type":"string","constraints":{"allowBlank":true,"minLength":2}},"enforcement":"strict"})"},
      {spec_of(List{"\"Yes,No\"", true}),
       head + R"("schema":{"constraints":{"allowBlank":true,"enum":["Yes","No"]}},"enforcement":"strict",)"
              R"("ui":{"showDropdown":true}})"},
      {spec_of(List{"\"a, b\"", false}),
       head + R"("schema":{"constraints":{"allowBlank":true,"enum":["a"," b"]}},"enforcement":"strict",)"
              R"("ui":{"showDropdown":false}})"},
      {spec_of(List{"\"\"", false}),
       head + R"("schema":{"constraints":{"allowBlank":true,"enum":[""]}},"enforcement":"strict",)"
              R"("ui":{"showDropdown":false}})"},
      {spec_of(List{"$D$1:$D$5", false}),
       head + R"("schema":{"constraints":{"allowBlank":true,"enumSourceFormula":"$D$1:$D$5"}},)"
              R"("enforcement":"strict","ui":{"showDropdown":false}})"},
      {spec_of(List{"\"", false}),
       head + R"("schema":{"constraints":{"allowBlank":true,"enumSourceFormula":"\""}},)"
              R"("enforcement":"strict","ui":{"showDropdown":false}})"},
      {spec_of(Custom{"=A1>0"}),
       head + R"("schema":{"constraints":{"allowBlank":true,"formula":"=A1>0"}},"enforcement":"strict"})"},
      {spec_of(Date{Op::NotBetween, "45000", "+inf"}),
       head + R"("schema":{"type":"date","constraints":{"allowBlank":true,"notBetweenMin":45000.0,)"
              R"("notBetweenMax":null}},"enforcement":"strict"})"},
      {spec_of(None{""}, {"ZZ"}), "none"},
      {spec_of(None{""}, {"$B$3:C10", "A0", "b2"}),
       R"({"id":"dv-import-0","createdAt":0,"ranges":[{"startId":"2:1","endId":"9:2"},{"startId":"1:1","endId":"1:1"}],)"
       R"("schema":{"constraints":{"allowBlank":true}},"enforcement":"strict"})"},
      {spec_of(None{""}, {"A1:B2:C3"}),
       R"({"id":"dv-import-0","createdAt":0,"ranges":[{"startId":"0:0","endId":"0:0"}],)"
       R"("schema":{"constraints":{"allowBlank":true}},"enforcement":"strict"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(derived(c.v), c.expected);

  ValidationSpec v = spec_of(Decimal{Op::Equal, "2", {}});
  v.error_style = ValidationErrorStyle::Information;
  v.show_error = false;
  v.error_title = "t";
  v.show_prompt = true;
  v.prompt_message = "p";
  auto s = validation_range_schema(v, "x");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->enforcement, SchemaEnforcement::Info);
  ASSERT_TRUE(s->ui);
  EXPECT_FALSE(s->ui->error_message);
  EXPECT_EQ(s->ui->input_message, (InputMessage{std::nullopt, "p"}));
  v.error_style = ValidationErrorStyle::Warning;
  v.show_error = true;
  EXPECT_EQ(validation_range_schema(v, "x")->enforcement, SchemaEnforcement::Warning);
  EXPECT_EQ(validation_range_schema(v, "x")->ui->error_message, (ErrorMessage{"t", std::nullopt}));
}

TEST(ValidationRecords, ValidationSpecTextForm) {
  auto r = json::read_text<std::vector<ValidationSpec>>(
      R"([{"ranges":["A1:B2"],"rule":{"type":"list","formula1":"\"a\"","show_dropdown":true,"x":1},)"
      R"("errorStyle":"warning","showError":true,"uid":"{1}","extra":[1]}])");
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].error_style, ValidationErrorStyle::Warning);
  EXPECT_EQ((*r)[0].uid, "{1}");
  EXPECT_EQ(validation_rule_type_name((*r)[0].rule), "list");
}

}  // namespace
