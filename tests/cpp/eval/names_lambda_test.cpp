// Defined names, LET, LAMBDA, call expressions, the higher-order functions,
// the invariant memo of lambda bodies and the sub-expression cache.
// Expected values are worked out by hand from the formulas.
#include <gtest/gtest.h>

#include "common/eval_tables.h"
#include "eval/higher_order.h"
#include "eval/lambda.h"
#include "eval/subexpr_cache.h"
#include "mirror/name_index.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::show;
using eval_test::Workbook;

void define(Workbook& wb, std::string name, std::string text, std::optional<base::SheetId> sheet = std::nullopt) {
  model::NamedRangeDef def;
  def.name = name;
  def.scope = sheet ? model::NamedRangeScope(*sheet) : model::NamedRangeScope(model::WorkbookScope{});
  def.raw_expression = std::move(text);
  wb.mirror().names().register_name(mirror::name_scope_of(def.scope), name, std::move(def));
}

Workbook two_sheets() {
  return Workbook(std::vector<eval_test::SheetCells>{
      {"Sheet1", {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}}},
      {"Sheet2", {{"A1", "7"}}},
  });
}

TEST(Names, ScopesTargetsAndFailures) {
  Workbook wb = two_sheets();
  define(wb, "Rate", "=2");
  define(wb, "Rate", "=3", wb.sheet(0));
  define(wb, "Oops", "=#N/A");
  define(wb, "Col", "=Sheet1!$A$1:$A$2");
  define(wb, "Twice", "=A1*2");
  define(wb, "MyName", "=MyName");
  define(wb, "Bad", "=1+");
  define(wb, "Sq", "=LAMBDA(x,x*x)");
  define(wb, "Fact", "=LAMBDA(n,IF(n<=1,1,n*(Fact)(n-1)))");
  expect_table(wb, {
                       {"=Rate", "3"},  // the sheet's definition wins
                       {"=rate*10", "30"},
                       {"=Oops", "#N/A"},
                       {"=Col", "{1;2}"},
                       {"=Twice", "2"},  // references without a sheet: the evaluating cell's sheet
                       {"=MyName", "#REF!"},
                       {"=MyName+1", "#REF!"},
                       {"=Bad", "#NAME?"},
                       {"=Sheet1!Bad", "#NAME?"},
                       {"=Nope", "#NAME?"},
                       {"=Sheet2!Nope", "#NAME?"},
                       {"=Sheet1!Rate", "3"},
                       {"=Sheet2!Rate", "2"},
                       {"=LET(MyName,5,MyName*2)", "10"},
                       {"=LET(x,1,Sheet2!x)", "1"},
                       {"=Sq", "#CALC!"},
                       {"=(Sq)(3)", "9"},
                       {"=Sq(3)", "#NAME?"},  // a name with arguments is a function call
                       {"=(Fact)(5)", "120"},  // recursion through a name
                   },
               "Sheet1!A1");
  expect_table(wb, {{"=Rate", "2"}, {"=Twice", "14"}}, "Sheet2!A1");
  // Definitions held by cell identity: one cell, or a range between two.
  model::NamedRangeDef cell;
  cell.name = "Third";
  cell.scope = model::WorkbookScope{};
  cell.refers_to.refs.push_back(formula::IdentityCellRef{*wb.cell_at("A3")});
  wb.mirror().names().register_name(mirror::NameScope::workbook(), "Third", cell);
  model::NamedRangeDef range = cell;
  range.name = "Span";
  range.refers_to.refs = {formula::IdentityRangeRef{*wb.cell_at("A2"), *wb.cell_at("A3")}};
  wb.mirror().names().register_name(mirror::NameScope::workbook(), "Span", range);
  expect_table(wb, {{"=Third", "3"}, {"=SUM(Span)", "5"}, {"=Span", "{2;3}"}}, "Sheet2!A1");
  EXPECT_EQ(wb.value_of("=MyName", "Sheet1!A1").error_message(), "Circular reference in name 'MyName'");
  EXPECT_FALSE(wb.value_of("=MyName+1", "Sheet1!A1").has_error_message());
  EXPECT_EQ(wb.value_of("=Bad").error_message(), "Undefined name 'Bad'");
  EXPECT_FALSE(wb.value_of("=Sheet1!Bad").has_error_message());
  EXPECT_EQ(wb.value_of("=nope").error_message(), "Undefined name 'nope'");
}

TEST(Lambda, LetLambdaAndCalls) {
  Workbook wb({{"A1", "4"}});
  expect_table(wb, {
                       {"=LAMBDA()", "#VALUE!"},
                       {"=LAMBDA(1,2)", "#VALUE!"},
                       {"=(LAMBDA(5))()", "5"},
                       {"=LAMBDA(x,x)", "#CALC!"},
                       {"=LET(x,1)", "#VALUE!"},
                       {"=LET(x,1,y,2)", "#VALUE!"},
                       {"=LET(1,1,2)", "#VALUE!"},
                       {"=LET(x,1,x,2,x)", "2"},
                       {"=LET(x,1,y,x+1,y)", "2"},
                       {"=LET(x1,5,X1*2)", "10"},  // a cell-shaped name binds as X1
                       {"=LET(A1,5,A1)", "5"},
                       {"=(LAMBDA(x,x+1))(1,2)", "#VALUE!"},
                       {"=(LAMBDA(x,1))(1/0)", "#DIV/0!"},  // the argument ends the call
                       {"=LET(f,5,(f)(1))", "#VALUE!"},
                       {"=LET(f,NA(),(f)(1))", "#N/A"},
                       {"=LET(a,1,f,LAMBDA(x,x+a),LET(a,10,(f)(0)))", "1"},  // captured binding
                       {"=LET(f,LAMBDA(x,x+a),a,10,(f)(1))", "11"},          // else the caller's
                       {"=LET(f,LAMBDA(n,IF(n<=0,0,n+(f)(n-1))),(f)(3))", "6"},
                       {"=(LAMBDA(x,LAMBDA(y,x+y)))(1)(2)", "3"},
                       {"=LET(f,LAMBDA(x,LAMBDA(y,x*y)),g,(f)(3),(g)(4))", "12"},
                       {"=MAP({1},LAMBDA(x,LAMBDA(y,y)))", "{#CALC!}"},
                   });
  // Endless recursion meets a limit and fails the evaluation.
  EXPECT_FALSE(wb.eval("=LET(f,LAMBDA(n,(f)(n+1)),(f)(1))").has_value());
}

TEST(Lambda, FrameLimitRestoresTheStack) {
  Workbook wb;
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  eval::Budget budget;
  eval::Evaluator ev(context, budget);
  for (int i = 0; i < 511; ++i) ASSERT_TRUE(ev.scopes().push(eval::BindingFrame{}));
  auto let = wb.parse("=LET(x,2,x*3)", wb.sheet());
  auto r = ev.eval(*let);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(show(r->value()), "6");
  EXPECT_EQ(ev.scopes().size(), 511u);
  ASSERT_TRUE(ev.scopes().push(eval::BindingFrame{}));
  r = ev.eval(*let);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::DepthLimit);
  EXPECT_EQ(ev.scopes().size(), 512u);
  // An application with captured frames gives its pushes back on failure.
  ev.scopes().pop();
  auto call = wb.parse("=LET(f,LAMBDA(x,x),(f)(1))", wb.sheet());
  r = ev.eval(*call);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(ev.scopes().size(), 511u);
}

TEST(HigherOrder, Tables) {
  Workbook wb({{"A1", "10"}, {"A2", "20"}, {"A3", "30"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"}});
  expect_table(wb, {
                       {"=MAP({1,2})", "#VALUE!"},
                       {"=MAP({1,2,3;4,5,6},{1,2;3,4;5,6},LAMBDA(a,b,a+b))", "#VALUE!"},
                       {"=MAP(5,LAMBDA(x,x+1))", "{6}"},
                       {"=MAP({1,2,3},5)", "{#VALUE!,#VALUE!,#VALUE!}"},
                       {"=MAP(NA(),LAMBDA(x,x))", "#N/A"},
                       {"=MAP(A1:A3,B1:B3,LAMBDA(a,b,a*b))", "{10;40;90}"},
                       {"=MAP({1,2},1/0)", "#DIV/0!"},
                       {"=REDUCE(0,{1,2,3},LAMBDA(a,b,a+b))", "6"},
                       {"=SCAN(0,{1,2,3},LAMBDA(a,b,a+b))", "{1,3,6}"},
                       {"=SCAN(0,{1;2},LAMBDA(a,b,a+b))", "{1;3}"},
                       {"=REDUCE(0,{1,0,3},LAMBDA(a,b,1/b))", "#DIV/0!"},
                       {"=REDUCE(0,A1:A3,LAMBDA(a,b,IF(b=20,1/0,a+b)))", "#DIV/0!"},
                       {"=MAKEARRAY(2,3,LAMBDA(r,c,r*10+c))", "{11,12,13;21,22,23}"},
                       {"=MAKEARRAY(0.5,3,LAMBDA(r,c,1))", "#VALUE!"},
                       {"=MAKEARRAY(2.9,1,LAMBDA(r,c,r))", "{1;2}"},
                       {"=MAKEARRAY(\"x\",1,LAMBDA(r,c,r))", "#VALUE!"},
                       {"=MAKEARRAY(NA(),1/0,LAMBDA(r,c,r))", "#N/A"},
                       {"=MAKEARRAY(2000,2000,LAMBDA(r,c,r))", "#CALC!"},
                       {"=BYROW({1,2;3,4;5,6},LAMBDA(r,SUM(r)))", "{3;7;11}"},
                       {"=BYCOL({1,2;3,4;5,6},LAMBDA(c,SUM(c)))", "{9,12}"},
                       {"=BYROW({1,2;3,4;5,6},LAMBDA(r,r))", "{{1,2};{3,4};{5,6}}"},
                       {"=BYROW({1;2},LAMBDA(r,{7}))", "{7;7}"},
                       {"=MAP(A1:A3,LAMBDA(x,LET(tax1,x*0.2,tax1+1)))", "{3;5;7}"},
                       {"=MAP(B1:B3,LAMBDA(x1,SUM(SEQUENCE(x1))))", "{1;3;6}"},
                   });
  // The failing application stops the loop: the third element is never reached.
  EXPECT_EQ(wb.value_of("=REDUCE(0,{1,0,3},LAMBDA(a,b,1/b))").has_error_message(),
            wb.value_of("=1/0").has_error_message());
}

TEST(HigherOrder, InvariantParts) {
  Workbook wb;
  auto invariant_texts = [&](std::string_view lambda) {
    auto tree = wb.parse(lambda, wb.sheet());
    const auto& fn = tree->as<formula::node::Function>();
    std::vector<std::string> params;
    for (std::size_t i = 0; i + 1 < fn.args.size(); ++i) params.push_back(*eval::binding_name(*fn.args[i]));
    auto nodes = eval::collect_invariant_nodes(*fn.args.back(), params);
    std::size_t functions = 0;
    for (const auto* n : nodes) functions += n->is<formula::node::Function>();
    return functions;
  };
  EXPECT_EQ(invariant_texts("=LAMBDA(x,x+SUM(A1:A1000))"), 1u);
  EXPECT_EQ(invariant_texts("=LAMBDA(x,x+NOW())"), 0u);
  EXPECT_EQ(invariant_texts("=LAMBDA(x,x+RAND()+RANDARRAY(1))"), 0u);
  EXPECT_EQ(invariant_texts("=LAMBDA(x,x+SUM(y))"), 0u);
  EXPECT_EQ(invariant_texts("=LAMBDA(b2,SUM(B2:B3)+ABS(B2))"), 1u);  // the range is no parameter
  // A cell-shaped name bound inside the body is no constant either.
  EXPECT_EQ(invariant_texts("=LAMBDA(x,LET(tax1,x,ABS(tax1)))"), 0u);

  // At run time the invariant part is evaluated once per call, not once per
  // element: its inner SEQUENCE reaches the sub-expression cache only once.
  EXPECT_EQ(show(wb.value_of("=MAP({1,2,3},LAMBDA(x,x+SUM(SEQUENCE(3))))")), "{7,8,9}");
  EXPECT_EQ(eval::subexpr_cache_stats().inserts, 1u);
  EXPECT_EQ(eval::subexpr_cache_stats().hits, 0u);
  // Applied by call expressions instead, the body is evaluated whole each time.
  EXPECT_EQ(show(wb.value_of("=LET(f,LAMBDA(x,x+SUM(SEQUENCE(3))),(f)(1)+(f)(2)+(f)(3))")), "24");
  EXPECT_EQ(eval::subexpr_cache_stats().hits, 2u);
}

TEST(SubexprCache, IdenticalCallsEvaluateOncePerRun) {
  Workbook wb({{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"B1", "=SUM(SORT(A1:A3))"}, {"C1", "=MAX(SORT(A1:A3))"}});
  wb.recalc();
  EXPECT_EQ(show(wb.value("B1")), "6");
  EXPECT_EQ(show(wb.value("C1")), "3");
  // The last pass is a run of its own: one evaluation, one hit.
  auto stats = eval::subexpr_cache_stats();
  EXPECT_EQ(stats.inserts, 1u);
  EXPECT_EQ(stats.hits, 1u);
}

TEST(SubexprCache, CallsThatDependOnMoreThanTheirCells) {
  Workbook wb({
      {"A1", "Key"}, {"B1", "Amt"}, {"C1", "Tot"},
      {"A2", "a"},   {"B2", "1"},   {"C2", "=SUM(FILTER(T[Amt],T[Key]=T[@Key]))"},
      {"A3", "b"},   {"B3", "2"},   {"C3", "=SUM(FILTER(T[Amt],T[Key]=T[@Key]))"},
      {"A4", "a"},   {"B4", "3"},   {"C4", "=SUM(FILTER(T[Amt],T[Key]=T[@Key]))"},
      {"D1", "=SUM(LET(x1,2,SEQUENCE(x1)))"}, {"D2", "=SUM(LET(x1,3,SEQUENCE(x1)))"},
      {"E1", "=SUM(RANDARRAY(2))"}, {"E2", "=SUM(RANDARRAY(2))"},
  });
  wb.mirror().table_defs().push_back(mirror::TableDef{"T", wb.sheet(), 0, 0, 3, 2, {"Key", "Amt", "Tot"}, true, false});
  wb.recalc();
  EXPECT_EQ(show(wb.value("C2")), "4");
  EXPECT_EQ(show(wb.value("C3")), "2");
  EXPECT_EQ(show(wb.value("C4")), "4");
  EXPECT_EQ(show(wb.value("D1")), "3");
  EXPECT_EQ(show(wb.value("D2")), "6");
  EXPECT_EQ(eval::subexpr_cache_stats().hits, 0u);

  const eval::ScopeStack none;
  auto cacheable = [&](std::string_view text) { return eval::is_cacheable_call(*wb.parse(text, wb.sheet()), none); };
  for (const char* yes : {"=SEQUENCE(3)", "=SORT(A1:A3)", "=SUM(ROW(A5))", "=FILTER(T[Amt],T[Key]=\"a\")"})
    EXPECT_TRUE(cacheable(yes)) << yes;
  for (const char* no :
       {"=SUM(NOW())", "=SUM(TODAY())", "=SUM(RAND())", "=SUM(RANDBETWEEN(1,6))", "=SUM(OFFSET(A1,1,1))",
        "=SUM(INDIRECT(\"A1\"))", "=SUM(ROW())", "=SUM(COLUMN())", "=SUM(RANDARRAY(2))", "=SUM(SINGLE(A1:A3))",
        "=SUM(T[@Amt])", "=SUM(Rate)", "=LET(x,1,SEQUENCE(x))", "=SUM(LET(b7,2,SEQUENCE(B7)))"})
    EXPECT_FALSE(cacheable(no)) << no;
}

TEST(SubexprCache, EntriesNeverCrossRunsOrSheets) {
  Workbook wb(std::vector<eval_test::SheetCells>{
      {"Sheet1", {{"A1", "1"}, {"B1", "=SUM(SORT(A1:A2))"}}},
      {"Sheet2", {{"A1", "5"}, {"B1", "=SUM(SORT(A1:A2))"}}},
  });
  wb.recalc();
  EXPECT_EQ(show(wb.value("B1")), "1");
  EXPECT_EQ(show(wb.value("Sheet2!B1")), "5");
  // A new run after an edit sees the edit.
  wb.mirror().set_value(*wb.cell_at("A1"), values::CellValue::number(9));
  EXPECT_EQ(show(wb.value_of("=SUM(SORT(A1:A2))")), "9");
  // What-if values never meet arrays computed without them, in either direction.
  wb.recalc();
  EXPECT_EQ(show(wb.what_if("=SUM(SORT(A1:A2))", {{"A1", "4"}})), "4");
  EXPECT_EQ(show(wb.value("B1")), "9");
  EXPECT_EQ(eval::subexpr_cache_stats().inserts, 0u);
}

}  // namespace
