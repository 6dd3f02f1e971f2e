#include "mirror/resolvers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "formula/identity.h"
#include "formula/identity_form.h"
#include "formula/parser.h"
#include "mirror/name_node_id.h"
#include "mirror_fixture.h"

namespace mirror_test {
namespace {

using mirror::RangeKey;

formula::RangeRef range_ref(formula::CellRefTarget start, formula::CellRefTarget end) {
  formula::RangeRef r;
  r.start = std::move(start);
  r.end = std::move(end);
  return r;
}

class Resolvers : public ::testing::Test {
 protected:
  void SetUp() override {
    m.insert_sheet(kS1, "Sheet1", 100, 26);
    m.insert_sheet(kS2, "Other", 5, 5);
  }
  mirror::RangeKeySet rects(std::string_view text, std::optional<SheetId> current = kS1) {
    auto parsed = formula::parse_formula(text, nullptr);
    EXPECT_TRUE(parsed) << text;
    mirror::RangeKeySet out;
    mirror::RangeWalk walk{current, m, out};
    if (parsed) mirror::collect_range_rects(walk, *parsed->root);
    return out;
  }
  CellMirror m;
};

TEST_F(Resolvers, ResolveCellBindsOnlyOccupiedPlaces) {
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  mirror::MirrorReferenceResolver r(m, kS1);
  auto hit = r.resolve_cell(std::nullopt, 0, 0);
  ASSERT_TRUE(std::holds_alternative<formula::ResolvedTarget>(hit));
  EXPECT_EQ(std::get<formula::ResolvedTarget>(hit).id, cell(1));
  auto miss = r.resolve_cell(kS2, 3, 4);
  EXPECT_EQ(miss, formula::CellRefTarget(formula::PositionalTarget{kS2, 3, 4}));
  EXPECT_EQ(r.sheet_id_by_name("OTHER"), kS2);
  EXPECT_EQ(r.current_sheet(), kS1);
}

TEST_F(Resolvers, ParsingThroughTheResolverBindsCells) {
  m.write_cell(kS1, cell(1), 1, 1, num(1), nullptr);
  mirror::MirrorReferenceResolver r(m, kS1);
  auto parsed = formula::parse_formula("=B2+C3", &r);
  ASSERT_TRUE(parsed);
  const auto& op = parsed->root->as<formula::node::BinaryOp>();
  EXPECT_TRUE(
      std::holds_alternative<formula::ResolvedTarget>(op.left->as<formula::node::CellReference>().ref.reference));
  EXPECT_TRUE(
      std::holds_alternative<formula::PositionalTarget>(op.right->as<formula::node::CellReference>().ref.reference));
}

TEST_F(Resolvers, DisplayGivesPositionsAndNames) {
  m.write_cell(kS2, cell(1), 2, 3, num(1), nullptr);
  mirror::MirrorReferenceDisplay d(m, kS1);
  auto pos = d.cell_position(cell(1));
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->sheet, kS2);
  EXPECT_EQ(pos->row, 2u);
  EXPECT_EQ(pos->col, 3u);
  EXPECT_FALSE(d.cell_position(cell(2)));
  EXPECT_EQ(d.sheet_name(kS2), "Other");
  EXPECT_FALSE(d.sheet_name(SheetId(9, 9)));
  EXPECT_FALSE(d.row_position(base::RowId(1, 1)));
  EXPECT_EQ(d.current_sheet(), kS1);
}

// Binding a formula to identities and showing it again through the mirror.
TEST_F(Resolvers, IdentityFormulaRoundTripsThroughBinderAndDisplay) {
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  base::IdAllocator alloc(base::Id128{0xAB, 0}, 1);
  mirror::NewCellIds ids;
  mirror::MirrorBinder b(m, kS1, ids, alloc);
  auto f = formula::parse_to_identity_formula("=A1+$B$2+Other!C3", b);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->refs.size(), 3u);
  EXPECT_EQ(std::get<formula::IdentityCellRef>(f->refs[0]).id, cell(1));
  // The new identities become cells the way a set-up would record them.
  ids.for_each(
      [&](const mirror::SheetPos& p, CellId c) { m.write_cell(p.sheet, c, p.row, p.col, CellValue(), nullptr); });
  mirror::MirrorReferenceDisplay d(m, kS1);
  EXPECT_EQ(formula::render_identity_formula_a1(*f, d, false), "=A1+$B$2+Other!C3");
  m.remove_cell(cell(1));
  EXPECT_EQ(formula::render_identity_formula_a1(*f, d, false), "=#REF!+$B$2+Other!C3");
}

TEST_F(Resolvers, BinderMintsOneIdentityPerEmptyPlaceAcrossThreads) {
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  base::IdAllocator alloc(base::Id128{0xAB, 0x1000}, 5);
  mirror::NewCellIds ids;
  mirror::MirrorBinder b(m, kS1, ids, alloc);
  EXPECT_EQ(b.bind_cell(kS1, 0, 0), cell(1));
  EXPECT_FALSE(b.error());
  std::vector<CellId> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      mirror::MirrorBinder local(m, kS1, ids, alloc);
      seen[t] = local.bind_cell(kS1, 7, 7);
    });
  for (auto& th : threads) th.join();
  for (const CellId& c : seen) EXPECT_EQ(c, seen[0]);
  EXPECT_EQ(seen[0], CellId(0xAB, 0x1000 | 5));
  EXPECT_EQ(b.bind_cell(kS1, 7, 8), CellId(0xAB, 0x1000 | 6));
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_FALSE(m.cell_id_at(kS1, 7, 7));  // the binder leaves the mirror alone
}

TEST_F(Resolvers, ConcurrentBindersNeverShareAnIdentity) {
  base::IdAllocator alloc(base::Id128{0xAB, 0}, 1);
  mirror::NewCellIds ids;
  std::vector<std::vector<CellId>> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      mirror::MirrorBinder b(m, kS1, ids, alloc);
      // Every thread binds the same 200 places, each from its own starting point.
      for (std::uint32_t i = 0; i < 200; ++i) seen[t].push_back(b.bind_cell(kS1, (i + 25 * t) % 200, 3));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_EQ(alloc.next(), 201u);
  for (int t = 0; t < 8; ++t)
    for (std::uint32_t i = 0; i < 200; ++i) EXPECT_EQ(seen[t][i], ids.find({kS1, (i + 25 * t) % 200, 3}));
}

TEST_F(Resolvers, BinderReportsAnExhaustedAllocator) {
  base::IdAllocator alloc(base::Id128{0xAB, 0}, ~std::uint64_t{0});
  mirror::NewCellIds ids;
  mirror::MirrorBinder b(m, kS1, ids, alloc);
  (void)b.bind_cell(kS1, 1, 1);
  auto r = b.try_bind_cell(kS1, 2, 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);
  EXPECT_TRUE(b.bind_cell(kS1, 3, 3).is_nil());
  ASSERT_TRUE(b.error());
  EXPECT_EQ(b.error()->kind, values::ComputeError::Kind::InvalidInput);
}

TEST_F(Resolvers, RangeRectanglesAreClippedToTheSheet) {
  struct Case {
    const char* formula;
    std::vector<RangeKey> want;
  };
  const std::vector<Case> cases = {
      {"=SUM(A1:B3)", {{kS1, 0, 0, 2, 1}}},
      {"=SUM(B3:A1)", {{kS1, 0, 0, 2, 1}}},
      {"=SUM(A:A)", {{kS1, 0, 0, 99, 0}}},
      {"=SUM(1:1)", {{kS1, 0, 0, 0, 25}}},
      {"=SUM(A90:A200)", {{kS1, 89, 0, 99, 0}}},
      {"=SUM(Other!A1:B2)+SUM(A1:A2)", {{kS2, 0, 0, 1, 1}, {kS1, 0, 0, 1, 0}}},
      {"=SUM(Nowhere!A1:B2)", {}},  // a missing sheet holds no range
      {"=(A1:A2)+-B1:B2", {{kS1, 0, 0, 1, 0}, {kS1, 0, 1, 1, 1}}},
      {"=A1+1", {}},
      // Wholly past the extent: kept within the grid, not shrunk to one cell.
      {"=SUM(A200:A300)", {{kS1, 199, 0, 299, 0}}},
  };
  for (const Case& c : cases) {
    auto got = rects(c.formula);
    EXPECT_EQ(got.size(), c.want.size()) << c.formula;
    for (const RangeKey& k : c.want) EXPECT_TRUE(got.contains(k)) << c.formula;
  }
}

TEST_F(Resolvers, RangesOnUnknownSheetsAreKeptOnlyWhenSmall) {
  const SheetId unknown(7, 7);
  EXPECT_EQ(rects("=SUM(A1:B3)", unknown).size(), 1u);
  EXPECT_TRUE(rects("=SUM(A1:B3)", unknown).contains(RangeKey{unknown, 0, 0, 2, 1}));
  EXPECT_TRUE(rects("=SUM(A1:A1002)", unknown).empty());
  EXPECT_TRUE(rects("=SUM(A:A)", unknown).empty());
  EXPECT_TRUE(rects("=SUM(A1:B3)", std::nullopt).empty());
}

TEST_F(Resolvers, IdentityBoundEndsAndSheetPrefixes) {
  m.write_cell(kS2, cell(1), 1, 1, num(1), nullptr);
  // A range whose two ends lie on different sheets adds nothing.
  formula::RangeRef mixed = range_ref(formula::ResolvedTarget{cell(1)}, formula::PositionalTarget{kS1, 0, 0});
  formula::ASTNode node(formula::node::Range{mixed});
  mirror::RangeKeySet out;
  mirror::RangeWalk walk{kS1, m, out};
  mirror::collect_range_rects(walk, node);
  EXPECT_TRUE(out.empty());
  // An unplaced identity skips only its own range.
  formula::NodeList args;
  args.push_back(formula::make_node(
      formula::node::Range{range_ref(formula::ResolvedTarget{cell(99)}, formula::PositionalTarget{kS1, 0, 0})}));
  args.push_back(formula::make_node(
      formula::node::Range{range_ref(formula::ResolvedTarget{cell(1)}, formula::PositionalTarget{kS2, 2, 2})}));
  formula::ASTNode fn(formula::node::Function{formula::FunctionName::owned("SUM"), std::move(args)});
  mirror::collect_range_rects(walk, fn);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(out.contains(RangeKey{kS2, 1, 1, 2, 2}));
  EXPECT_EQ(walk.current_sheet, kS1);
}

TEST(NameNodeId, DeterministicAndScoped) {
  const auto wb = mirror::name_node_id(mirror::NameScope::workbook(), "rate");
  EXPECT_EQ(wb.v.lo, mirror::kNameNodeLow);
  EXPECT_EQ(wb, mirror::name_node_id(mirror::NameScope::workbook(), "rate"));
  EXPECT_NE(wb, mirror::name_node_id(mirror::NameScope::of_sheet(kS1), "rate"));
  EXPECT_NE(mirror::name_node_id(mirror::NameScope::of_sheet(kS1), "rate"),
            mirror::name_node_id(mirror::NameScope::of_sheet(kS2), "rate"));
  EXPECT_NE(wb, mirror::name_node_id(mirror::NameScope::workbook(), "rates"));
  EXPECT_NE(mirror::name_node_id(mirror::NameScope::workbook(), "a"),
            mirror::name_node_id(mirror::NameScope::workbook(), std::string_view("a\0", 2)));
}

}  // namespace
}  // namespace mirror_test
