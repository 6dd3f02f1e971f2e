// Structured references measured against table bounds.
#include <gtest/gtest.h>

#include "formula/structured_ref.h"
#include "mirror/cell_mirror.h"
#include "table/structured_ref.h"

namespace {

using table::StructuredRefSpan;
using Spans = std::vector<StructuredRefSpan>;

// Sales: header row 2, body rows 3..7, totals row 8, columns 1..4 named
// Region, Qty, Amount, Note.
model::TableDef sales(bool headers = true, bool totals = true) {
  model::TableDef t;
  t.name = "Sales";
  t.sheet = base::SheetId(0x5, 1);
  t.start_row = 2;
  t.end_row = 8;
  t.start_col = 1;
  t.end_col = 4;
  t.columns = {"Region", "Qty", "Amount", "Note"};
  t.has_headers = headers;
  t.has_totals = totals;
  return t;
}

std::optional<Spans> resolve(std::string_view text, const model::TableDef& t,
                             std::optional<std::uint32_t> row = std::nullopt) {
  auto ref = formula::parse_structured_reference(text);
  EXPECT_TRUE(ref) << text;
  if (!ref) return std::nullopt;
  return table::resolve_structured_ref(ref->specifiers, t, row);
}

TEST(StructuredRef, Table) {
  const model::TableDef t = sales();
  struct Case {
    const char* text;
    std::optional<std::uint32_t> row;
    std::optional<Spans> want;
  };
  const Case cases[] = {
      {"Sales[Amount]", {}, Spans{{3, 7, {3}}}},
      {"Sales[@Qty]", 5, Spans{{5, 5, {2}}}},
      {"Sales[@Qty]", {}, std::nullopt},
      {"Sales[@Qty]", 40, Spans{{40, 40, {2}}}},  // the row is not checked against the table
      {"Sales[[#Headers],[Region]:[Amount]]", {}, Spans{{2, 2, {1, 2, 3}}}},
      {"Sales[[#Headers],[#Data]]", {}, Spans{{2, 7, {1, 2, 3, 4}}}},
      {"Sales[[#Totals],[#Headers]]", {}, Spans{{2, 2, {1, 2, 3, 4}}, {8, 8, {1, 2, 3, 4}}}},
      {"Sales[[#All],[#Data]]", {}, Spans{{2, 8, {1, 2, 3, 4}}}},
      {"Sales[[#This Row],[#Headers],[Qty]]", 4, Spans{{4, 4, {2}}}},
      {"Sales[[Amount]:[Region]]", {}, Spans{{3, 7, {1, 2, 3}}}},
      {"Sales[[Qty],[Region],[Qty]]", {}, Spans{{3, 7, {2, 1}}}},
      {"Sales[[Qty]:[Amount],[Region]:[Qty]]", {}, Spans{{3, 7, {2, 3, 1}}}},
      {"Sales[amount]", {}, Spans{{3, 7, {3}}}},
      {"Sales[Missing]", {}, std::nullopt},
      {"Sales[[#Headers],[Missing]]", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(resolve(c.text, t, c.row), c.want);
  }
  EXPECT_EQ(table::resolve_structured_ref({}, t, 3u), std::nullopt);
}

TEST(StructuredRef, TablesWithoutSomeRows) {
  // No header row: Headers is an empty list, even with a missing column.
  EXPECT_EQ(resolve("Sales[#Headers]", sales(false, true)), Spans{});
  EXPECT_EQ(resolve("Sales[[#Headers],[Missing]]", sales(false, true)), Spans{});
  EXPECT_EQ(resolve("Sales[#Totals]", sales(true, false)), Spans{});
  // Header and totals only: the two rows touch and merge.
  model::TableDef two = sales();
  two.end_row = 3;
  EXPECT_EQ(resolve("Sales[[#Headers],[#Totals]]", two), (Spans{{2, 3, {1, 2, 3, 4}}}));
  EXPECT_EQ(resolve("Sales[Qty]", two), Spans{});
  // A header row alone.
  model::TableDef head = sales(true, false);
  head.end_row = 2;
  EXPECT_EQ(resolve("Sales[Qty]", head), Spans{});
  EXPECT_EQ(resolve("Sales[#Data]", head), Spans{});
  EXPECT_EQ(resolve("Sales[#Headers]", head), (Spans{{2, 2, {1, 2, 3, 4}}}));
  // Swapped rows resolve as ordered; swapped columns give no columns.
  model::TableDef swapped = sales();
  std::swap(swapped.start_row, swapped.end_row);
  EXPECT_EQ(resolve("Sales[Qty]", swapped), (Spans{{3, 7, {2}}}));
  swapped.start_col = 4;
  swapped.end_col = 1;
  EXPECT_EQ(resolve("Sales[#Data]", swapped), (Spans{{3, 7, {}}}));
  // Totals on row 0: the last body row does not wrap.
  model::TableDef low = sales(false, true);
  low.start_row = low.end_row = 0;
  EXPECT_EQ(resolve("Sales[#Data]", low), (Spans{{0, 0, {1, 2, 3, 4}}}));
  // Columns named in a table without names.
  model::TableDef unnamed = sales();
  unnamed.columns.clear();
  EXPECT_EQ(resolve("Sales[Qty]", unnamed), std::nullopt);
}

TEST(StructuredRef, FindsTheTableOfARef) {
  mirror::CellMirror m;
  m.table_defs().push_back(sales());
  const base::SheetId s(0x5, 1);
  EXPECT_EQ(table::find_referenced_table(m, "SALES", s, std::nullopt), &m.table_defs()[0]);
  EXPECT_EQ(table::find_referenced_table(m, "", s, base::GridPos{4, 2}), &m.table_defs()[0]);
  EXPECT_EQ(table::find_referenced_table(m, "", s, base::GridPos{9, 2}), nullptr);
  EXPECT_EQ(table::find_referenced_table(m, "", base::SheetId(0x5, 2), base::GridPos{4, 2}), nullptr);
  // [@Qty] written inside the table resolves against it.
  // The reference as the tree holds it: no table name.
  const formula::StructuredRef ref{"", {formula::spec::ThisRow{}, formula::spec::Column{"Qty"}}};
  const model::TableDef* t = table::find_referenced_table(m, ref.table_name, s, base::GridPos{4, 2});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(table::resolve_structured_ref(ref.specifiers, *t, 4u), (Spans{{4, 4, {2}}}));
}

}  // namespace
