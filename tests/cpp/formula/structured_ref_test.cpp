// Table references, alone and inside formulas.
#include <gtest/gtest.h>

#include "formula/parser.h"
#include "formula/render.h"
#include "formula/structured_ref.h"

using namespace formula;

namespace {

std::vector<StructuredRefSpecifier> specs(const std::string& text) {
  auto r = parse_structured_reference(text);
  EXPECT_TRUE(r) << text;
  return r ? r->specifiers : std::vector<StructuredRefSpecifier>{};
}

std::string rejection(const std::string& text) {
  auto r = parse_structured_reference(text);
  if (r) return "<accepted>";
  EXPECT_EQ(r.error().position, 0u);
  return r.error().kind.text;
}

using spec::Column;
using spec::ColumnRange;
using spec::Special;
using spec::ThisRow;
using V = std::vector<StructuredRefSpecifier>;

}  // namespace

TEST(StructuredRef, Specifiers) {
  EXPECT_EQ(parse_structured_reference("Sales[Amount]")->table_name, "Sales");
  EXPECT_EQ(specs("Sales[Amount]"), (V{Column{"Amount"}}));
  EXPECT_EQ(specs("Sales[@Amount]"), (V{ThisRow{}, Column{"Amount"}}));
  EXPECT_EQ(specs("Sales[@[Unit Price]]"), (V{ThisRow{}, Column{"Unit Price"}}));
  EXPECT_EQ(specs("Sales[@]"), (V{ThisRow{}}));
  EXPECT_EQ(specs("Sales[#Totals]"), (V{Special{SpecialItem::Totals}}));
  EXPECT_EQ(specs("Sales[#totals]"), (V{Special{SpecialItem::Totals}}));
  EXPECT_EQ(specs("Sales[ #All ]"), (V{Special{SpecialItem::All}}));
  EXPECT_EQ(specs("Sales[#This Row]"), (V{ThisRow{}}));
  EXPECT_EQ(specs("Sales[[#Headers],[Region]:[Amount]]"),
            (V{Special{SpecialItem::Headers}, ColumnRange{"Region", "Amount"}}));
  EXPECT_EQ(specs("Sales[[#Data],[#Totals],[Amount]]"),
            (V{Special{SpecialItem::Data}, Special{SpecialItem::Totals}, Column{"Amount"}}));
  EXPECT_EQ(specs("Sales[[@Amount]]"), (V{ThisRow{}, Column{"Amount"}}));
  EXPECT_EQ(specs("Sales[[#This Row],[Amount]]"), (V{ThisRow{}, Column{"Amount"}}));
  EXPECT_EQ(specs("Sales[It''s]"), (V{Column{"It's"}}));
  EXPECT_EQ(specs("Sales[a[[1]]]"), (V{Column{"a[1]"}}));
  EXPECT_EQ(specs("Sales[[a]]]]"), (V{Column{"a]"}}));
  EXPECT_EQ(specs("Sales[[]]"), (V{Column{""}}));
  EXPECT_EQ(specs("  T.x_1[ Col ]  "), (V{Column{"Col"}}));
}

TEST(StructuredRef, Rejections) {
  EXPECT_EQ(rejection("   "), "empty input");
  EXPECT_EQ(rejection("Sales"), "missing '['");
  EXPECT_EQ(rejection("[x]"), "missing table name before '['");
  EXPECT_EQ(rejection("1Sales[x]"), "invalid table name '1Sales'");
  EXPECT_EQ(rejection("Sa les[x]"), "invalid table name 'Sa les'");
  EXPECT_EQ(rejection("Sales[]"), "invalid bracket expression '[]'");
  EXPECT_EQ(rejection("Sales[#Foo]"), "invalid bracket expression '[#Foo]'");
  EXPECT_EQ(rejection("Sales[x] y"), "invalid bracket expression '[x] y'");
  EXPECT_EQ(rejection("Sales[[a],b]"), "invalid bracket expression '[[a],b]'");
  EXPECT_EQ(rejection("Sales[[a]:b]"), "invalid bracket expression '[[a]:b]'");
  auto r = parse_structured_reference("Sales");
  EXPECT_EQ(r.error().text(), "Parse error at position 0: malformed structured reference: missing '['");
}

TEST(StructuredRef, Helpers) {
  EXPECT_EQ(unescape_column_name(" 'a''b' "), "a'b");
  EXPECT_EQ(unescape_column_name("x'y"), "x'y");
  EXPECT_EQ(unescape_column_name("[[x]]"), "[x]");
  EXPECT_EQ(parse_special_item(" this row "), SpecialItem::ThisRow);
  EXPECT_EQ(parse_special_item("Headers"), SpecialItem::Headers);
  EXPECT_FALSE(parse_special_item("Foo"));
}

TEST(StructuredRef, InFormulas) {
  auto r = parse_formula("=SUM(Sales[Amount])+Sales[[#Totals],[Amount]]");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(to_text(*r->root), "SUM(Sales[[Amount]])+Sales[[#Totals],[Amount]]");

  // Quoted brackets do not close the reference.
  auto q = parse_formula("=T['a]b']");
  ASSERT_TRUE(q);
  EXPECT_EQ(std::get<Column>(q->root->as<node::StructuredRef>().ref.specifiers[0]).name, "a]b");

  // A rejected reference falls back to the name, leaving the bracket behind.
  auto bad = parse_formula("=Sales[]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "unexpected trailing input");
  auto digit = parse_formula("=1Sales[x]");
  ASSERT_FALSE(digit);
}

TEST(StructuredRef, AwkwardColumnNamesRoundTrip) {
  for (const char* name : {"a]b", "[x", "It's", "'q'", "#Totals", "@x", " pad ", "", "a,b", "a:b", "'"}) {
    auto original = make_node(node::StructuredRef{StructuredRef{"T", {Column{name}}}});
    std::string text = to_text(*original);
    auto back = parse_formula(text);
    ASSERT_TRUE(back) << name << " -> " << text << ": " << back.error().text();
    EXPECT_EQ(*back->root, *original) << name << " -> " << text;
    auto range = make_node(node::StructuredRef{StructuredRef{"T", {Special{SpecialItem::Data}, ColumnRange{name, "z"}}}});
    auto range_back = parse_formula(to_text(*range));
    ASSERT_TRUE(range_back) << to_text(*range);
    EXPECT_EQ(*range_back->root, *range) << to_text(*range);
  }
}
