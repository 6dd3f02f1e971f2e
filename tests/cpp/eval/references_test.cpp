// XLOOKUP, XMATCH, INDEX, OFFSET and INDIRECT in the mirror context (with and
// without the lookup index) and under what-if overrides. Expected values
// follow from the cell texts and the functions' rules.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "eval/lookup_contexts.h"
#include "functions/registry.h"

namespace {

using eval_test::expect_everywhere;
using eval_test::indexed;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;

TEST(Xlookup, ModesShapesAndNotFound) {
  Workbook wb({{"A1", "1"},  {"A2", "2"},  {"A3", "2"},  {"A4", "3"},    {"A5", "'x"}, {"B1", "10"}, {"B2", "20"},
               {"B3", "21"}, {"B4", "30"}, {"B5", "'ex"}, {"C1", "1"},   {"C2", "3"},  {"C3", "5"},  {"D1", "5"},
               {"D2", "3"},  {"D3", "1"},  {"E1", "2"},  {"E2", "1"},    {"E3", "2"},  {"F1", "'a"}, {"F2", "'b"},
               {"F3", "'c"}});
  expect_everywhere(wb, {
                            {"=XLOOKUP(2,{1;2;3},{10;20;30})", "20"},
                            {"=XLOOKUP(2,A1:A5,B1:B5)", "20"},
                            {"=XLOOKUP(2,E1:E3,F1:F3,,0,-1)", "\"c\""},
                            {"=XLOOKUP(9,A1:A5,B1:B5,0)", "0"},
                            {"=XLOOKUP(9,A1:A5,B1:B5,\"none\")", "\"none\""},
                            {"=XLOOKUP(9,A1:A5,B1:B5)", "#N/A"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,1/0)", "20"},  // the fallback is not evaluated
                            {"=XLOOKUP(H1,A:A,B:B)", "<null>"},     // empty value over whole columns
                            {"=XLOOKUP(H1,A1:A5,B1:B5)", "#N/A"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,,3)", "#VALUE!"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,,0,0)", "#VALUE!"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,,\"x\")", "#VALUE!"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,,#NUM!)", "#NUM!"},
                            {"=XLOOKUP(2.5,A1:A4,B1:B4,,1.9)", "30"},
                            {"=XLOOKUP(2.5,A1:A4,B1:B4,,-1)", "20"},
                            {"=XLOOKUP(2,A1:A5,B1:B5,,H1,H1)", "20"},
                            {"=XLOOKUP(3.5,{5;3;4;4},{1;2;3;4},,1)", "3"},
                            {"=XLOOKUP(8,{\"a\";7;9},{1;2;3},,1)", "3"},
                            {"=XLOOKUP(5,{10;20;30},{1;2;3},,-1)", "#N/A"},
                            {"=XLOOKUP(3,C1:C3,C1:C3,,0,2)", "3"},
                            {"=XLOOKUP(4,C1:C3,C1:C3,,1,2)", "5"},
                            {"=XLOOKUP(4,C1:C3,C1:C3,,-1,2)", "3"},
                            {"=XLOOKUP(4,{1;#N/A;5},{1;2;3},,1,2)", "3"},  // errors are stepped over
                            {"=XLOOKUP(3,D1:D3,D1:D3,,0,-2)", "3"},
                            {"=XLOOKUP(\"E*\",B1:B5,A1:A5,,2)", "\"x\""},
                            {"=XLOOKUP(\"e*\",B1:B5,A1:A5)", "#N/A"},  // exact mode reads no wildcards
                            {"=XLOOKUP(\"2?\",B1:B5,A1:A5,,2)", "2"},
                            {"=XLOOKUP(\"2?\",B1:B5,A1:A5,,2,-1)", "2"},
                            {"=XLOOKUP(2,A1:A5,B1:C5)", "{20,3}"},
                            {"=XLOOKUP(3,A1:A5,B1:C5)", "{30,<null>}"},
                            {"=XLOOKUP(2,A1:A5,B1)", "#REF!"},
                            {"=XLOOKUP(1,A1:A5,B1)", "10"},
                            {"=XLOOKUP(2,{1,2},{10,20,30})", "20"},
                            {"=XLOOKUP(2,{1,2},{10})", "#REF!"},
                            {"=XLOOKUP({1;5},{1;2;3},{10;20;30})", "{10;#N/A}"},
                            {"=XLOOKUP({1;5},{1;2;3},{10;20;30},0)", "{10;0}"},
                            {"=XLOOKUP({1;5},{1;2},{#N/A;20},0)", "{0;0}"},
                            {"=XLOOKUP({1;3},A1:A5,B1:C5)", "{10,1;30,<null>}"},
                            {"=XLOOKUP({1;9},A1:A5,B1:C5)", "{10,1;#N/A,#N/A}"},
                            {"=XLOOKUP({1;9},{1,2},{10,20})", "#VALUE!"},  // a one-row return of two columns: no shape
                            {"=XLOOKUP({1,2;3,4},A1:A5,B1:B5)", "#VALUE!"},
                            {"=XLOOKUP(#DIV/0!,A1:A5,B1:B5)", "#DIV/0!"},
                            {"=XLOOKUP(1,#N/A,B1:B5)", "#N/A"},
                            {"=XLOOKUP(1,A1:A5)", "#VALUE!"},
                        });
  // Messages of return positions outside the return value.
  EXPECT_EQ(wb.value_of("=XLOOKUP(2,A1:A5,B1)").error_message(), "return value index (1) out of range for scalar value");
  EXPECT_EQ(wb.value_of("=XLOOKUP(3,{1,2,3},{10,20})").error_message(),
            "return array column index (2) out of range (2)");
}

TEST(Xmatch, PositionsModesAndTheShortcut) {
  Workbook wb({{"A1", "5"}, {"A2", "3"}, {"A3", "3"}, {"A5", "7"}, {"B1", "'b"}});
  expect_everywhere(wb, {
                            {"=XMATCH(3,A1:A3)", "2"},
                            {"=XMATCH(7,A1:A3)", "#N/A"},  // 7 lies below the range
                            {"=XMATCH(7,A1:A5)", "5"},
                            {"=XMATCH(4,{1,3,5},1)", "3"},
                            {"=XMATCH(4,{1,3,5},-1)", "2"},
                            {"=XMATCH(2,{1,2,2,3},0,-1)", "3"},
                            {"=XMATCH(\"b*\",{\"a\",\"bc\"},2)", "2"},
                            {"=XMATCH(1.5,{1,1.5},2)", "2"},
                            {"=XMATCH(\"~*\",{\"a\",\"*\"},2)", "2"},
                            {"=XMATCH(1,{1},3)", "#VALUE!"},
                            {"=XMATCH(1,{1},0,3)", "#VALUE!"},
                            // An array lookup value is one value of its own kind, found nowhere.
                            {"=XMATCH({3,9},A1:A3)", "#N/A"},
                            {"=XMATCH({3,9},A1:A3,2)", "#VALUE!"},
                            {"=XMATCH(B9,A1:A5)", "4"},  // an empty value finds the first empty cell
                            {"=XMATCH(#N/A,A1:A3)", "#N/A"},
                            {"=XMATCH(1)", "#VALUE!"},
                        });
  EXPECT_EQ(wb.value_of("=XMATCH(9,A1:A3)").error_message(), "XMATCH: lookup value not found");
}

Workbook grid_book() {
  // B2:D4 = 1 2 3 / 4 5 6 / 7 _ 9; B5:B9 = 10..14; A1 holds a text.
  return Workbook(std::vector<SheetCells>{
      {"Sheet1",
       {{"A1", "'a"}, {"B2", "1"},  {"C2", "2"},  {"D2", "3"},  {"B3", "4"},  {"C3", "5"},  {"D3", "6"}, {"B4", "7"},
        {"D4", "9"},  {"B5", "10"}, {"B6", "11"}, {"B7", "12"}, {"B8", "13"}, {"B9", "14"}, {"H1", ""}}},
      {"My Sheet", {{"A1", "42"}}}});
}

TEST(Index, ReferenceAndValueForms) {
  Workbook wb = grid_book();
  expect_everywhere(wb, {
                            {"=INDEX(B2:D4,2,3)", "6"},
                            {"=INDEX(B2:D4,4,1)", "#REF!"},
                            {"=INDEX(B2:D4,3,2)", "<null>"},
                            {"=INDEX(B2:B9,3)", "7"},
                            {"=INDEX(B2:F2,3)", "3"},
                            {"=INDEX(B2:D4,2)", "{4,5,6}"},
                            {"=INDEX(B2:D4,0,2)", "{2;5;<null>}"},
                            {"=INDEX(B2:D4,0,0)", "{1,2,3;4,5,6;7,<null>,9}"},
                            {"=INDEX(B2:D4,0)", "{1,2,3;4,5,6;7,<null>,9}"},
                            {"=INDEX(B2:D4,2.9,1.2)", "4"},
                            // A negative index after truncation is no position; -0.5 truncates to 0.
                            {"=INDEX(B2:D4,-1,2)", "#VALUE!"},
                            {"=INDEX(B2:D4,2,-1)", "#VALUE!"},
                            {"=INDEX(B2:D4,-0.5,2)", "{2;5;<null>}"},
                            {"=INDEX({1,2;3,4},-1)", "#VALUE!"},
                            {"=INDEX({1,2;3,4},1,-2)", "#VALUE!"},
                            {"=INDEX({1,2;3,4},{1;-1},1)", "{1;#VALUE!}"},
                            {"=INDEX(7,-1)", "#VALUE!"},
                            {"=INDEX(B2:D4,TRUE,1)", "1"},
                            {"=INDEX(B2:D4,\"2\",1)", "4"},
                            {"=INDEX(B2:D4,\"x\",1)", "#VALUE!"},
                            {"=INDEX(B2:D4,{1;3},2)", "{2;<null>}"},
                            {"=INDEX(B2:D4,{1,2},{3,1})", "{3,4}"},
                            {"=INDEX(B2:D4,{1,2,3},{3,1})", "{3,4}"},  // pairs over the shorter list
                            {"=INDEX(B2:D4,1,{1,2})", "#VALUE!"},
                            {"=INDEX(B2:D4,{1;\"x\";#N/A},1)", "{1;#VALUE!;#N/A}"},
                            // Element-wise, a 0 selects no single cell and never reads outside.
                            {"=INDEX(B2:B9,{0;2})", "{#REF!;4}"},
                            {"=INDEX(B2:D4,{1;2})", "{#REF!;#REF!}"},
                            {"=INDEX(B2:D4,1/0,NA())", "#N/A"},  // the column's error first
                            {"=INDEX(B2:D4)", "#VALUE!"},
                            {"=INDEX({1,2;3,4},2,1)", "3"},
                            {"=INDEX({1,2;3,4},0,3)", "{#REF!;#REF!}"},
                            {"=INDEX({1,2;3,4},3,1)", "#REF!"},
                            {"=INDEX({1,2;3,4},2)", "{3,4}"},
                            {"=INDEX({1,2;3,4},0,2)", "{2;4}"},
                            {"=INDEX({1,2,3},2)", "2"},
                            {"=INDEX({1,2,3},2,1)", "#REF!"},
                            {"=INDEX({1;2;3},0)", "{1;2;3}"},
                            {"=INDEX({1;2;3},2)", "2"},
                            {"=INDEX({1,2;3,4},{2;1},1)", "{3;1}"},
                            {"=INDEX(7,1,1)", "7"},
                            {"=INDEX(7,2)", "#REF!"},
                            {"=INDEX(1/0,1)", "#DIV/0!"},
                            {"=INDEX(1/0,{1})", "#DIV/0!"},
                            {"=INDEX(7,{1})", "#REF!"},
                        });
}

TEST(Offset, MovesSizesAndTheGridsEdge) {
  Workbook wb = grid_book();
  expect_everywhere(wb, {
                            {"=OFFSET(B2,1,1)", "5"},
                            {"=OFFSET(B2,-1,-1)", "\"a\""},
                            {"=OFFSET(B2,-2,0)", "#REF!"},
                            {"=OFFSET(B2:C3,0,0)", "{1,2;4,5}"},
                            {"=OFFSET(B2:C3,0,0,1,1)", "1"},
                            {"=OFFSET(B2:C3,1,1)", "{5,6;<null>,9}"},
                            {"=OFFSET(D4,0,0,-3)", "{3;6;9}"},
                            {"=OFFSET(D4,0,0,-6)", "#REF!"},
                            {"=OFFSET(B2:C3,0,0,,1)", "{1;4}"},
                            {"=OFFSET(B2,\"1\",TRUE)", "5"},
                            {"=OFFSET(C2,1.9,-1.9)", "4"},
                            {"=OFFSET(B2,0,0,0)", "#REF!"},
                            {"=OFFSET(B2,0,0,1,0.5)", "#REF!"},
                            {"=OFFSET(1,0,0)", "#REF!"},
                            {"=OFFSET(SUM(B2),0,0)", "#REF!"},
                            {"=OFFSET(B2,1)", "#VALUE!"},
                            {"=OFFSET(B2,#N/A,0)", "#N/A"},
                            {"=OFFSET(B2,\"x\",0)", "#VALUE!"},
                            {"=OFFSET('My Sheet'!A1,0,0)", "42"},
                            // Targets past the sheet's last row or column.
                            {"=OFFSET(B2,1048575,0)", "#REF!"},
                            {"=OFFSET(A1,1048575,0)", "<null>"},
                            {"=OFFSET(A1,0,16384)", "#REF!"},
                            {"=OFFSET(B2,0,0,1048576)", "#REF!"},
                            {"=OFFSET(A1,1E+300,0)", "#REF!"},
                            {"=OFFSET(A1,0,0,-1E+300)", "#REF!"},
                        });
}

TEST(Indirect, TextsSheetsAndMessages) {
  Workbook wb = grid_book();
  expect_everywhere(wb, {
                            {"=INDIRECT(\"B2\")", "1"},
                            {"=INDIRECT(\" $b$2 \")", "1"},
                            {"=INDIRECT(\"'My Sheet'!A1\")", "42"},
                            {"=INDIRECT(\"''My Sheet''!A1\")", "42"},
                            {"=INDIRECT(\"B2:B2\")", "1"},
                            {"=INDIRECT(\"B2:C3\")", "{1,2;4,5}"},
                            {"=INDIRECT(\"C3:B2\")", "{1,2;4,5}"},
                            {"=INDIRECT(\"B2\",TRUE)", "1"},
                            {"=INDIRECT(\"B2\",)", "1"},
                            {"=INDIRECT(\"B2\",FALSE)", "#REF!"},
                            {"=INDIRECT(\"B2\",H1)", "#REF!"},
                            {"=INDIRECT(\"B2\",\"maybe\")", "#VALUE!"},
                            {"=INDIRECT({\"B2\"})", "#VALUE!"},
                            {"=INDIRECT(#NUM!)", "#NUM!"},
                            {"=INDIRECT()", "#VALUE!"},
                        });
  struct Message {
    const char* formula;
    const char* text;
  } messages[] = {
      {"=INDIRECT(\"\")", "Empty reference in INDIRECT"},
      {"=INDIRECT(\"  \")", "Empty reference in INDIRECT"},
      {"=INDIRECT(\"'Nope'!A1\")", "Sheet 'Nope' not found in INDIRECT"},
      {"=INDIRECT(\"A:A\")", "Invalid reference 'A' in INDIRECT"},
      {"=INDIRECT(\"1:1\")", "Invalid reference '1' in INDIRECT"},
      {"=INDIRECT(\"B2:x\")", "Invalid reference 'x' in INDIRECT"},
      {"=INDIRECT(\"R1C1\")", "Invalid reference 'R1C1' in INDIRECT"},
      {"=INDIRECT(5)", "Invalid reference '5' in INDIRECT"},
      {"=INDIRECT(\"XFE1\")", "Invalid reference 'XFE1' in INDIRECT"},
      {"=INDIRECT(\"A1048577\")", "Invalid reference 'A1048577' in INDIRECT"},
  };
  for (const Message& m : messages) {
    const values::CellValue v = wb.value_of(m.formula);
    EXPECT_EQ(show(v), "#REF!") << m.formula;
    EXPECT_EQ(v.error_message(), m.text) << m.formula;
  }
}

// A text that is no reference, or names a #REF! cell, may be a defined name.
TEST(Indirect, DefinedNamesStandInForTextsThatAreNoReference) {
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1", {{"B2", "1"}, {"C2", "2"}, {"B3", "4"}, {"C3", "5"}, {"B5", "10"}, {"B6", "11"}, {"E2", "#REF!"}}},
      {"My Sheet", {{"A1", "42"}}}});
  auto define = [&](std::string name, std::string text, std::optional<base::SheetId> sheet = std::nullopt) {
    model::NamedRangeDef def;
    def.name = name;
    def.raw_expression = std::move(text);
    const mirror::NameScope scope = sheet ? mirror::NameScope::of_sheet(*sheet) : mirror::NameScope::workbook();
    wb.mirror().names().register_name(scope, name, std::move(def));
  };
  define("Sales", "=Sheet1!$B$2:$C$3");
  define("Sales", "=Sheet1!$B$5:$B$6", wb.sheet(1));
  define("Next", "=OFFSET(Sheet1!$B$5,1,0)");
  define("Rate", "=2");
  define("E2", "=Sheet1!$B$2");  // a name shaped like a cell, as older files may hold
  model::NamedRangeDef held;
  held.name = "Held";
  held.refers_to.template_text = "{0}";
  held.refers_to.refs = {formula::IdentityRangeRef{*wb.cell_at("B5"), *wb.cell_at("B6")}};
  wb.mirror().names().register_name(mirror::NameScope::workbook(), "Held", held);
  expect_everywhere(wb, {
                            {"=INDIRECT(\"Sales\")", "{1,2;4,5}"},
                            {"=INDIRECT(\"sALES\")", "{1,2;4,5}"},
                            {"=SUM(INDIRECT(\"Sales\"))", "12"},
                            {"=INDIRECT(\"Next\")", "11"},
                            {"=INDIRECT(\"Held\")", "{10;11}"},
                            {"=INDIRECT(\"E2\")", "1"},  // the cell holds #REF!: the name answers
                            {"=INDIRECT(\"B2\")", "1"},
                            {"=INDIRECT(\" Sales\")", "#REF!"},  // names are looked up untrimmed
                        });
  // On its sheet the sheet's definition wins.
  EXPECT_EQ(show(wb.value_of("=INDIRECT(\"Sales\")", "My Sheet!B1")), "{10;11}");
  // A name that gives no reference, or none at all: the #REF! stands.
  for (const char* name : {"Rate", "Nope"}) {
    const values::CellValue v = wb.value_of(fmt::format("=INDIRECT(\"{}\")", name));
    EXPECT_EQ(show(v), "#REF!") << name;
    EXPECT_EQ(v.error_message(), fmt::format("Invalid reference '{}' in INDIRECT", name));
  }
}

TEST(References, WholeColumnsAndRows) {
  Workbook wb = grid_book();
  expect_everywhere(wb, {
                            {"=INDEX(B:B,3)", "4"},
                            {"=INDEX(2:2,3)", "2"},
                            {"=VLOOKUP(4,B:C,2,FALSE)", "5"},
                            {"=MATCH(7,B:B,0)", "4"},
                            {"=XLOOKUP(7,B:B,C:C)", "<null>"},
                            {"=XLOOKUP(13,B:B,A:A)", "<null>"},
                            {"=XMATCH(10,B:B)", "5"},
                            {"=HLOOKUP(2,2:3,2,FALSE)", "5"},
                        });
}

TEST(References, ResultsPastTheCellCapAreCalcErrors) {
  Workbook wb = grid_book();
  // A million lookups each returning a whole row of 16,384 cells.
  EXPECT_EQ(show(wb.value_of("=XLOOKUP(SEQUENCE(1000000),B2:B9,2:9)")), "#CALC!");
  EXPECT_EQ(show(wb.value_of("=INDEX(SEQUENCE(1000,2000),SEQUENCE(3000))")), "#CALC!");
  EXPECT_EQ(show(wb.value_of("=ROWS(INDEX(SEQUENCE(10,20),SEQUENCE(3)))")), "3");
}

TEST(References, WhatIfValuesAreRead) {
  Workbook wb = grid_book();
  EXPECT_EQ(show(wb.what_if("=INDEX(B2:D4,2,3)", {{"D3", "99"}})), "99");
  EXPECT_EQ(show(wb.what_if("=INDEX(B2:D4,0,1)", {{"B3", "99"}})), "{1;99;7}");
  EXPECT_EQ(show(wb.what_if("=OFFSET(B2,1,1)", {{"C3", "99"}})), "99");
  EXPECT_EQ(show(wb.what_if("=INDIRECT(\"B2\")", {{"B2", "99"}})), "99");
  EXPECT_EQ(show(wb.what_if("=XLOOKUP(99,B2:B9,C2:C9)", {{"B3", "99"}})), "5");
  EXPECT_EQ(show(wb.what_if("=XMATCH(99,B2:B9)", {{"B4", "99"}})), "3");
}

}  // namespace

namespace {

using values::CellValue;

// The registered functions called directly with the values a formula's
// arguments evaluate to.
CellValue registered(std::string_view name, std::vector<CellValue> args) {
  return functions::call_function_by_name(name, args);
}

// The evaluator's XLOOKUP and XMATCH (with and without the index, and
// what-if) answer as the registered functions over every match and search
// mode, on data sorted ascending, descending and not at all, with duplicate
// keys, case variants, non-ASCII texts and misses. Keys are of the column's
// kind: across kinds the evaluator's nearest match passes other kinds over
// while the registered one orders kinds.
TEST(Xlookup, EvaluatorAgreesWithTheRegisteredFunctions) {
  using values::CellValue;
  const std::vector<std::pair<std::string, std::vector<std::string>>> columns{
      {"A", {"1", "3", "3", "5", "8"}},
      {"B", {"8", "5", "3", "3", "1"}},
      {"C", {"5", "1", "8", "3", "3"}},
      {"D", {"'ant", "'Bee", "'bee", "'cat", "'\u00e4pfel"}},
  };
  std::vector<std::pair<std::string, std::string>> cells;
  for (const auto& [col, texts] : columns)
    for (std::size_t i = 0; i < texts.size(); ++i) cells.emplace_back(col + std::to_string(i + 1), texts[i]);
  for (int r = 1; r <= 5; ++r) cells.emplace_back("E" + std::to_string(r), std::to_string(r * 10));
  Workbook wb(std::vector<SheetCells>{{"Sheet1", cells}});
  mirror::LookupIndexCache cache;
  auto column_values = [&](const std::string& col) {
    std::vector<CellValue> v;
    for (int r = 1; r <= 5; ++r) v.push_back(wb.value_of("=" + col + std::to_string(r)));
    return CellValue::array(std::move(v), 1);
  };
  const CellValue returns = column_values("E");
  const std::vector<std::pair<std::string, CellValue>> keys{
      {"3", CellValue::number(3)},          {"4", CellValue::number(4)},      {"0", CellValue::number(0)},
      {"9", CellValue::number(9)},          {"\"BEE\"", CellValue::text("BEE")}, {"\"b*\"", CellValue::text("b*")},
      {"\"\u00c4PFEL\"", CellValue::text("\u00c4PFEL")}, {"\"c?t\"", CellValue::text("c?t")},
      {"\"bz\"", CellValue::text("bz")},
  };
  for (const auto& [col, texts] : columns) {
    const CellValue lookup = column_values(col);
    const std::string range = col + "1:" + col + "5";
    for (const auto& [key_text, key] : keys) {
      if (key.is_text() != (col == "D")) continue;
      for (int m : {0, -1, 1, 2})
        for (int s : {1, -1, 2, -2}) {
          const std::string modes = fmt::format("{},{}", m, s);
          const std::string xlookup = fmt::format("=XLOOKUP({},{},E1:E5,\"none\",{})", key_text, range, modes);
          const std::string want_x = show(registered(
              "XLOOKUP", {key, lookup, returns, CellValue::text("none"), CellValue::number(m), CellValue::number(s)}));
          const std::string xmatch = fmt::format("=XMATCH({},{},{})", key_text, range, modes);
          const std::string want_m =
              show(registered("XMATCH", {key, lookup, CellValue::number(m), CellValue::number(s)}));
          for (const auto& [formula, want] : {std::pair{xlookup, want_x}, std::pair{xmatch, want_m}}) {
            const CellValue through_index = indexed(wb, cache, formula);
            EXPECT_EQ(show(through_index), want) << "indexed " << formula;
            if (through_index.is_error())
              EXPECT_EQ(through_index.error_message(), wb.value_of(formula).error_message()) << formula;
            EXPECT_EQ(show(wb.value_of(formula)), want) << "mirror " << formula;
            EXPECT_EQ(show(wb.what_if(formula, {})), want) << "what-if " << formula;
          }
        }
    }
  }
}

// The registered functions' own rules: the messages, the return shapes and
// the order across kinds. Expected values follow from the functions' rules.
TEST(Xlookup, RegisteredFunctionsRules) {
  using values::CellValue;
  using K = values::CellErrorKind;
  auto n = [](double x) { return CellValue::number(x); };
  auto t = [](std::string_view x) { return CellValue::text(x); };
  auto col = [](std::vector<CellValue> v) { return CellValue::array(std::move(v), 1); };
  const CellValue mixed = col({n(1), t("a"), CellValue::boolean(true), CellValue::error(K::Div0), CellValue()});
  struct Row {
    const char* name;
    std::vector<CellValue> args;
    std::string want;
  };
  const std::vector<Row> rows{
      {"XMATCH", {n(2), mixed, n(1)}, "2"},    // next larger crosses kinds: a text is larger than any number
      {"XMATCH", {t("b"), mixed, n(-1)}, "2"},  // next smaller: the text below
      {"XMATCH", {n(0), mixed, n(-1)}, "5"},    // an empty element is smaller than every number
      {"XMATCH", {CellValue(), mixed}, "5"},
      {"XMATCH", {CellValue::error(K::Na), mixed}, "#N/A"},
      {"XMATCH", {t("TRUE"), mixed, n(2)}, "3"},  // wildcard against the Boolean's text
      {"XMATCH", {n(1), mixed, n(1.9), n(-1.5)}, "1"},  // modes truncate
      {"XMATCH", {n(1), mixed, t("x")}, "#VALUE!"},
      {"XMATCH", {n(1), mixed, n(0), n(0)}, "#VALUE!"},
      {"XLOOKUP", {n(2), col({n(1), n(2)}), CellValue::array({n(7), n(8), n(9)}, 3)}, "8"},  // one row: by column
      {"XLOOKUP", {n(2), col({n(1), n(2)}), CellValue::array({n(1), n(2), n(3), n(4)}, 2)}, "{3,4}"},
      {"XLOOKUP", {n(2), col({n(1), n(2)}), n(5)}, "#REF!"},
      {"XLOOKUP", {n(3), col({n(1), n(2)}), n(5)}, "#N/A"},
      {"XLOOKUP", {n(3), col({n(1), n(2)}), n(5), CellValue::error(K::Div0, "kept")}, "#DIV/0!"},
  };
  for (const Row& r : rows) EXPECT_EQ(show(registered(r.name, r.args)), r.want) << r.name << " row " << (&r - rows.data());
  EXPECT_EQ(registered("XMATCH", {n(1), mixed, n(0), n(3)}).error_message(),
            "XMATCH: invalid search_mode (3), must be 1, -1, 2, or -2");
  EXPECT_EQ(registered("XLOOKUP", {n(1), mixed, mixed, n(0), n(5), n(7)}).error_message(),
            "XLOOKUP: invalid search_mode (7), must be 1, -1, 2, or -2");  // checked before match_mode
  EXPECT_EQ(registered("XLOOKUP", {n(1), mixed, mixed, n(0), n(5)}).error_message(),
            "XLOOKUP: invalid match_mode (5), must be 0, -1, 1, or 2");
  EXPECT_EQ(registered("XLOOKUP", {n(9), mixed, mixed}).error_message(), "XLOOKUP: lookup value not found");
  EXPECT_EQ(registered("XLOOKUP", {n(2), col({n(1), n(2)}), n(5)}).error_message(),
            "return value index (1) out of range for scalar value");
  EXPECT_EQ(registered("XLOOKUP", {n(3), col({n(1), n(2)}), n(5), CellValue::error(K::Div0, "kept")}).error_message(),
            "kept");
}

}  // namespace
