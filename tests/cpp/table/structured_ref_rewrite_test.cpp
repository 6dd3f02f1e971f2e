// Structured references rewritten in formula texts: only references to the
// table concerned change, each one whole; text around them stays byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formula/render.h"
#include "formula/structured_ref.h"
#include "table/structured_ref_rewrite.h"

namespace {

using Text = std::optional<std::string>;

std::string or_same(std::string_view text, const Text& rewritten) { return rewritten ? *rewritten : std::string(text); }

TEST(StructuredRefRewrite, RemovedTable) {
  struct Case {
    const char* in;
    bool bare_resolves;
    const char* out;
  };
  const Case cases[] = {
      {"=SUM(Sales[Amount])", false, "=SUM(#REF!)"},
      {"=SALES[#All]", false, "=#REF!"},
      {"=sales[Qty]*2", false, "=#REF!*2"},
      // Nested brackets go whole, never leaving ",[Amount]]" behind.
      {"=SUM(Sales[[#Headers],[Amount]])", false, "=SUM(#REF!)"},
      {"=SUM(Sales[[#Data],[Qty]:[Amount]],1)", false, "=SUM(#REF!,1)"},
      // Another table's name, text inside a string and a quoted sheet name stay.
      {"=MySales[Amount]+Sales2[Amount]", false, "=MySales[Amount]+Sales2[Amount]"},
      {"=\"Sales[Amount]\"&Sales[Amount]", false, "=\"Sales[Amount]\"&#REF!"},
      {"='Sales[x]'!A1+Sales[x]", false, "='Sales[x]'!A1+#REF!"},
      {"=[Book.xlsx]Sheet1!A1", true, "=[Book.xlsx]Sheet1!A1"},
      // Bare references count only where they resolve to the table.
      {"=[@Qty]*2", true, "=#REF!*2"},
      {"=[@Qty]*2", false, "=[@Qty]*2"},
      {"=[@[Unit Price]]+[[#This Row],[Qty]]", true, "=#REF!+#REF!"},
      // Column names quoted with apostrophes and doubled brackets.
      {"=Sales['[[Q1]]']+Sales[It''s]", false, "=#REF!+#REF!"},
      {"=SUM(Sales[Amount)", false, "=SUM(Sales[Amount)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(or_same(c.in, table::remove_table_refs(c.in, "Sales", c.bare_resolves)), c.out) << c.in;
}

TEST(StructuredRefRewrite, RenamedTable) {
  struct Case {
    const char* in;
    const char* old_name;
    const char* new_name;
    const char* out;
  };
  const Case cases[] = {
      {"=SUM(Sales[Amount])+SUM(sales[Amount])", "Sales", "Revenue", "=SUM(Revenue[Amount])+SUM(Revenue[Amount])"},
      {"=Sales[[#Headers],[Amount]]", "Sales", "Revenue", "=Revenue[[#Headers],[Amount]]"},
      {"=MySales[Amount]&\"Sales[Amount]\"", "Sales", "Revenue", "=MySales[Amount]&\"Sales[Amount]\""},
      // A this-row reference without a name carries nothing to rename.
      {"=[@Amount]+Sales[@Amount]", "Sales", "Revenue", "=[@Amount]+Revenue[@Amount]"},
      // The point of Q1.Sales is a point, not any character.
      {"=Q1.Sales[A]+Q1xSales[A]", "Q1.Sales", "Q2.Sales", "=Q2.Sales[A]+Q1xSales[A]"},
      {"=Sales['[[Q1]]']*Sales[It''s]", "sales", "SALES", "=SALES['[[Q1]]']*SALES[It''s]"},
      // Another table's same-named column stays.
      {"=Costs[Amount]+Sales[Amount]", "Sales", "T", "=Costs[Amount]+T[Amount]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(or_same(c.in, table::rename_table_refs(c.in, c.old_name, c.new_name)), c.out) << c.in;
  EXPECT_FALSE(table::rename_table_refs("=SUM(A1:B2)", "Sales", "T"));
}

TEST(StructuredRefRewrite, TableToRange) {
  // Sales over B2:E9: Region, Qty, Amount, Note; a header row.
  model::TableDef t;
  t.name = "Sales";
  t.columns = {"Region", "Qty", "Amount", "It's [x]"};
  t.start_row = 1, t.start_col = 1, t.end_row = 8, t.end_col = 4;
  t.has_headers = true;
  model::TableDef totals = t;
  totals.has_totals = true;
  model::TableDef bare = t;
  bare.has_headers = false;
  std::string quoted;  // the column name as formulas write it
  {
    formula::StructuredRef ref{"Sales", {formula::spec::Column{"It's [x]"}}};
    quoted = formula::to_text(formula::ASTNode(formula::node::StructuredRef{ref}));
  }
  struct Case {
    const model::TableDef* table;
    std::string in;
    table::RangeSite site;
    std::string out;
  };
  const table::RangeSite plain{};
  const table::RangeSite row5{4, true, ""};
  const table::RangeSite elsewhere{std::nullopt, false, "'Q1 Data'!"};
  const Case cases[] = {
      {&t, "=SUM(Sales[Amount])", plain, "=SUM($D$3:$D$9)"},
      {&totals, "=SUM(Sales[Amount])", plain, "=SUM($D$3:$D$8)"},
      {&bare, "=SUM(Sales[Amount])", plain, "=SUM($D$2:$D$9)"},
      {&t, "=ROWS(Sales[#All])+ROWS(Sales)", plain, "=ROWS($B$2:$E$9)+ROWS(Sales)"},
      {&t, "=Sales[[#Headers],[Amount]]", plain, "=$D$2"},
      {&t, "=SUM(Sales[[Qty]:[Amount]])", plain, "=SUM($C$3:$D$9)"},
      // Columns apart give a union; a missing totals row reads no cell.
      {&t, "=SUM(Sales[[Region],[Amount]])", plain, "=SUM(($B$3:$B$9,$D$3:$D$9))"},
      {&t, "=Sales[#Totals]", plain, "=#REF!"},
      {&t, "=Sales[Missing]", plain, "=#REF!"},
      {&t, "=" + quoted + "&\"Sales[Amount]\"", plain, "=$E$3:$E$9&\"Sales[Amount]\""},
      // This-row references read the formula's own row.
      {&t, "=[@Qty]*Sales[@Amount]", row5, "=$C$5*$D$5"},
      {&t, "=[@Qty]", plain, "=[@Qty]"},
      {&t, "=SUM(Sales[Amount])", elsewhere, "=SUM('Q1 Data'!$D$3:$D$9)"},
      {&t, "=MySales[Amount]", plain, "=MySales[Amount]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(or_same(c.in, table::table_refs_to_range(c.in, *c.table, c.site)), c.out) << c.in;
}

TEST(StructuredRefRewrite, RemovedColumn) {
  struct Case {
    const char* in;
    bool bare_resolves;
    const char* out;
  };
  const Case cases[] = {
      {"=SUM(Sales[Amount])+sales[amount]", false, "=SUM(#REF!)+#REF!"},
      {"=SUM(Sales[[Qty],[Amount]])+Sales[[#This Row],[Amount]]", false, "=SUM(#REF!)+#REF!"},
      {"=SUM(Sales[[Amount]:[Note]])", false, "=SUM(#REF!)"},
      // A range that only passes over the column still reads its ends.
      {"=SUM(Sales[[Qty]:[Note]])", false, "=SUM(Sales[[Qty]:[Note]])"},
      {"=[@Amount]+[Amount]+[@Amt]", true, "=#REF!+#REF!+[@Amt]"},
      {"=[@Amount]*2", false, "=[@Amount]*2"},
      // Another table's column of that name, and a string, stay.
      {"=Costs[Amount]&\"Sales[Amount]\"&Sales[#All]", false, "=Costs[Amount]&\"Sales[Amount]\"&Sales[#All]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(or_same(c.in, table::remove_column_refs(c.in, "Sales", "Amount", c.bare_resolves)), c.out) << c.in;
}

TEST(StructuredRefRewrite, RenamedColumn) {
  struct Case {
    const char* in;
    const char* to;
    bool bare_resolves;
    const char* out;
  };
  const Case cases[] = {
      {"=SUM(Sales[Amount])", "Total", false, "=SUM(Sales[Total])"},
      {"=[@Amount]+[Amount]+Sales[@amount]", "Total", true, "=[@Total]+[Total]+Sales[@Total]"},
      {"=SUM(Sales[[#Headers],[Amount]:[Note]])", "Total", false, "=SUM(Sales[[#Headers],[Total]:[Note]])"},
      {"=Costs[Amount]+Sales[Qty]", "Total", false, "=Costs[Amount]+Sales[Qty]"},
      {"=Sales[Amount]", "$Tot1", false, "=Sales[$Tot1]"},
      // Names that need apostrophes get them, in both forms.
      {"=Sales[Amount]+[@Amount]", "It's [1]", true, "=Sales['It''s [[1]]']+[@['It''s [[1]]']]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(or_same(c.in, table::rename_column_refs(c.in, "Sales", "Amount", c.to, c.bare_resolves)), c.out) << c.in;
  // What is written reads back as the new name.
  auto back = formula::parse_structured_reference("Sales['It''s [[1]]']");
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<formula::spec::Column>(back->specifiers.at(0)).name, "It's [1]");
}

TEST(StructuredRefRewrite, MentionsAndNames) {
  EXPECT_TRUE(table::formula_mentions_table("=1+sales[x]", "Sales", false));
  EXPECT_FALSE(table::formula_mentions_table("=\"Sales[x]\"&MySales[x]", "Sales", false));
  EXPECT_FALSE(table::formula_mentions_table("=[@x]", "Sales", false));
  EXPECT_TRUE(table::formula_mentions_table("=[@x]", "Sales", true));
  for (const char* ok : {"Sales", "Q1.Sales", "_t", "Table1", "ABC1234567", "R1C1x"})
    EXPECT_TRUE(table::valid_table_name(ok)) << ok;
  for (const char* bad : {"", "My Sales", "1st", "A1", "xfd1048576", "Sales[x]", "a'b", "S\xc3\xa4les"})
    EXPECT_FALSE(table::valid_table_name(bad)) << bad;
}

}  // namespace
