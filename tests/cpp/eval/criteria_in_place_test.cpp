// The in-place multi-criteria aggregates against the registered functions:
// over random columns and criteria the in-place answer equals the registered
// one (error kinds included), or the call declines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/workbook_fixture.h"
#include "eval/criteria_in_place.h"

namespace {

using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using functions::CriteriaAggregateKind;
using values::CellValue;

// Same kind, error kind and number (the sign of zero aside); texts of
// errors are not compared: the registered function may add a message.
bool same_value(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  if (a.is_number()) return a.as_number() == b.as_number();
  if (a.is_error()) return a.error_kind() == b.error_kind();
  return true;
}

// Cell texts in the fixture's notation: numbers, dates as serials, texts
// (with wildcard-looking characters and case variants), empty texts,
// booleans, errors; "" leaves the cell unset.
const char* const kCellTexts[] = {
    "1",     "2",      "2.5",   "-3",     "0",       "45292", "45300", "apple", "Apple", "APPLE",
    "apple pie", "banana", "b*n", "x",    "'",       "'1",    "TRUE",  "FALSE", "#N/A",  "#DIV/0!",
    "'TRUE", "'<>x",   "",      "",       "",       "x?y",   "a~b",   "b~n",
};

// Criteria as formula texts: plain values, operators, wildcards,
// empty-accepting ones, dates, booleans, errors, cell references.
const char* const kCriteria[] = {
    "1",          "\"1\"",      "2.5",       "\">1\"",       "\"<=2\"",     "\"<>1\"",  "\"apple\"",
    "\"APPLE\"",  "\"a*\"",     "\"?pple\"", "\"*e*\"",      "\"b~*n\"",    "\"<>apple\"",
    "\"\"",       "\"<>\"",     "\"=\"",     "\"<>x\"",      "\"=x\"",      "TRUE",     "\"TRUE\"",
    "FALSE",      "\"#N/A\"",   "NA()",      "\">=\"&DATE(2024,1,1)",     "DATE(2024,1,10)",
    "\"<\"&45300", "\">b\"",    "\"<=banana\"", "E1",        "E2",          "E3",       "\"1%\"",
    "\"x~?y\"",   "\"a~~b\"",   "\"b~~n\"",    "\"<>0\"",    "\"<>2.5\"",  "\"<>TRUE\"",
};

struct Shape {
  const char* name;
  CriteriaAggregateKind kind;
};
constexpr Shape kShapes[] = {{"SUMIFS", CriteriaAggregateKind::Sum},     {"COUNTIFS", CriteriaAggregateKind::Count},
                             {"AVERAGEIFS", CriteriaAggregateKind::Average}, {"MAXIFS", CriteriaAggregateKind::Max},
                             {"MINIFS", CriteriaAggregateKind::Min}};

constexpr Shape kSingleShapes[] = {{"SUMIF", CriteriaAggregateKind::Sum},
                                   {"COUNTIF", CriteriaAggregateKind::Count},
                                   {"AVERAGEIF", CriteriaAggregateKind::Average}};

// Columns A, B, C hold criteria and values of random heights, so stored
// cells end at different rows; E1:E3 hold criteria cells.
std::vector<std::pair<std::string, std::string>> random_cells(std::mt19937_64& rng, std::uint32_t rows) {
  std::vector<std::pair<std::string, std::string>> cells;
  constexpr std::size_t kTexts = std::size(kCellTexts);
  for (const char* col : {"A", "B", "C"}) {
    const std::uint32_t height = 1 + static_cast<std::uint32_t>(rng() % rows);
    for (std::uint32_t r = 0; r < height; ++r) {
      std::string text = kCellTexts[rng() % kTexts];
      // The value column leans to numbers so sums and extremes have work.
      if (col[0] == 'C' && rng() % 3 != 0) text = std::to_string(static_cast<int>(rng() % 200) - 50);
      if (!text.empty()) cells.emplace_back(col + std::to_string(r + 1), text);
    }
  }
  cells.emplace_back("E1", "apple");
  cells.emplace_back("E2", "'");
  cells.emplace_back("E3", "#N/A");
  return cells;
}

const formula::NodeList& call_args(const formula::ASTNode& root) {
  const auto* call = root.get_if<formula::node::Function>();
  EXPECT_NE(call, nullptr);
  return call->args;
}

TEST(CriteriaInPlace, EqualsTheRegisteredFunctionOrDeclines) {
  std::mt19937_64 rng(20261217);
  std::size_t answered = 0, declined = 0;
  constexpr std::size_t kCriteriaCount = std::size(kCriteria);
  for (int round = 0; round < 16; ++round) {
    constexpr std::uint32_t kRows = 40;
    Workbook wb(std::vector<SheetCells>{{"Sheet1", random_cells(rng, kRows), 0, 0}});
    const auto sheet = wb.sheet();
    eval::MirrorContext context(eval::MirrorAccess{base::CellId(), sheet, &wb.mirror()});
    eval::Budget budget;
    eval::Evaluator ev(context, budget);
    // The in-place answer, where there is one, and the whole call through
    // the dispatch equal the registered function's answer; what-if
    // evaluation never takes the in-place path.
    const auto check = [&](const std::string& text, CriteriaAggregateKind kind, auto in_place_path) {
      auto tree = wb.parse(text, sheet);
      const CellValue registered = wb.what_if("=" + text, {});
      auto in_place = in_place_path(ev, call_args(*tree), kind);
      if (!in_place) {
        ++declined;
      } else {
        ++answered;
        ASSERT_TRUE(in_place->has_value()) << text;
        EXPECT_TRUE(same_value(**in_place, registered))
            << text << ": in place " << show(**in_place) << ", registered " << show(registered);
      }
      const CellValue dispatched = wb.value_of("=" + text);
      EXPECT_TRUE(same_value(dispatched, registered))
          << text << ": dispatched " << show(dispatched) << ", registered " << show(registered);
    };
    for (int q = 0; q < 60; ++q) {
      // Mostly equal heights (the answering case), sometimes past the
      // values or of different heights.
      const std::uint32_t first = static_cast<std::uint32_t>(rng() % 6) + 1;
      const std::uint32_t last = first + static_cast<std::uint32_t>(rng() % (kRows + 10));
      const std::uint32_t other_last = rng() % 8 == 0 ? last + 1 : last;
      const auto range = [&](const char* col, std::uint32_t end) {
        return std::string(col) + std::to_string(first) + ":" + col + std::to_string(end);
      };
      const std::string c1 = kCriteria[rng() % kCriteriaCount];
      const std::string c2 = kCriteria[rng() % kCriteriaCount];
      const bool two = rng() % 4 != 0;
      std::string pairs = range("A", last) + "," + c1;
      if (two) pairs += "," + range("B", other_last) + "," + c2;
      for (const Shape& shape : kShapes) {
        const std::string value_range = rng() % 6 == 0 ? range("C", last + 3) : range("C", last);
        const std::string text = std::string(shape.name) + "(" +
                                 (shape.kind == CriteriaAggregateKind::Count ? pairs : value_range + "," + pairs) +
                                 ")";
        check(text, shape.kind, eval::eval_in_place_multi_criteria);
      }
      // SUMIF, COUNTIF, AVERAGEIF: the value range optional and of its own
      // height.
      for (const Shape& shape : kSingleShapes) {
        std::string text = std::string(shape.name) + "(" + range("A", last) + "," + c1;
        if (shape.kind != CriteriaAggregateKind::Count && rng() % 3 != 0)
          text += "," + range("C", rng() % 4 == 0 ? first + static_cast<std::uint32_t>(rng() % 10) : last);
        text += ")";
        check(text, shape.kind, eval::eval_in_place_single_criterion);
      }
    }
  }
  // The comparison says something only if both outcomes occurred.
  EXPECT_GT(answered, declined);
  EXPECT_GT(declined, 0u);
}

// Cases where the answer is known independently.
TEST(CriteriaInPlace, KnownAnswers) {
  Workbook wb({{"A1", "x"}, {"A2", "y"}, {"A3", "x"}, {"A4", "'"},
               {"B1", "1"}, {"B2", "1"}, {"B3", "2"}, {"B4", "1"},
               {"C1", "10"}, {"C2", "20"}, {"C3", "#DIV/0!"}, {"C4", "40"},
               {"D9", "1"}});  // the values reach row 9; A..C stop at row 4
  struct Case {
    const char* formula;
    const char* expected;
  };
  const Case cases[] = {
      {"=SUMIFS(C1:C4,A1:A4,\"x\",B1:B4,1)", "10"},
      {"=SUMIFS(C1:C4,A1:A4,\"x\")", "#DIV/0!"},    // an error in a matching value row
      {"=SUMIFS(C1:C4,A1:A4,\"y\")", "20"},         // the error row does not match
      {"=COUNTIFS(A1:A4,\"x\",B1:B4,\">0\")", "2"},
      {"=AVERAGEIFS(C1:C4,A1:A4,\"y\",B1:B4,1)", "20"},
      {"=AVERAGEIFS(C1:C4,A1:A4,\"zzz\")", "#DIV/0!"},
      {"=MAXIFS(C1:C4,A1:A4,\"zzz\")", "0"},
      {"=MINIFS(C1:C4,B1:B4,1,A1:A4,\"<>x\")", "20"},
      // Empty-accepting criteria over rows past the stored cells: rows 5..9
      // are empty cells of the ranges and count.
      {"=COUNTIFS(A1:A9,\"\")", "6"},
      {"=COUNTIFS(A1:A9,\"<>x\",B1:B9,\"<>2\")", "7"},  // \"<>2\" takes the empty cells too
      {"=COUNTIFS(A1:A9,\"<>x\",B1:B9,\"<>zz\")", "7"},
      {"=COUNTIFS(A1:A9,\"\",B1:B9,1)", "1"},
      {"=COUNTIFS(A:A,\"<>x\")", "7"},
      {"=SUMIF(A1:A4,\"x\",C1:C2)", "10"},  // the value range pairs up from the start
      {"=COUNTIF(A1:A9,\"\")", "6"},
      {"=AVERAGEIF(A1:A4,\"<>x\",C1:C4)", "30"},
      // Different heights are refused.
      {"=SUMIFS(C1:C4,A1:A4,\"x\",B1:B3,2)", "#VALUE!"},
      {"=COUNTIFS(A1:A9,\"x\",B1:B4,1)", "#VALUE!"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(wb.value_of(c.formula)), c.expected) << c.formula;
}

// The per-thread column index of a plain criterion is stamped with the
// column's version: a later write to the column is seen.
TEST(CriteriaInPlace, SeesWritesAfterTheIndexWasBuilt) {
  Workbook wb({{"A1", "x"}, {"A2", "y"}, {"A3", "x"}, {"B1", "1"}, {"B2", "2"}, {"B3", "4"}});
  const char* formula = "=SUMIFS(B1:B3,A1:A3,\"x\",B1:B3,\">0\")";
  EXPECT_EQ(show(wb.value_of(formula)), "5");
  wb.mirror().set_value(*wb.cell_at("A2"), CellValue::text("X"));
  EXPECT_EQ(show(wb.value_of(formula)), "7");
  EXPECT_EQ(show(wb.value_of("=COUNTIFS(A1:A3,\"x\")")), "3");
}

TEST(CriteriaInPlace, DeclinesWhatItCannotAnswerExactly) {
  Workbook wb({{"A1", "x"}, {"A2", "x"}, {"B1", "1"}, {"B2", "2"}, {"C1", "1"}, {"A6", "z"}});
  const auto sheet = wb.sheet();
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), sheet, &wb.mirror()});
  eval::Budget budget;
  eval::Evaluator ev(context, budget);
  const char* const declines[] = {
      "SUMIFS(A1:B2,A1:B2,\"x\")",       // two columns
      "SUMIFS(B1,A1,\"x\")",             // a single cell reference
      "SUMIFS(B1:B2,A1:A2,{\"x\",\"y\"})",  // a multi-element criterion
      "SUMIFS(B1:B2,D1:D2,\"x\")",       // a column without stored cells
      "COUNTIFS(C1:C6,\"\")",            // empty-accepting past the stored cells
      "SUMIFS(B1:B2,A1:A2)",             // a missing criterion
  };
  for (const char* text : declines) {
    auto tree = wb.parse(text, sheet);
    const auto* call = tree->get_if<formula::node::Function>();
    ASSERT_NE(call, nullptr) << text;
    const auto kind = text[0] == 'C' ? CriteriaAggregateKind::Count : CriteriaAggregateKind::Sum;
    EXPECT_FALSE(eval::eval_in_place_multi_criteria(ev, call->args, kind)) << text;
  }
  // Ranges of different shapes are answered: refused as the general path refuses them.
  for (const char* text : {"SUMIFS(B1:B2,A1:A2,\"x\",B1:B3,1)", "SUMIFS(B1:B2,A1:B2,\"x\")"}) {
    auto tree = wb.parse(text, sheet);
    auto answer = eval::eval_in_place_multi_criteria(ev, tree->as<formula::node::Function>().args,
                                                     CriteriaAggregateKind::Sum);
    ASSERT_TRUE(answer && answer->has_value()) << text;
    EXPECT_EQ(show(**answer), "#VALUE!") << text;
  }
}

}  // namespace
