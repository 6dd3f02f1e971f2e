// Expressions evaluated as references (the range operator's operands, INDEX
// and OFFSET in reference form) with their exact failure texts, and the
// special forms SINGLE, ANCHORARRAY and ISOMITTED. Expected rectangles and
// values are worked out by hand from the formulas.
#include <gtest/gtest.h>

#include "base/col_letters.h"
#include "common/eval_tables.h"
#include "eval/reference.h"

namespace {

using eval_test::Case;
using eval_test::show;
using eval_test::Workbook;

// "A1:B2" for a rectangle (one cell alone as "C1"), the failure's text otherwise.
std::string reference_of(Workbook& wb, std::string_view text) {
  auto tree = wb.parse(text, wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  eval::Budget budget;
  eval::Evaluator ev(context, budget);
  auto r = eval::evaluate_reference(ev, *tree);
  if (!r) return r.error().message;
  auto at = [](std::uint32_t row, std::uint32_t col) {
    std::string s;
    base::col_to_letter(s, col);
    return s + std::to_string(std::uint64_t{row} + 1);
  };
  std::string out = r->sheet == wb.sheet() ? "" : "other!";
  out += at(r->start_row, r->start_col);
  if (r->end_row != r->start_row || r->end_col != r->start_col) out += ":" + at(r->end_row, r->end_col);
  return out;
}

TEST(ReferenceForms, RectanglesAndMessages) {
  Workbook wb(std::vector<eval_test::SheetCells>{{"Sheet1", {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}}},
                                                 {"Sheet2", {{"A1", "7"}}}});
  const Case cases[] = {
      {"=B5:A1", "A1:B5"},
      {"=(A1)", "A1"},
      {"=Sheet2!A1:B2", "other!A1:B2"},
      {"=INDEX(A1:E1,3)", "C1"},
      {"=INDEX(A1:E1,0)", "A1:E1"},
      {"=INDEX(A1:A5,3)", "A3"},
      {"=INDEX(A1:C3,2)", "A2:C2"},
      {"=INDEX(A1:C3,0,2)", "B1:B3"},
      {"=INDEX(A1:C3,2,0)", "A2:C2"},
      {"=INDEX(A1:C3,2,)", "A2:C2"},
      {"=INDEX(INDEX(A1:C3,2),1,3)", "C2"},
      {"=index(A1:E1,2)", "B1"},
      {"=INDEX(A1:C3,\" 2 \")", "A2:C2"},
      {"=INDEX(A1:C3,TRUE)", "A1:C1"},
      {"=INDEX(A1:C3,Z99)", "A1:C3"},
      {"=INDEX(A1:C3,1.9)", "A1:C1"},
      {"=INDEX(A:A,1048576)", "A1048576"},
      {"=INDEX(A1:C3,4)", "INDEX: row out of bounds"},
      {"=INDEX(C5:C9,-1)", "INDEX: row out of bounds"},
      {"=INDEX(C5:C9,1E10)", "INDEX: row out of bounds"},
      {"=INDEX(A1:C3,2,4)", "INDEX: position out of bounds"},
      {"=INDEX(A1:E1,3,1)", "INDEX: position out of bounds"},
      {"=INDEX(A1:E1,6)", "INDEX: column out of bounds"},
      {"=INDEX(A1:C3,0,4)", "INDEX: column out of bounds"},
      {"=INDEX(A1:C3)", "INDEX: expected 2-3 arguments"},
      {"=INDEX(A1:C3,1/0)", "INDEX: error in row_num"},
      {"=INDEX(A1:C3,LAMBDA(x,x))", "INDEX: error in row_num"},
      {"=INDEX(A1:C3,\"x\")", "INDEX: row_num not numeric"},
      {"=INDEX(A1:C3,{1,2})", "INDEX: row_num not numeric"},
      {"=INDEX(A1:C3,1,NA())", "INDEX: error in col_num"},
      {"=INDEX(A1:C3,1,\"\")", "INDEX: col_num not numeric"},
      {"=OFFSET(C3,-1,-1,-2,-2)", "A1:B2"},
      {"=OFFSET(A1:B2,1,1)", "B2:C3"},
      {"=OFFSET(A1,1,1,2)", "B2:B3"},
      {"=OFFSET(Sheet2!A1,1,0)", "other!A2"},
      {"=Offset(A1,0,0,,2)", "A1:B1"},
      {"=OFFSET(A1,1048575,16383)", "XFD1048576"},
      {"=OFFSET(A1,-1,0)", "OFFSET: out of bounds"},
      {"=OFFSET(A1,1048576,0)", "OFFSET: out of bounds"},
      {"=OFFSET(A1,0,16384)", "OFFSET: out of bounds"},
      {"=OFFSET(A1,0,0,1048577)", "OFFSET: out of bounds"},
      {"=OFFSET(A1,1E300,0)", "OFFSET: out of bounds"},
      {"=OFFSET(A1,0,0,0.4)", "OFFSET: height is zero"},
      {"=OFFSET(A1,0,0,1,0)", "OFFSET: width is zero"},
      {"=OFFSET((A1),1,1)", "OFFSET: first argument must be a reference"},
      {"=OFFSET(INDEX(A1:B2,1),1,1)", "OFFSET: first argument must be a reference"},
      {"=OFFSET(A1,1)", "OFFSET: expected 3-5 arguments"},
      {"=OFFSET(A1,\"x\",0)", "OFFSET: rows not numeric"},
      {"=OFFSET(A1,0,1/0)", "OFFSET: error in cols"},
      {"=OFFSET(A1,0,0,\"h\")", "OFFSET: height not numeric"},
      {"=OFFSET(A1,0,0,1,NA())", "OFFSET: error in width"},
      {"=SUM(A1)", "RangeOp: function 'SUM' cannot produce a reference"},
      {"=1+2", "RangeOp: expression cannot produce a reference"},
      {"='No pe'!A1", "RangeOp: unknown sheet 'No pe'"},
  };
  for (const Case& c : cases) EXPECT_EQ(reference_of(wb, c.formula), c.expected) << c.formula;
  // The range operator reads the rectangle, or is #VALUE! where none results.
  EXPECT_EQ(show(wb.value_of("=SUM(A1:INDEX(A1:A5,3))")), "6");
  EXPECT_EQ(show(wb.value_of("=SUM(OFFSET(A1,1,0):A3)")), "5");
  EXPECT_EQ(show(wb.value_of("=SUM(A1:OFFSET(A1,-1,0))")), "#VALUE!");
}

TEST(SpecialForms, Single) {
  Workbook wb({{"A1", "1"},   {"A2", "2"},    {"A3", "3"},    {"A4", "4"},    {"A5", "5"},   {"A6", "6"},
               {"A7", "7"},   {"A8", "8"},    {"A9", "9"},    {"A10", "10"},  {"B1", "12"},  {"C1", "13"},
               {"D1", "14"},  {"E1", "15"},   {"C2", "x"},    {"C5", "x"},    {"G1", "Item"}, {"H1", "Qty"},
               {"G2", "a"},   {"H2", "2"},    {"G3", "b"},    {"H3", "5"},    {"G4", "c"},   {"H4", "7"},
               {"I3", "x"},   {"I9", "x"},    {"G10", "x"}});
  wb.mirror().table_defs().push_back(mirror::TableDef{"Sales", wb.sheet(), 0, 6, 3, 7, {"Item", "Qty"}, true, false});
  const Case at_c5[] = {
      {"=SINGLE(A1:A10)", "5"},  {"=SINGLE(A6:A10)", "#VALUE!"}, {"=SINGLE(A:A)", "5"},
      {"=SINGLE(A:C)", "5"},     {"=SINGLE(A1:E1)", "13"},       {"=SINGLE(A3:B3)", "#VALUE!"},
      {"=SINGLE(1:3)", "13"},    {"=SINGLE(A1:B2)", "#VALUE!"},  {"=SINGLE(A4:A4)", "4"},
      {"=SINGLE(A1)", "1"},      {"=SINGLE(Z99)", "<null>"},     {"=SINGLE({10;20;30})", "#VALUE!"},
      {"=SINGLE({7})", "7"},     {"=SINGLE(7)", "7"},            {"=SINGLE({1,2,3,4})", "3"},
      {"=SINGLE({1,2;3,4})", "#VALUE!"}, {"=SINGLE(LAMBDA(x,x))", "#CALC!"},
      {"=SINGLE(Sheet1!A1:A10)", "5"},
  };
  for (const Case& c : at_c5) EXPECT_EQ(show(wb.value_of(c.formula, "C5")), c.expected) << c.formula;
  EXPECT_EQ(show(wb.value_of("=SINGLE({10;20;30})", "C2")), "20");
  // Without an evaluating cell nothing intersects.
  EXPECT_EQ(show(wb.value_of("=SINGLE(A1)")), "#VALUE!");
  // Table columns count their rows from the first data row.
  EXPECT_EQ(show(wb.value_of("=SINGLE(Sales[Qty])", "I3")), "5");
  EXPECT_EQ(show(wb.value_of("=SINGLE(Sales[Qty])", "I9")), "#VALUE!");
  EXPECT_EQ(show(wb.value_of("=SINGLE(Sales[[#Headers],[Item]:[Qty]])", "G10")), "\"Item\"");
  EXPECT_EQ(show(wb.value_of("=SINGLE(Sales[[#Headers],[Item]:[Qty]])", "I3")), "#VALUE!");
  EXPECT_EQ(show(wb.value_of("=SINGLE(Sales[[Item]:[Qty]])", "I3")), "#VALUE!");
  EXPECT_EQ(show(wb.value_of("=SINGLE(Nope[Qty])", "I3")), "#VALUE!");
}

TEST(SpecialForms, AnchorArrayAndIsOmitted) {
  Workbook wb({{"A1", "1"}, {"J1", "=SEQUENCE(3,2,A1)"}});
  wb.recalc();
  const Case cases[] = {
      {"=ANCHORARRAY(J1)", "{1,2;3,4;5,6}"},
      {"=ANCHORARRAY(Sheet1!J1)", "{1,2;3,4;5,6}"},
      {"=ANCHORARRAY(A1)", "#VALUE!"},
      {"=ANCHORARRAY(Z50)", "#VALUE!"},
      {"=ANCHORARRAY(A1:A2)", "#VALUE!"},
      {"=ISOMITTED(Z50)", "FALSE"},
      {"=ISOMITTED(1/0)", "FALSE"},
      {"=ISOMITTED(LAMBDA(x,x))", "FALSE"},
      {"=(LAMBDA(x,y,ISOMITTED(y)))(1,)", "FALSE"},
      {"=SUM(ANCHORARRAY(J1))", "21"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(wb.value_of(c.formula)), c.expected) << c.formula;
  // Under what-if values the anchor's formula is evaluated again.
  EXPECT_EQ(show(wb.what_if("=ANCHORARRAY(J1)", {{"A1", "5"}})), "{5,6;7,8;9,10}");
  EXPECT_FALSE(wb.eval("=ISOMITTED(LET(f,LAMBDA(n,(f)(n+1)),(f)(1)))").has_value());

  // An omitted argument is TRUE without being evaluated.
  namespace n = formula::node;
  formula::NodeList args;
  args.push_back(formula::make_node(n::Omitted{}));
  auto call = formula::make_node(n::Function{formula::FunctionName::from_table("ISOMITTED"), std::move(args)});
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  auto r = eval::evaluate_sync(*call, context);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(show(*r), "TRUE");
}

}  // namespace
