// Text functions through the evaluator: ranges joined and broadcast, texts
// split into spilled shapes, and arguments written but left empty (they take
// the registry row's default, or the empty value). Expected values are worked
// by hand from the functions' rules unless a comment says otherwise.
#include <gtest/gtest.h>

#include <string>

#include "common/eval_tables.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::show;
using eval_test::Workbook;

TEST(TextFamily, JoiningRangesWithBlanksAndErrors) {
  // A1:C2 = a, (blank), c / 1, TRUE, ""; D1 #N/A; E1:E3 = x, y, z.
  Workbook wb({{"A1", "a"}, {"C1", "c"}, {"A2", "1"}, {"B2", "TRUE"}, {"C2", "'"}, {"D1", "#N/A"},
               {"E1", "x"}, {"E2", "y"}, {"E3", "z"}});
  expect_table(wb, {
                       {"=CONCAT(A1:C2)", "\"ac1TRUE\""},             // row by row, blanks add nothing
                       {"=CONCAT(A1:A2,\"-\",E1:E3)", "\"a1-xyz\""},
                       {"=CONCAT(A1:D1)", "#N/A"},
                       {"=TEXTJOIN(\",\",TRUE,A1:C1)", "\"a,c\""},
                       {"=TEXTJOIN(\",\",FALSE,A1:C1)", "\"a,,c\""},
                       {"=TEXTJOIN(\",\",TRUE,A2:C2)", "\"1,TRUE\""},  // the empty text is skipped too
                       {"=TEXTJOIN(\",\",FALSE,A2:C2)", "\"1,TRUE,\""},
                       {"=TEXTJOIN(\"-\",TRUE,B1,C2)", "\"\""},       // everything skipped
                       {"=TEXTJOIN(\",\",\"yes\",A1:C1)", "#VALUE!"},
                       {"=TEXTJOIN({\",\",\";\"},TRUE,A1:C1)", "#VALUE!"},
                       {"=CONCATENATE(A1,B1,A2)", "\"a1\""},
                       {"=CONCATENATE(E1:E2,\"!\")", "{\"x!\";\"y!\"}"},  // broadcast per element
                       {"=CONCATENATE(\"a\",D1)", "#N/A"},
                   });
}

TEST(TextFamily, TheTextLimitCountsTheWholeRange) {
  // 20000 + 12767 characters make exactly the limit; one more is past it.
  Workbook wb({{"B1", "=REPT(\"x\",20000)"}, {"B2", "=REPT(\"y\",12767)"}, {"B3", "z"}});
  wb.recalc();
  expect_table(wb, {
                       {"=LEN(CONCAT(B1:B2))", "32767"},
                       {"=CONCAT(B1:B3)", "#VALUE!"},
                       {"=LEN(TEXTJOIN(\"\",TRUE,B1:B2))", "32767"},
                       {"=TEXTJOIN(\"\",TRUE,B1:B3)", "#VALUE!"},
                       {"=LEN(CONCATENATE(B1,B1))", "40000"},  // only CONCAT, TEXTJOIN and REPT are limited
                   });
  EXPECT_EQ(wb.value_of("=CONCAT(B1:B3)").error_message(), "CONCAT: result exceeds 32767 character limit");
  EXPECT_EQ(wb.value_of("=TEXTJOIN(\"\",TRUE,B1:B3)").error_message(), "TEXTJOIN: result exceeds 32767 character limit");
}

TEST(TextFamily, SubstituteCannotMultiplyATextWithoutBound) {
  // Each occurrence may grow the text by a whole replacement; past two million
  // characters the result is refused instead of exhausting memory.
  Workbook wb({{"A1", "=REPT(\"a\",1000)"}, {"A2", "=REPT(\"b\",2000)"}, {"A3", "=REPT(\"b\",30000)"}});
  wb.recalc();
  expect_table(wb, {
                       {"=LEN(SUBSTITUTE(A1,\"a\",A2))", "2000000"},  // 1000 x 2000: the cap itself
                       {"=SUBSTITUTE(A1&\"a\",\"a\",A2)", "#VALUE!"},
                       {"=SUBSTITUTE(REPT(\"a\",30000),\"a\",A3)", "#VALUE!"},
                       {"=LEN(SUBSTITUTE(A3,\"b\",\"\"))", "0"},     // shrinking is never refused
                       {"=LEN(SUBSTITUTE(A1,\"a\",A2,1))", "2999"},   // one instance grows additively
                   });
  EXPECT_EQ(wb.value_of("=SUBSTITUTE(A1&\"a\",\"a\",A2)").error_message(),
            "SUBSTITUTE: result exceeds 2000000 character limit");
}

TEST(TextFamily, RangesBroadcastThroughScalarParameters) {
  Workbook wb({{"A1", "abc"}, {"A2", "de"}, {"A3", "#DIV/0!"}, {"B1", "2"}, {"B2", "1"}, {"C1", "straße"}});
  expect_table(wb, {
                       {"=LEN(A1:A2)", "{3;2}"},
                       {"=LEN(B5)", "0"},                                // empty cell
                       {"=LEFT(A1:A2,B1:B2)", "{\"ab\";\"d\"}"},
                       {"=LEFT(A1:A3)", "{\"a\";\"d\";#DIV/0!}"},
                       {"=UPPER(C1)", "\"STRASSE\""},
                       {"=UPPER(B5)", "\"\""},
                       {"=EXACT(B5,\"\")", "TRUE"},
                       {"=EXACT(B2,\"1\")", "TRUE"},
                       {"=MID(A1,B5,1)", "#VALUE!"},                     // start 0 from the empty cell
                       {"=REPT(\"ab\",{1,2})", "{\"ab\",\"abab\"}"},
                       {"=FIND(\"c\",A1:A2)", "{3;#VALUE!}"},
                       {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", "\"a-b+c\""},
                       {"=TEXTBEFORE(A1:A2,\"b\")", "{\"a\";#N/A}"},
                       {"=TEXTSPLIT(A1:A2,\"b\")", "#VALUE!"},          // an array result takes no array text
                   });
}

TEST(TextFamily, EmptyArgumentsWrittenInTheFormula) {
  Workbook wb({{"A1", "1.2345"}});
  expect_table(wb, {
                       {"=LEFT(\"abc\",)", "\"a\""},       // LEFT's empty count defaults to 1
                       {"=RIGHT(\"abc\",)", "\"c\""},
                       {"=FIXED(1.2345)", "\"1.23\""},     // left out: two decimals
                       {"=FIXED(1.2345,)", "\"1\""},       // written empty: the empty value, 0 decimals
                       {"=FIXED(1234.5678,1,TRUE)", "\"1234.6\""},
                       {"=FIXED(A1,2,)", "\"1.23\""},
                       {"=TEXTJOIN(,TRUE,\"a\",\"b\")", "\"ab\""},  // empty delimiter
                       {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\",)", "#VALUE!"},  // instance 0
                   });
}

TEST(TextFamily, SplitResultsKeepTheirShape) {
  Workbook wb({{"A1", "a,b;c"}, {"A2", "a,,b"}, {"A3", "abc"}, {"B1", ","}, {"B2", ";"},
               {"C1", "=TEXTSPLIT(A1,\",\",\";\",,,\"-\")"}});
  wb.recalc();
  expect_table(wb, {
                       {"=TEXTSPLIT(A1,B1,B2)", "{\"a\",\"b\";\"c\",#N/A}"},
                       {"=TEXTSPLIT(A2,\",\")", "{\"a\",\"\",\"b\"}"},  // the middle piece is an empty text
                       {"=TEXTSPLIT(A2,\",\",,TRUE)", "{\"a\",\"b\"}"},
                       {"=TEXTSPLIT(A3,\",\")", "\"abc\""},
                       {"=TEXTSPLIT(A1,,\";\")", "{\"a,b\";\"c\"}"},     // empty column delimiter
                       {"=TEXTSPLIT(A1,C9,\";\")", "{\"a,b\";\"c\"}"},   // an empty cell likewise
                       {"=TEXTBEFORE(A1,\",\")", "\"a\""},
                       {"=TEXTAFTER(\"a-b-c\",\"-\",-1)", "\"c\""},
                       {"=TEXTBEFORE(12.5,\".\")", "\"12\""},
                   });
  // The spilled split: the pad fills the short row.
  EXPECT_EQ(show(wb.value("C1")), "\"a\"");
  EXPECT_EQ(show(wb.value("D2")), "\"-\"");
  EXPECT_EQ(show(wb.value("C2")), "\"c\"");
}

TEST(TextFamily, ConversionsOfCellValues) {
  Workbook wb({{"A1", "TRUE"}, {"A2", "'$1,234.50"}, {"A3", "'12%"}, {"A4", "'1.234,5"}, {"A5", "1234.5"}});
  expect_table(wb, {
                       {"=TEXT(A1,\"0.00\")", "\"1.00\""},
                       {"=TEXT(B9,\"0\")", "\"0\""},
                       {"=TEXT(A5,\"@\")", "\"1234.5\""},
                       {"=VALUE(A2:A3)", "{1234.5;0.12}"},
                       {"=VALUE(B9)", "#VALUE!"},
                       {"=NUMBERVALUE(A4,\",\",\".\")", "1234.5"},
                       {"=DOLLAR(-1234.567)", "\"($1,234.57)\""},
                       {"=VALUETOTEXT({1,\"a\";TRUE,#N/A},1)", "\"{1,\"a\";TRUE,}\""},
                       {"=ARRAYTOTEXT({1,\"a\";TRUE,#N/A})", "\"1, a; TRUE, #N/A\""},
                   });
  EXPECT_EQ(wb.value_of("=VALUE(B9)").error_message(), "VALUE: argument must be text");
}

// Texts built element by element share one byte budget (64 MiB): T is a
// text of 1,998,787 characters (61 x 32,767), so 33 of them fit and 34 do
// not, and a 2,000,000-element array of them is refused before it is built.
TEST(TextFamily, ElementWiseTextResultsShareOneByteBudget) {
  Workbook wb;
  const struct {
    const char* body;  // of LET(t, the long text, body)
    const char* expected;
  } cases[] = {
      {"ROWS(UPPER(IF(SEQUENCE(33),t)))", "33"},
      {"LEN(INDEX(UPPER(IF(SEQUENCE(33),t)),33))", "1998787"},
      {"UPPER(IF(SEQUENCE(34),t))", "#CALC!"},
      {"UPPER(IF(SEQUENCE(2000000),t))", "#CALC!"},
      {"ROWS(REPT(\"x\",SEQUENCE(2048,1,32767,0)))", "2048"},  // 2,048 x 32,767 bytes fit
      {"REPT(\"x\",SEQUENCE(2000000,1,32767,0))", "#CALC!"},
      {"LEN(ARRAYTOTEXT(IF(SEQUENCE(33),t)))", "65960035"},  // 33 texts and 32 "; " between
      {"ARRAYTOTEXT(IF(SEQUENCE(2000000),t))", "#CALC!"},
      {"ROWS(SEQUENCE(33)&t)", "33"},
      {"SEQUENCE(2000000)&t", "#CALC!"},
      {"TEXTJOIN(\",\",TRUE,IF(SEQUENCE(2000000),t))", "#VALUE!"},  // past 32,767 characters
      // Lambdas applied element by element.
      {"ROWS(MAP(SEQUENCE(33),LAMBDA(x,x&t)))", "33"},
      {"MAP(SEQUENCE(2000000),LAMBDA(x,x&t))", "#CALC!"},
      {"MAKEARRAY(1000000,2,LAMBDA(r,c,r&t))", "#CALC!"},
      {"SCAN(\"\",SEQUENCE(2000000),LAMBDA(a,x,x&t))", "#CALC!"},
      {"BYROW(SEQUENCE(2000000),LAMBDA(r,r&t))", "#CALC!"},
  };
  for (const auto& c : cases) {
    const std::string formula =
        std::string("=LET(t,SUBSTITUTE(REPT(\"a\",32767),\"a\",REPT(\"b\",61)),") + c.body + ")";
    EXPECT_EQ(show(wb.value_of(formula)), c.expected) << c.body;
  }
}

}  // namespace
