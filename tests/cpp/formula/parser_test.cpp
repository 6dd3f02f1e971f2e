// Tree shapes: precedence, reference forms, calls, unions, arrays and binding.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "formula/parser.h"
#include "formula/render.h"

using namespace formula;

namespace {

NodePtr parse_ok(const std::string& text, ReferenceResolver* resolver = nullptr) {
  auto r = parse_formula(text, resolver);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? std::move(r->root) : make_node(node::Omitted{});
}

// Tree as text with every compound node bracketed, to show the grouping.
void shape(const ASTNode& n, std::string& out) {
  switch (n.kind()) {
    case NodeKind::BinaryOp: {
      const auto& b = n.as<node::BinaryOp>();
      out += '[';
      shape(*b.left, out);
      out += b.op == BinaryOperator::Intersect ? std::string("_") : std::string(operator_text(b.op));
      shape(*b.right, out);
      out += ']';
      return;
    }
    case NodeKind::UnaryOp: {
      const auto& u = n.as<node::UnaryOp>();
      out += '[';
      if (u.op != UnaryOperator::Percent) out += u.op == UnaryOperator::Plus ? "+" : "-";
      shape(*u.operand, out);
      if (u.op == UnaryOperator::Percent) out += '%';
      out += ']';
      return;
    }
    case NodeKind::RangeOp: {
      const auto& r = n.as<node::RangeOp>();
      out += "[";
      shape(*r.start, out);
      out += ':';
      shape(*r.end, out);
      out += ']';
      return;
    }
    default:
      write_text(n, out);
  }
}

std::string shape_of(const std::string& text) {
  std::string out;
  shape(*parse_ok(text), out);
  return out;
}

PositionalTarget pos(std::uint32_t row, std::uint32_t col) { return PositionalTarget{std::nullopt, row, col}; }

}  // namespace

TEST(Parser, PrecedenceAndAssociativity) {
  const std::pair<std::string, std::string> cases[] = {
      {"1+2", "[1+2]"},
      {"=1+2*3", "[1+[2*3]]"},
      {"=1-2-3", "[[1-2]-3]"},
      {"=2^3^2", "[2^[3^2]]"},
      {"=-2^2", "[-[2^2]]"},
      {"=2^-1", "[2^[-1]]"},
      {"=5%%", "[[5%]%]"},
      {"=-A1%", "[-[A1%]]"},
      {"=1&2=3&4", "[[1&2]=[3&4]]"},
      {"=1<2<>3", "[[1<2]<>3]"},
      {"=A1<=B1", "[A1<=B1]"},
      {"=A1>=B1", "[A1>=B1]"},
      {"=A1 B1", "[A1_B1]"},
      {"=1:3A1", "[1:3_A1]"},
      {"=A1:B2 B1:C3 C2", "[[A1:B2_B1:C3]_C2]"},
      {"=-A1:B2", "[-A1:B2]"},
      {"=A1:INDEX(B:B,2)", "[A1:INDEX(B:B,2)]"},
      {"=INDEX(A:A,1):INDEX(A:A,3)", "[INDEX(A:A,1):INDEX(A:A,3)]"},
      {"= 1 + 2 ", "[1+2]"},
      {"=+A1", "[+A1]"},
      {"=A1+-B1", "[A1+[-B1]]"},
      {"=\"a\"&\"b\"&\"c\"", "[[\"a\"&\"b\"]&\"c\"]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(shape_of(text), expected) << text;
}

TEST(Parser, LiteralsAndNames) {
  auto n = parse_ok("=-1");
  ASSERT_TRUE(n->is<node::UnaryOp>());
  EXPECT_EQ(n->as<node::UnaryOp>().operand->as<node::Number>().value, 1.0);

  EXPECT_TRUE(parse_ok("=TRUE")->is<node::Boolean>());
  EXPECT_FALSE(parse_ok("=false")->as<node::Boolean>().value);
  auto t = parse_ok("=TRUE()");
  ASSERT_TRUE(t->is<node::Function>());
  EXPECT_EQ(t->as<node::Function>().name, "TRUE");
  EXPECT_TRUE(t->as<node::Function>().name.is_static());

  EXPECT_EQ(parse_ok("=\"a\"\"b\"")->as<node::Text>().value, "a\"b");
  EXPECT_EQ(parse_ok("=#n/a")->as<node::Error>().kind, CellErrorKind::Na);
  EXPECT_EQ(parse_ok("=#REF!A1:#REF!")->as<node::Error>().kind, CellErrorKind::Ref);
  EXPECT_EQ(parse_ok("=MyName")->as<node::Identifier>().name, "MyName");
  EXPECT_EQ(parse_ok("=_xlfn.x")->as<node::Identifier>().name, "_xlfn.x");
  EXPECT_EQ(parse_ok("=\\path")->as<node::Identifier>().name, "\\path");
  // Out-of-grid cells read as names.
  for (const char* name : {"XFE1", "A0", "A1048577", "TRUEX", "TRUE1"})
    EXPECT_EQ(parse_ok(std::string("=") + name)->as<node::Identifier>().name, name);
  EXPECT_TRUE(std::isinf(parse_ok("=1e999")->as<node::Number>().value));
}

TEST(Parser, CellAndRangeForms) {
  auto a1 = parse_ok("=$A$1");
  const auto& r = a1->as<node::CellReference>().ref;
  EXPECT_EQ(std::get<PositionalTarget>(r.reference), pos(0, 0));
  EXPECT_TRUE(r.abs_row && r.abs_col);

  auto last = parse_ok("=xfd1048576")->as<node::CellReference>().ref;
  EXPECT_EQ(std::get<PositionalTarget>(last.reference), pos(kLastRow, kLastCol));

  auto cols = parse_ok("=A:C");
  const auto& cr = cols->as<node::Range>().range;
  EXPECT_EQ(cr.range_type, RangeType::ColumnRange);
  EXPECT_EQ(std::get<PositionalTarget>(cr.start), pos(0, 0));
  EXPECT_EQ(std::get<PositionalTarget>(cr.end), pos(kLastRow, 2));

  auto rows = parse_ok("=2:5");
  const auto& rr = rows->as<node::Range>().range;
  EXPECT_EQ(rr.range_type, RangeType::RowRange);
  EXPECT_EQ(std::get<PositionalTarget>(rr.start), pos(1, 0));
  EXPECT_EQ(std::get<PositionalTarget>(rr.end), pos(4, kLastCol));

  auto back = parse_ok("=B2:A1")->as<node::Range>().range;
  EXPECT_EQ(std::get<PositionalTarget>(back.start), pos(1, 1));  // corners as written

  auto cell_to_col = parse_ok("=$A1:C");
  const auto& cc = cell_to_col->as<node::Range>().range;
  EXPECT_EQ(cc.range_type, RangeType::ColumnRange);
  EXPECT_EQ(cc.abs_start, (AbsFlags{false, true}));

  const std::pair<std::string, std::string> texts[] = {
      {"=a1", "A1"},           {"=$A:$C", "$A:$C"},   {"=$1:$3", "$1:$3"},   {"=A1:B2", "A1:B2"},
      {"=A$1:$B2", "A$1:$B2"}, {"=A1:C", "A:C"},      {"=A1:#REF!", "#REF!"},
      {"=#REF!#REF!", "#REF!"}, {"=#REF!:#REF!", "#REF!"},
  };
  for (const auto& [text, expected] : texts) EXPECT_EQ(to_text(*parse_ok(text)), expected) << text;
  // "0:3" and 1:1048577 are not row ranges.
  EXPECT_FALSE(parse_formula("=0:3"));
  EXPECT_FALSE(parse_formula("=1:1048577"));
}

TEST(Parser, SheetQualifiedWithoutResolver) {
  const std::pair<std::string, std::string> cases[] = {
      {"=Sheet1!A1", "Sheet1"},         {"='My Sheet'!A1", "My Sheet"},   {"='It''s'!A1", "It's"},
      {"=[Book1]Sheet1!A1", "Sheet1"}, {"='[Book1]Sheet 1'!A1", "Sheet 1"}, {"=[1]'Q1 Data'!B2", "Q1 Data"},
      {"=Sheet1!MyName", "Sheet1"},    {"=Sheet1!1:3", "Sheet1"},         {"=Sheet1!A:B", "Sheet1"},
      {"=Sheet1!#REF!", "Sheet1"},
  };
  for (const auto& [text, sheet] : cases) {
    auto n = parse_ok(text);
    ASSERT_TRUE(n->is<node::UnresolvedSheetRef>()) << text;
    EXPECT_EQ(n->as<node::UnresolvedSheetRef>().sheet_name, sheet) << text;
  }
  EXPECT_TRUE(parse_ok("=Sheet1!MyName")->as<node::UnresolvedSheetRef>().inner->is<node::Identifier>());
  EXPECT_EQ(to_text(*parse_ok("='My Sheet'!B2")), "'My Sheet'!B2");
  EXPECT_EQ(to_text(*parse_ok("='It''s'!B2")), "'It''s'!B2");
}

TEST(Parser, CallsUnionsAndArrays) {
  auto sum = parse_ok("=sum(1,,2)");
  const auto& f = sum->as<node::Function>();
  EXPECT_EQ(f.name, "SUM");
  ASSERT_EQ(f.args.size(), 3u);
  EXPECT_TRUE(f.args[1]->is<node::Omitted>());
  EXPECT_EQ(parse_ok("=F(,)")->as<node::Function>().args.size(), 2u);
  EXPECT_EQ(parse_ok("=F()")->as<node::Function>().args.size(), 0u);
  EXPECT_TRUE(parse_ok("=SUM (A1)")->is<node::Function>());
  EXPECT_EQ(parse_ok("=myFunc(1)")->as<node::Function>().name, "MYFUNC");

  auto call = parse_ok("=(LAMBDA(x,x+1))(2)");
  ASSERT_TRUE(call->is<node::CallExpression>());
  EXPECT_TRUE(call->as<node::CallExpression>().callee->is<node::Paren>());
  auto twice = parse_ok("=(LAMBDA(x,LAMBDA(y,x+y)))(1)(2)");
  EXPECT_TRUE(twice->as<node::CallExpression>().callee->is<node::CallExpression>());

  auto u = parse_ok("=(A1,B1:C2,Sheet2!D4)");
  ASSERT_TRUE(u->is<node::Union>());
  EXPECT_EQ(u->as<node::Union>().ranges.size(), 3u);
  EXPECT_TRUE(parse_ok("=(A1)")->is<node::Paren>());

  auto arr = parse_ok("={1,-2;\"x\",TRUE;#N/A,.5}");
  const auto& rows = arr->as<node::Array>().rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0][1]->is<node::UnaryOp>());
  EXPECT_EQ(to_text(*arr), "{1,-2;\"x\",TRUE;#N/A,0.5}");
  EXPECT_EQ(parse_ok("={1,2;3}")->as<node::Array>().rows[1].size(), 1u);  // ragged rows are kept
}

TEST(Parser, SpanExcludesTrailingBlanks) {
  auto r = parse_formula("= A1+1  ");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->span_start, 0u);
  EXPECT_EQ(r->span_end, 4u);
}

TEST(Parser, TreesCopyAndCompareDeeply) {
  auto a = parse_ok("=SUM(A1:B2,{1,2},(C1,D1),Tbl[@Col])*-2%");
  auto b = a->clone();
  EXPECT_EQ(*a, *b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(*a == *parse_ok("=SUM(A1:B2,{1,2},(C1,D1),Tbl[@Col])*-3%"));
}

namespace {

// Knows sheets by name; cells exist only where listed.
class FakeResolver : public ReferenceResolver {
 public:
  SheetId current{1, 1};
  std::map<std::string, SheetId, std::less<>> sheets{{"Data", SheetId{2, 2}}, {"Sheet1", SheetId{1, 1}}};
  std::map<std::tuple<SheetId, std::uint32_t, std::uint32_t>, CellId> cells;
  int calls = 0;

  CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override {
    ++calls;
    if (sheet) {
      auto it = cells.find({*sheet, row, col});
      if (it != cells.end()) return ResolvedTarget{it->second};
    }
    return PositionalTarget{sheet, row, col};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    auto it = sheets.find(name);
    if (it == sheets.end()) return std::nullopt;
    return it->second;
  }
  std::optional<SheetId> current_sheet() override { return current; }
};

}  // namespace

TEST(Parser, BindsThroughResolver) {
  FakeResolver res;
  res.cells[{SheetId{2, 2}, 1, 1}] = CellId{9, 9};

  auto known = parse_ok("=Data!B2", &res);
  ASSERT_TRUE(known->is<node::SheetRef>());
  EXPECT_EQ(known->as<node::SheetRef>().sheet, (SheetId{2, 2}));
  EXPECT_EQ(std::get<ResolvedTarget>(known->as<node::SheetRef>().inner->as<node::CellReference>().ref.reference).id,
            (CellId{9, 9}));
  EXPECT_EQ(to_text(*known), "Sheet(00000000-0000-0002-0000-000000000002)!<resolved>");

  // A missing sheet binds nothing: no cell of the current sheet is named.
  res.calls = 0;
  auto unknown = parse_ok("=Nope!B2", &res);
  ASSERT_TRUE(unknown->is<node::UnresolvedSheetRef>());
  const auto& inner = unknown->as<node::UnresolvedSheetRef>().inner->as<node::CellReference>().ref;
  EXPECT_EQ(std::get<PositionalTarget>(inner.reference), (PositionalTarget{std::nullopt, 1, 1}));
  EXPECT_EQ(res.calls, 0);
  auto mixed = parse_ok("=Nope!A1:B2+C3", &res);
  EXPECT_EQ(res.calls, 1);  // C3 alone
  const auto& unbound = mixed->as<node::BinaryOp>().left->as<node::UnresolvedSheetRef>().inner->as<node::Range>().range;
  EXPECT_EQ(std::get<PositionalTarget>(unbound.start), (PositionalTarget{std::nullopt, 0, 0}));

  auto range = parse_ok("=Data!A1:C3", &res);
  const auto& rr = range->as<node::SheetRef>().inner->as<node::Range>().range;
  EXPECT_EQ(std::get<PositionalTarget>(rr.end), (PositionalTarget{SheetId{2, 2}, 2, 2}));

  res.calls = 0;
  parse_ok("=A1:B2", &res);
  EXPECT_EQ(res.calls, 2);
}
