// Reference extraction: limits, skipped and selective arguments, names,
// structured references, projections and volatility.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "formula/parser.h"
#include "graph/extraction.h"
#include "mirror/resolvers.h"

namespace {

using base::CellId;
using base::SheetId;
using mirror::CellMirror;
using values::CellValue;

const SheetId kS1{0x51, 1};
const SheetId kS2{0x51, 2};
CellId cell(std::uint64_t n) { return CellId(0xC0, n); }

// Sheet1: A1 1, B1 2, A2 3, B2 4, A256 5; D1 (10) spills D1:D3 with an empty
// record (11) at D3; B21 (20) inside table Sales (rows 10..310, header row
// 10, columns A:B named Region and Amount). Names: Rate (workbook, A1),
// rate (Sheet1, "=2"), Big (workbook, A1:A256).
class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    m.insert_sheet(kS1, "Sheet1", 1000, 20);
    m.insert_sheet(kS2, "Sheet2", 10, 10);
    m.write_cell(kS1, cell(1), 0, 0, CellValue::number(1), nullptr);
    m.write_cell(kS1, cell(2), 0, 1, CellValue::number(2), nullptr);
    m.write_cell(kS1, cell(3), 1, 0, CellValue::number(3), nullptr);
    m.write_cell(kS1, cell(4), 1, 1, CellValue::number(4), nullptr);
    m.write_cell(kS1, cell(5), 255, 0, CellValue::number(5), nullptr);
    m.write_cell(kS1, cell(10), 0, 3, CellValue::number(1), nullptr);
    m.projections().insert_projection(cell(10), kS1, 0, 3, 3, 1);
    m.place_empty_record(kS1, cell(11), 2, 3);
    m.write_cell(kS1, cell(20), 20, 1, CellValue::number(7), nullptr);
    model::TableDef t;
    t.name = "Sales";
    t.sheet = kS1;
    t.start_row = 10;
    t.end_row = 310;
    t.start_col = 0;
    t.end_col = 1;
    t.columns = {"Region", "Amount"};
    t.has_headers = true;
    m.table_defs().push_back(t);
    auto def = [](std::string name, std::optional<std::string> raw, std::vector<formula::IdentityRef> refs) {
      mirror::NameEntry e;
      e.name = std::move(name);
      e.raw_expression = std::move(raw);
      e.refers_to.refs = std::move(refs);
      return e;
    };
    m.names().register_name(mirror::NameScope::workbook(), "Rate", def("Rate", {}, {formula::IdentityCellRef{cell(1)}}));
    m.names().register_name(mirror::NameScope::of_sheet(kS1), "rate", def("rate", "=2", {}));
    m.names().register_name(mirror::NameScope::workbook(), "Big",
                            def("Big", {}, {formula::IdentityRangeRef{cell(1), cell(5)}}));
  }

  // Entries as short texts: C<n> a cell, N:<scope> a name node, R/S(r0,c0,r1,c1) a plain/selective rectangle
  // (with "@2" when on Sheet2).
  std::vector<std::string> entries(const std::string& text, SheetId sheet = kS1,
                                   std::optional<std::uint32_t> row = std::nullopt, bool* is_volatile = nullptr) {
    mirror::MirrorReferenceResolver resolver(m, sheet);
    auto parsed = formula::parse_formula(text, &resolver);
    EXPECT_TRUE(parsed) << text;
    if (!parsed) return {};
    auto got = graph::collect_formula_precedents(*parsed->root, sheet, m, row);
    if (is_volatile) *is_volatile = got.is_volatile;
    std::vector<std::string> out;
    for (const graph::PrecedentEntry& e : got.entries) {
      if (e.is_cell()) {
        const CellId id = e.cell_id();
        if (id == mirror::name_node_id(mirror::NameScope::workbook(), mirror::name_key(last_name)))
          out.push_back("N:wb");
        else if (id == mirror::name_node_id(mirror::NameScope::of_sheet(kS1), mirror::name_key(last_name)))
          out.push_back("N:s1");
        else
          out.push_back(fmt::format("C{}", id.v.lo));
      } else {
        const auto k = e.range_key();
        out.push_back(fmt::format("{}({},{},{},{}){}", e.selective() ? "S" : "R", k.first_row, k.first_col,
                                  k.last_row, k.last_col, k.sheet == kS2 ? "@2" : ""));
      }
    }
    return out;
  }

  CellMirror m;
  std::string last_name = "rate";
};

using V = std::vector<std::string>;

TEST_F(Extraction, LimitsAndSelectiveArguments) {
  struct Case {
    const char* formula;
    V want;
  };
  const Case cases[] = {
      {"=SUM(A1:A255)", {"R(0,0,254,0)", "C1", "C3"}},
      {"=SUM(A1:A256)", {"R(0,0,255,0)", "C1", "C5"}},
      {"=VLOOKUP(1, A1:B2, 2)", {"S(0,0,1,1)"}},
      {"=SUM(A1:B2)", {"R(0,0,1,1)", "C1", "C2", "C3", "C4"}},
      {"=SUM(B2:A1)", {"R(0,0,1,1)", "C1", "C2", "C3", "C4"}},
      {"=ROWS(A1:A1000)", {}},
      {"=COLUMN(B7)", {}},
      {"=ROWS(Sheet2!A1:A3)", {}},
      {"=ROWS(A1:A1000+0)", {"R(0,0,999,0)", "C1", "R(999,0,999,0)"}},
      {"=CELL(\"address\", B2)", {}},
      {"=CELL(\"contents\", B2)", {"C4"}},
      {"=CELL(A1, B2)", {"C1", "C4"}},
      {"=IFS(A1>0, B1:B3)", {"C1", "S(0,1,2,1)"}},
      {"=IF(A1>0, SUM(B1:B3))", {"C1", "R(0,1,2,1)", "C2", "C4"}},
      {"=INDEX(SUM(A1:A3), 1)", {"R(0,0,2,0)", "C1", "C3"}},
      {"=INDEX(A1:A3, 1)", {"S(0,0,2,0)"}},
      {"=XLOOKUP(1, A1:A3, B1:B3)", {"S(0,0,2,0)", "S(0,1,2,1)"}},
      {"=MATCH(A1, (B1:B3), 0)", {"C1", "S(0,1,2,1)"}},
      {"=A1+A1", {"C1"}},
      {"=Sheet2!B2", {"R(1,1,1,1)@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(entries(c.formula), c.want);
  }
}

TEST_F(Extraction, Volatility) {
  for (const char* f : {"=NOW()", "=today()", "=RAND()", "=RANDBETWEEN(1,2)", "=RANDARRAY(2)", "=OFFSET(A1,1,1)"}) {
    bool v = false;
    entries(f, kS1, std::nullopt, &v);
    EXPECT_TRUE(v) << f;
  }
  bool v = false;
  EXPECT_EQ(entries("=INDIRECT(B1)", kS1, std::nullopt, &v), V{"C2"});
  EXPECT_TRUE(v);
  entries("=SUM(A1)", kS1, std::nullopt, &v);
  EXPECT_FALSE(v);
}

TEST_F(Extraction, Projections) {
  EXPECT_EQ(entries("=D2"), (V{"R(1,3,1,3)", "C10"}));  // no identity, inside the spill
  EXPECT_EQ(entries("=D3"), (V{"C11", "C10"}));          // its own empty record, inside the spill
  EXPECT_EQ(entries("=D1"), V{"C10"});                   // the spilling cell itself
  EXPECT_EQ(entries("=H9"), V{"R(8,7,8,7)"});
  EXPECT_EQ(entries("=SUM(D1:D4)"), (V{"R(0,3,3,3)", "C10", "C11"}));
}

TEST_F(Extraction, Names) {
  last_name = "rate";
  EXPECT_EQ(entries("=Rate*2"), V{"N:s1"});                  // the sheet's name hides the workbook's
  EXPECT_EQ(entries("=RATE*2", kS2), (V{"N:wb", "C1"}));
  last_name = "nope";  // unknown: both scopes' nodes, so a later definition reaches the formula
  EXPECT_EQ(entries("=Nope+1"), (V{"N:s1", "N:wb"}));
  last_name = "big";
  EXPECT_EQ(entries("=SUM(Big)"), (V{"N:wb", "R(0,0,255,0)", "C1", "C5"}));
  EXPECT_EQ(entries("=VLOOKUP(1, Big, 2)"), (V{"N:wb", "S(0,0,255,0)", "C1", "C5"}));
  EXPECT_EQ(graph::defined_name_node_id(mirror::NameScope::workbook(), "BIG"),
            mirror::name_node_id(mirror::NameScope::workbook(), "big"));
}

TEST_F(Extraction, StructuredReferences) {
  EXPECT_EQ(entries("=SUM(Sales[Amount])"), V{"R(11,1,310,1)"});
  EXPECT_EQ(entries("=Sales[@Amount]*2", kS1, 20u), (V{"R(20,1,20,1)", "C20"}));
  EXPECT_EQ(entries("=Sales[@Amount]*2"), V{});  // no row: nothing resolves
  EXPECT_EQ(entries("=SUM(sales[[#Headers],[Region]:[Amount]])"), (V{"R(10,0,10,1)"}));
  EXPECT_EQ(entries("=SUM(Missing[Amount])"), V{});
  EXPECT_EQ(entries("=INDEX(Sales[@Amount], 1)", kS1, 20u), V{"S(20,1,20,1)"});
}

// Batch registration (lists stored from shared buffers, rows found only for
// structured references) against extracting and storing one formula at a time.
TEST_F(Extraction, BatchRegistrationMatchesOneByOne) {
  const char* texts[] = {"=SUM(A1:B2)+D2",         "=Sales[@Amount]*2",     "=NOW()+A1",
                         "=VLOOKUP(1, Big, 2)",    "=SUM(D1:D4)+Rate",      "=Sheet2!B2+SUM(B2:A1)",
                         "=INDEX(A1:A3, 1)+A2",    "=SUM(A1:A256)",         "=SUM(B1:B1)",
                         "=SUBTOTAL(109,A1:A3)",  "=Aggregate(9,5,A1)+NOW()"};
  const std::size_t n = 700;  // several stretches of the batch, and a short last one
  std::vector<formula::ParsedFormula> parsed;
  std::vector<graph::FormulaToRegister> batch;
  mirror::MirrorReferenceResolver resolver(m, kS1);
  for (std::size_t i = 0; i < n; ++i) {
    const CellId at = cell(1000 + i);
    m.write_cell(kS1, at, static_cast<std::uint32_t>(i % 900), 12 + static_cast<std::uint32_t>(i / 900),
                 CellValue::number(0), nullptr);
    auto p = formula::parse_formula(texts[i % std::size(texts)], &resolver);
    ASSERT_TRUE(p);
    parsed.push_back(std::move(*p));
  }
  for (std::size_t i = 0; i < n; ++i) batch.push_back({cell(1000 + i), kS1, parsed[i].root.get()});
  graph::DependencyGraph batched, single;
  graph::register_formulas(batched, batch, m);
  for (const auto& f : batch) {
    const auto pos = m.position_of(f.cell);
    auto got = graph::collect_formula_precedents(*f.tree, f.sheet, m, pos ? std::optional(pos->row) : std::nullopt);
    single.set_precedents(f.cell, std::move(got.entries), false);
    single.set_marks(f.cell, got.is_volatile, got.reads_hidden_rows);
  }
  batched.rebuild_range_index();
  single.rebuild_range_index();
  EXPECT_TRUE(graph::check_graph(batched).empty());
  EXPECT_EQ(batched.total_dep_edges(), single.total_dep_edges());
  EXPECT_EQ(batched.all_dependents().size(), single.all_dependents().size());
  EXPECT_EQ(batched.all_range_dependents().size(), single.all_range_dependents().size());
  for (const auto& f : batch) {
    const auto a = batched.precedents(f.cell), b = single.precedents(f.cell);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::ranges::equal(*a, *b));
    EXPECT_EQ(batched.is_volatile(f.cell), single.is_volatile(f.cell));
    EXPECT_EQ(batched.reads_hidden_rows(f.cell), single.reads_hidden_rows(f.cell));
  }
  EXPECT_EQ(batched.hidden_row_readers().size(), 126u);  // the last two texts, 63 times in 700 = 63 x 11 + 7
  // The row of a "this row" reference was found, so it reads something.
  EXPECT_FALSE(batched.precedents(cell(1000 + 1 + std::size(texts) * 2))->empty());
}

}  // namespace
