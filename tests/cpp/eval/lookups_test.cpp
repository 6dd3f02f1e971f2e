// VLOOKUP, HLOOKUP and MATCH in the mirror context (with and without the
// column lookup index) and under what-if overrides, the index's own answers,
// and a differential run of indexed lookups against the scan. Expected values
// follow from the cell texts and the functions' rules.
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "eval/lookup_contexts.h"
#include "eval/lookup_primitives.h"
#include "functions/wildcard.h"
#include "mirror/column_lookup.h"

namespace {

using eval_test::Case;
using eval_test::expect_everywhere;
using eval_test::indexed;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using mirror::LookupIndex;
using mirror::LookupIndexCache;
using mirror::LookupProbe;
using values::CellValue;

// The lookups of one key over rows lo..hi of column A (values from B).
std::vector<std::string> lookups_over(std::string_view key, int lo, int hi) {
  const std::string k(key), a = "A" + std::to_string(lo) + ":A" + std::to_string(hi),
                            b = "B" + std::to_string(lo) + ":B" + std::to_string(hi),
                            t = "A" + std::to_string(lo) + ":B" + std::to_string(hi);
  return {"=VLOOKUP(" + k + "," + t + ",2,FALSE)", "=MATCH(" + k + "," + a + ",0)",
          "=XLOOKUP(" + k + "," + a + "," + b + ")", "=XLOOKUP(" + k + "," + a + "," + b + ",,2)",
          "=XMATCH(" + k + "," + a + ")",           "=XMATCH(" + k + "," + a + ",2)",
          "=VLOOKUP(" + k + "," + t + ",2)",        "=MATCH(" + k + "," + a + ",1)",
          // An array of constants (a sum cannot stand in one) element by element.
          k.find('+') == std::string::npos ? "=XLOOKUP({" + k + ";\"abc\"}," + a + "," + b + ",\"none\")" : "=1"};
}

Workbook table_book() {
  // A: keys, B: values, C: third column; D: sorted numbers, E: sorted texts.
  return Workbook({{"A1", "'Key"},   {"B1", "'Val"}, {"A2", "'apple"}, {"B2", "1"},  {"C2", "'x"},
                   {"A3", "5"},      {"B3", "2"},    {"A4", "TRUE"},   {"B4", "3"},  {"A5", "#N/A"},
                   {"B5", "4"},      {"B6", "5"},    {"A7", "'B"},   {"B7", "6"},      {"A8", "10"}, {"B8", "7"},
                   {"A9", "'a~*"},   {"B9", "8"},    {"A10", "5"},     {"B10", "9"}, {"D1", "1"},
                   {"D2", "3"},      {"D3", "3"},    {"D4", "5"},      {"D5", "8"},  {"E1", "'ant"},
                   {"E2", "'bee"},   {"E3", "'cat"}, {"G1", "1"},      {"G2", "'x"}});
}

TEST(Vlookup, ExactSortedAndArgumentRules) {
  Workbook wb = table_book();
  expect_everywhere(wb, {
                            {"=VLOOKUP(5,A1:C10,2,FALSE)", "2"},
                            {"=VLOOKUP(\"APPLE\",A1:C10,3,FALSE)", "\"x\""},
                            {"=VLOOKUP(\"b\",A1:B10,2,FALSE)", "6"},
                            {"=VLOOKUP(5,A4:B10,2,FALSE)", "9"},  // first 5 lies above the table
                            {"=VLOOKUP(6,A1:B10,2,FALSE)", "#N/A"},
                            {"=VLOOKUP(TRUE,A1:B10,2,FALSE)", "3"},
                            {"=VLOOKUP(,A1:B10,2,FALSE)", "5"},  // the first empty key (row 6)
                            {"=VLOOKUP(A6,A1:B10,2)", "#N/A"},   // empty value, sorted mode
                            {"=VLOOKUP(\"a*\",A1:B10,2,FALSE)", "1"},
                            {"=VLOOKUP(\"1*\",A1:B10,2,FALSE)", "7"},  // a number through its display
                            {"=VLOOKUP(\"a~*\",A1:B10,2,FALSE)", "8"},
                            {"=VLOOKUP(\"?\",A1:B10,2,FALSE)", "2"},
                            {"=VLOOKUP(5,A1:B10,3,FALSE)", "#REF!"},
                            {"=VLOOKUP(5,A1:C10,3,FALSE)", "<null>"},  // an empty cell of the table
                            {"=VLOOKUP(5,A1:B10,0,FALSE)", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10,FALSE,FALSE)", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10,2.9,FALSE)", "2"},
                            {"=VLOOKUP(5,A1:B10,\"x\",FALSE)", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10,2,\"FALSE\")", "2"},
                            {"=VLOOKUP(5,A1:B10,2,\"maybe\")", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10,2,A6)", "2"},  // empty flag: sorted mode
                            {"=VLOOKUP(#DIV/0!,A1:B10,2,FALSE)", "#DIV/0!"},
                            {"=VLOOKUP(5,A1:B10,2,#NUM!)", "#NUM!"},
                            {"=VLOOKUP(5,7,2,FALSE)", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10)", "#VALUE!"},
                            {"=VLOOKUP(5,A1:B10,2,FALSE,1)", "#VALUE!"},
                            // Sorted mode over sorted data.
                            {"=VLOOKUP(4,D1:D5,1)", "3"},
                            {"=VLOOKUP(0,D1:D5,1)", "#N/A"},
                            {"=VLOOKUP(100,D1:D5,1,TRUE)", "8"},
                            {"=VLOOKUP(\"bz\",E1:E3,1)", "\"bee\""},
                            {"=VLOOKUP(\"BEE\",E1:E3,1)", "\"bee\""},
                            {"=VLOOKUP(3,G1:G2,1)", "1"},  // the text is of another kind
                            // Array lookup values.
                            {"=VLOOKUP({5;\"b\"},A1:B10,2,FALSE)", "{2;6}"},
                            {"=VLOOKUP({5,#N/A},A1:B10,2,FALSE)", "{2,#N/A}"},
                            {"=VLOOKUP({5,6;7,8},A1:B10,2,FALSE)", "#VALUE!"},
                            {"=VLOOKUP({1;2},{1,\"a\";2,\"b\"},2,FALSE)", "{\"a\";\"b\"}"},
                            {"=VLOOKUP(1,{1,\"a\"},3,FALSE)", "#REF!"},
                        });
}

TEST(Vlookup, CaseAndRoundingFollowTheScanInEveryContext) {
  Workbook wb({{"A1", "'Äpfel"}, {"A2", "'äpfel"}, {"A3", "0.3"}, {"A4", "1"}, {"A5", "-0"}, {"A6", "'APPLE"},
               {"B1", "1"},      {"B2", "2"},      {"B3", "3"},   {"B4", "4"}, {"B5", "5"},  {"B6", "6"}});
  expect_everywhere(wb, {
                            {"=VLOOKUP(\"äpfel\",A1:B6,2,FALSE)", "1"},  // full lower-case mapping
                            {"=MATCH(\"ÄPFEL\",A1:A6,0)", "1"},
                            {"=HLOOKUP(\"äpfel\",{\"x\",\"Äpfel\";1,2},2,FALSE)", "2"},
                            {"=\"äpfel\"=\"Äpfel\"", "TRUE"},
                            {"=\"äpfel\"<\"Äpfelz\"", "TRUE"},
                            {"=\"Ä\">\"z\"", "TRUE"},
                            {"=VLOOKUP(\"apple\",A1:B6,2,FALSE)", "6"},
                            {"=VLOOKUP(0.1+0.2,A1:B6,2,FALSE)", "3"},  // 15-digit rounding
                            {"=VLOOKUP(1.0000000000000002,A1:B6,2,FALSE)", "4"},
                            {"=VLOOKUP(0,A1:B6,2,FALSE)", "5"},
                        });
}

TEST(Vlookup, RangeTablesReachingPastTheValues) {
  // The range read is cut to the sheet's values; cells inside the table past
  // that cut are empty, not outside the table.
  Workbook wb({{"A1", "1"}, {"A2", "2"}});
  expect_everywhere(wb, {
                            {"=VLOOKUP(2,A1:C5,3,FALSE)", "<null>"},
                            {"=VLOOKUP(2,A1:C5,4,FALSE)", "#REF!"},
                            {"=VLOOKUP({2;1},A1:C5,3,FALSE)", "{<null>;<null>}"},
                            {"=HLOOKUP(1,A1:B5,5,FALSE)", "<null>"},
                            {"=HLOOKUP(1,A1:B5,6,FALSE)", "#REF!"},
                        });
}

TEST(Vlookup, TheIndexAnswersWithoutReadingTheTable) {
  Workbook wb({{"A1", "3"}, {"B1", "30"}, {"A2", "1"}, {"B2", "10"}, {"A3", "2"}, {"B3", "20"}});
  LookupIndexCache cache;
  EXPECT_EQ(show(indexed(wb, cache, "=VLOOKUP(2,A1:B3,2,FALSE)")), "20");
  EXPECT_EQ(show(indexed(wb, cache, "=VLOOKUP(3,A1:B3,2,FALSE)")), "30");
  EXPECT_EQ(cache.builds(), 1u);  // one build serves every lookup of the column
  // Unsorted numbers: sorted mode is not the index's to answer; the scan's bisection decides.
  EXPECT_EQ(show(indexed(wb, cache, "=VLOOKUP(2.5,A1:B3,2)")), show(wb.what_if("=VLOOKUP(2.5,A1:B3,2)", {})));
  // A changed row is followed in place, without a second build.
  wb.mirror().set_value(*wb.cell_at("A3"), CellValue::number(7));
  EXPECT_EQ(show(indexed(wb, cache, "=VLOOKUP(7,A1:B3,2,FALSE)")), "20");
  EXPECT_EQ(cache.builds(), 1u);
}

TEST(Vlookup, OverridesAreSeenByTheScan) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"B1", "'one"}, {"B2", "'two"}, {"C1", "=VLOOKUP(2,A1:B2,2,FALSE)"}});
  wb.recalc();
  EXPECT_EQ(show(wb.what_if("=C1", {{"A2", "9"}})), "#N/A");
  EXPECT_EQ(show(wb.what_if("=VLOOKUP(9,A1:B2,2,FALSE)", {{"A1", "9"}})), "\"one\"");
}

TEST(Hlookup, RowsFlagsAndShapes) {
  Workbook wb({{"A1", "'a"}, {"B1", "'b"}, {"C1", "TRUE"}, {"A2", "1"}, {"B2", "2"}, {"C2", "3"},
               {"A3", "10"}, {"B3", "20"}, {"E1", "1"},    {"F1", "3"}, {"G1", "5"}, {"E2", "'x"},
               {"F2", "'y"}, {"G2", "'z"}});
  expect_everywhere(wb, {
                            {"=HLOOKUP(\"B\",A1:C3,2,FALSE)", "2"},
                            {"=HLOOKUP(\"b\",A1:C3,3,FALSE)", "20"},
                            {"=HLOOKUP(\"b\",A1:C3,4,FALSE)", "#REF!"},  // past the range, unread
                            {"=HLOOKUP(TRUE,A1:C3,2,FALSE)", "3"},
                            {"=HLOOKUP(TRUE,A1:C3,3,FALSE)", "<null>"},
                            {"=HLOOKUP(\"b*\",A1:C3,2,FALSE)", "#N/A"},  // no wildcards here
                            {"=HLOOKUP(\"x\",A1:C3,0)", "#VALUE!"},
                            {"=HLOOKUP(\"x\",A1:C3,0.5)", "#VALUE!"},
                            {"=HLOOKUP(4,E1:G2,2)", "\"y\""},
                            {"=HLOOKUP(4,E1:G2,1.9)", "3"},
                            {"=HLOOKUP(0,E1:G2,2)", "#N/A"},
                            {"=HLOOKUP(4,E1:G2,2,H9)", "\"y\""},
                            {"=HLOOKUP(H9,E1:G2,2)", "#N/A"},
                            {"=HLOOKUP(1,{1,2},2,FALSE)", "#REF!"},
                            {"=HLOOKUP({\"a\";\"b\"},A1:C3,2,FALSE)", "{1;2}"},
                            {"=HLOOKUP({1,2;3,4},A1:C3,2,FALSE)", "#VALUE!"},
                            {"=HLOOKUP(1,A1:C3)", "#VALUE!"},
                        });
}

TEST(Match, TypesShapesAndWildcards) {
  Workbook wb({{"A1", "'a"},   {"A2", "'B"},   {"A3", "'apple"}, {"A4", "1"},  {"A5", "'a*"},
               {"B1", "1"},    {"B2", "3"},    {"B3", "3"},      {"B4", "5"},  {"C1", "9"},
               {"C2", "7"},    {"C3", "7"},    {"C4", "7"},      {"C5", "2"},  {"D1", ""}});
  expect_everywhere(wb, {
                            {"=MATCH(\"b\",A1:A5,0)", "2"},
                            {"=MATCH(\"ap*\",A1:A5,0)", "3"},
                            {"=MATCH(\"a~*\",A1:A5,0)", "#N/A"},  // no wildcard left: compared as written
                            {"=MATCH(\"?\",A1:A5,0)", "1"},
                            {"=MATCH(1,A1:A5,0)", "4"},
                            {"=MATCH(3,B1:B4)", "3"},  // the last 3
                            {"=MATCH(3,B1:B4,D1)", "3"},
                            {"=MATCH(4,B1:B4,1)", "3"},
                            {"=MATCH(0,B1:B4,1)", "#N/A"},
                            {"=MATCH(7,C1:C5,-1)", "2"},  // the first 7
                            {"=MATCH(3,C1:C5,-1)", "2"},  // the run of 7s starts at 2
                            {"=MATCH(3,B1:B4,0.9)", "2"},
                            {"=MATCH(3,B1:B4,2)", "#VALUE!"},
                            {"=MATCH(3,B1:B4,\"x\")", "#VALUE!"},
                            {"=MATCH(#N/A,B1:B4,#DIV/0!)", "#DIV/0!"},
                            {"=MATCH(#N/A,B1:B4,0)", "#N/A"},
                            {"=MATCH(3,{1,2,3;4,5,6},0)", "#N/A"},
                            {"=MATCH(3,{1,2,3},0)", "3"},
                            {"=MATCH(4,{1,2,3;4,5,6},0)", "2"},
                            {"=MATCH({\"b\",\"zz\"},A1:A5,0)", "{2,#N/A}"},
                            {"=MATCH(5,5,0)", "1"},
                            {"=MATCH(3,B2:B4,0)", "1"},  // positions count from the range's top
                            {"=MATCH(1)", "#VALUE!"},
                            {"=MATCH(1,B1:B4,0,1)", "#VALUE!"},
                            // An empty value: sorted modes have no place for it, exact finds an empty cell.
                            {"=MATCH(E1,B1:B5,1)", "#N/A"},
                            {"=MATCH(E1,B1:B5)", "#N/A"},
                            {"=MATCH(E1,C1:C6,-1)", "#N/A"},
                            {"=MATCH(E1,B1:B5,0)", "5"},
                        });
}

TEST(LookupIndexTest, KeysRowsAndSortedSearches) {
  std::vector<CellValue> col{CellValue::number(5),        CellValue::text("Apple"), CellValue::boolean(true),
                             CellValue::error(values::CellErrorKind::Na), CellValue(),
                             CellValue::number(3),        CellValue::number(3),     CellValue::number(-0.0),
                             CellValue::text("APPLE")};
  const auto ix_ptr = LookupIndex::build(col);
  const LookupIndex& ix = *ix_ptr;
  EXPECT_EQ(ix.exact(CellValue::number(5), 0, 100), LookupProbe::found(0));
  EXPECT_EQ(ix.exact(CellValue::text("aPPLE"), 0, 100), LookupProbe::found(1));
  EXPECT_EQ(ix.exact(CellValue::text("apple"), 2, 100), LookupProbe::found(8));
  EXPECT_EQ(ix.exact(CellValue::number(3), 0, 100), LookupProbe::found(5));
  EXPECT_EQ(ix.exact(CellValue::number(0), 0, 100), LookupProbe::found(7));  // -0 and +0 are one key
  EXPECT_EQ(ix.exact(CellValue::number(5), 1, 100), LookupProbe::not_found());
  EXPECT_EQ(ix.exact(CellValue::boolean(true), 0, 100), LookupProbe::unavailable());
  EXPECT_EQ(ix.exact(CellValue(), 0, 100), LookupProbe::unavailable());
  EXPECT_FALSE(ix.numbers_sorted());  // 5 before 3
  EXPECT_EQ(ix.at_most(CellValue::number(4), 0, 100), LookupProbe::unavailable());
  // Sorted numbers with duplicates: the last row not above the key.
  const auto sorted_ptr = LookupIndex::build(std::vector<CellValue>{CellValue::number(1), CellValue::text("h"),
                                                                 CellValue::number(3), CellValue::number(3),
                                                                 CellValue::number(5)});
  const LookupIndex& sorted = *sorted_ptr;
  EXPECT_EQ(sorted.at_most(CellValue::number(3), 0, 100), LookupProbe::found(3));
  EXPECT_EQ(sorted.at_most(CellValue::number(0.5), 0, 100), LookupProbe::not_found());
  EXPECT_EQ(sorted.at_most(CellValue::number(9), 0, 2), LookupProbe::found(2));
  EXPECT_EQ(sorted.at_most(CellValue::text("z"), 0, 100), LookupProbe::found(1));
}

// A long column (its keys sorted in passes over their bits) with duplicates,
// negative numbers, fractions, -0, huge and tiny magnitudes: the first row
// from lo equal after rounding, as a scan finds it.
TEST(LookupIndexTest, ExactAnswersOverALongColumnEqualAScan) {
  std::mt19937 rng(75);
  const double pool[] = {0.0, -0.0, 1.0, -1.0, 0.1 + 0.2, 0.3, -2.5, 1e300, -1e-300, 4096.0, 65536.0, 1e15 + 2};
  std::vector<CellValue> col;
  for (int r = 0; r < 5000; ++r) {
    const double x = rng() % 3 ? pool[rng() % std::size(pool)] : static_cast<double>(rng() % 997) - 498.25;
    col.push_back(r % 50 == 0 ? CellValue::text("t") : CellValue::number(x));
  }
  const auto index = LookupIndex::build(col);
  auto scan = [&](double key, std::uint32_t lo) {
    for (std::uint32_t r = lo; r < col.size(); ++r)
      if (col[r].is_number() &&
          values::round_to_15_significant(col[r].as_number()) == values::round_to_15_significant(key))
        return LookupProbe::found(r);
    return LookupProbe::not_found();
  };
  for (int q = 0; q < 400; ++q) {
    const double key = q % 2 ? pool[rng() % std::size(pool)] : static_cast<double>(rng() % 1200) - 600.25;
    const auto lo = static_cast<std::uint32_t>(rng() % col.size());
    EXPECT_EQ(index->exact(CellValue::number(key), lo, 1'000'000), scan(key, lo)) << key << " from " << lo;
  }
}

TEST(LookupIndexTest, WildcardSearchOverAMirroredColumn) {
  Workbook wb({{"A1", "'abcd"}, {"A2", "'abc"}, {"A3", "'ac"}, {"A4", "'axyzc"}, {"A5", "'*"}, {"A6", "'a~"},
               {"A7", "'~x"},   {"A8", "10"},   {"A9", "TRUE"}});
  LookupIndexCache cache;
  auto find = [&](std::string_view pattern, std::uint32_t lo = 0) {
    return mirror::lookup_index_find_wildcard(wb.mirror(), &cache, wb.sheet(), 0, pattern, lo, 100);
  };
  EXPECT_EQ(find("a*c"), LookupProbe::found(1));
  EXPECT_EQ(find("a*c", 2), LookupProbe::found(2));
  EXPECT_EQ(find("a?c"), LookupProbe::found(1));
  EXPECT_EQ(find("A?C", 2), LookupProbe::not_found());  // ac and axyzc are not a?c
  EXPECT_EQ(find("~*"), LookupProbe::found(4));
  EXPECT_EQ(find("a~"), LookupProbe::found(5));
  EXPECT_EQ(find("~x"), LookupProbe::found(6));
  EXPECT_EQ(find("1?"), LookupProbe::found(7));
  EXPECT_EQ(find("t*e"), LookupProbe::found(8));
  EXPECT_EQ(find("*"), LookupProbe::unavailable());  // empty cells match it: the scan decides
  EXPECT_EQ(mirror::lookup_index_find_wildcard(wb.mirror(), nullptr, wb.sheet(), 0, "a*", 0, 100),
            LookupProbe::unavailable());
  EXPECT_EQ(mirror::lookup_index_find_wildcard(wb.mirror(), &cache, wb.sheet(), 5, "a*", 0, 100),
            LookupProbe::unavailable());
}

// Indexed exact and wildcard lookups equal the scan on random columns with duplicates,
// -0, rounding neighbours, case variants and accented texts.
TEST(LookupIndexTest, IndexedExactLookupsEqualTheScan) {
  const std::vector<std::string> texts{"'abc", "'ABC", "'Äpfel", "'äpfel", "'ÄPFEL", "'straße", "'STRASSE",
                                       "'a*",  "'",    "'x y",   "TRUE",   "#N/A",   ""};
  const std::vector<std::string> numbers{"0", "-0", "1", "1.0000000000000002", "0.3", "2.5", "-7", "1e300", "3"};
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<std::string, std::string>> cells;
    const int n = 5 + static_cast<int>(rng() % 60);
    for (int r = 1; r <= n; ++r) {
      const std::string& t = rng() % 2 ? texts[rng() % texts.size()] : numbers[rng() % numbers.size()];
      cells.emplace_back("A" + std::to_string(r), t);
      cells.emplace_back("B" + std::to_string(r), std::to_string(r));
    }
    Workbook wb(std::vector<SheetCells>{{"Sheet1", cells}});
    LookupIndexCache cache;
    const char* keys[] = {"\"abc\"", "\"äpfel\"", "\"ÄPFEL\"", "\"strasse\"", "0", "-0", "1", "0.1+0.2", "3",
                          "\"\"",    "\"a*\"",    "\"a~*\"",   "\"?\"",       "\"*c\"", "TRUE", "1e300", "9"};
    for (const char* key : keys) {
      const int lo = 1 + static_cast<int>(rng() % n);
      const int hi = lo + static_cast<int>(rng() % (n - lo + 1));
      for (const std::string& f : lookups_over(key, lo, hi)) {
        EXPECT_EQ(show(indexed(wb, cache, f)), show(wb.what_if(f, {}))) << f;
      }
    }
  }
}

// An index kept in the mirror follows point writes: after every write its
// exact answers equal those of an index built afresh from the column, and it
// remembers each row's value at the last settle until the next one.
TEST(LookupIndexTest, APatchedIndexAnswersAsAFreshBuild) {
  const char* pool[] = {"1", "2", "2.0000000000000001", "-0", "'a", "'A", "'b", "TRUE", "#N/A"};
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  auto pick = [&](std::size_t n) { return rng() % n; };
  std::vector<std::pair<std::string, std::string>> cells;
  constexpr int kRows = 40;
  for (int r = 1; r <= kRows; ++r) cells.emplace_back("A" + std::to_string(r), pool[pick(std::size(pool))]);
  Workbook wb(std::vector<SheetCells>{{"Sheet1", cells}});
  mirror::CellMirror& m = wb.mirror();
  const mirror::SheetCol column{wb.sheet(), 0};
  LookupIndexCache cache;
  ASSERT_TRUE(cache.get_or_build(m, wb.sheet(), 0));
  m.lookup_store().settle();
  std::vector<CellValue> at_settle;
  for (int r = 0; r < kRows; ++r) at_settle.push_back(*m.value_at(wb.sheet(), r, 0));
  const CellValue keys[] = {CellValue::number(1), CellValue::number(2), CellValue::number(0), CellValue::text("a"),
                            CellValue::text("B"), CellValue::number(7)};
  for (int step = 0; step < 200; ++step) {
    const auto row = static_cast<std::uint32_t>(pick(kRows + 3));  // past the column's end too
    const CellValue v = Workbook::literal(pool[pick(std::size(pool))]);
    if (auto cell = wb.cell_at("A" + std::to_string(row + 1))) m.set_value(*cell, v);
    else continue;
    const std::uint64_t version = m.column_version(wb.sheet(), 0);
    auto kept = m.lookup_store().find(column, version);
    ASSERT_TRUE(kept) << "step " << step;
    const auto fresh = LookupIndex::build(m.column_slice(wb.sheet(), 0)->stored());
    for (const CellValue& key : keys) {
      const auto lo = static_cast<std::uint32_t>(pick(kRows));
      const auto hi = lo + static_cast<std::uint32_t>(pick(kRows));
      EXPECT_EQ(kept->exact(key, lo, hi), fresh->exact(key, lo, hi)) << "step " << step << " from " << lo;
    }
    for (std::uint32_t r = 0; r < kRows; ++r)
      EXPECT_EQ(show(*m.lookup_store().value_at_settle(column, version, r)), show(at_settle[r])) << r;
  }
  // A patched index leaves sorted searches to a new build, which the cache makes.
  EXPECT_EQ(cache.builds(), 1u);
  EXPECT_EQ(mirror::lookup_index_find(m, &cache, wb.sheet(), 0, CellValue::number(1), 1, 0, kRows).kind ==
                LookupProbe::Kind::Unavailable,
            LookupIndex::build(m.column_slice(wb.sheet(), 0)->stored())->at_most(CellValue::number(1), 0, kRows).kind ==
                LookupProbe::Kind::Unavailable);
  EXPECT_EQ(cache.builds(), 2u);
  // A write over more than the one slot drops the index and what it remembered.
  m.clear_rect(wb.sheet(), 0, 0, 2, 1);
  EXPECT_FALSE(m.lookup_store().find(column, m.column_version(wb.sheet(), 0)));
  EXPECT_FALSE(m.lookup_store().value_at_settle(column, m.column_version(wb.sheet(), 0), 5));
}

// Sorted-mode lookups over columns whose numbers and texts each ascend (with
// duplicates, rounding neighbours, case variants, empty cells and booleans
// between them), where the index answers, equal the scan's bisection.
TEST(LookupIndexTest, IndexedSortedLookupsEqualTheScan) {
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Ascending under the full lower-case mapping: ä and é sort after every ASCII letter.
  const std::vector<std::string> words{"'Apple", "'apple", "'b",      "'banana", "'BANANA", "'cherry",
                                       "'Cherry", "'d",    "'Äpfel", "'äpfel",  "'ÉTÉ",    "'été"};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<std::string, std::string>> cells;
    const int n = 5 + static_cast<int>(rng() % 60);
    double number = -3;
    std::size_t word = 0;
    for (int r = 1; r <= n; ++r) {
      std::string text;
      switch (rng() % 5) {
        case 0:
        case 1: {
          const int step = static_cast<int>(rng() % 4);
          number += step == 3 ? 1e-16 : step * 0.5;
          text = fmt::format("{}", number);
          break;
        }
        case 2:
          if (word < words.size() - 1 && rng() % 2) ++word;
          text = words[word];
          break;
        case 3: text = "TRUE"; break;
        default: break;  // an empty cell
      }
      if (!text.empty()) cells.emplace_back("A" + std::to_string(r), text);
      cells.emplace_back("B" + std::to_string(r), std::to_string(r));
    }
    Workbook wb(std::vector<SheetCells>{{"Sheet1", cells}});
    LookupIndexCache cache;
    const char* keys[] = {"-5", "-3", "-2.5", "0", "1", "1.0000000000000002", "7", "100", "\"apple\"", "\"APPLE\"",
                          "\"bz\"", "\"c\"", "\"zzz\"", "\"a\"", "\"ÄPFEL\"", "\"äz\"", "\"Été\"", "\"éz\""};
    for (const char* key : keys) {
      const int lo = 1 + static_cast<int>(rng() % n);
      const int hi = lo + static_cast<int>(rng() % (n - lo + 1));
      const std::string a = "A" + std::to_string(lo) + ":A" + std::to_string(hi);
      const std::string t = "A" + std::to_string(lo) + ":B" + std::to_string(hi);
      for (const std::string& f : {"=VLOOKUP(" + std::string(key) + "," + t + ",2)",
                                   "=MATCH(" + std::string(key) + "," + a + ")"})
        EXPECT_EQ(show(indexed(wb, cache, f)), show(wb.what_if(f, {}))) << f;
    }
  }
}

}  // namespace
