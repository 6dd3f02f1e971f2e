// Defined names: scopes, keys, node identities, resolution and constants.
#include <gtest/gtest.h>

#include <cmath>

#include "mirror/cell_mirror.h"
#include "mirror/name_index.h"
#include "mirror_fixture.h"

namespace {

using namespace mirror_test;
using mirror::NameScope;
using mirror::NameTarget;
namespace nt = mirror::name_target;

mirror::NameEntry entry(std::string name, std::optional<std::string> raw = std::nullopt,
                        std::vector<formula::IdentityRef> refs = {}) {
  mirror::NameEntry e;
  e.name = std::move(name);
  e.raw_expression = std::move(raw);
  e.refers_to.refs = std::move(refs);
  return e;
}

TEST(NameIndex, SheetScopeHidesWorkbookScope) {
  CellMirror m;
  m.insert_sheet(kS1, "Sheet1", 10, 10);
  m.insert_sheet(kS2, "Sheet2", 10, 10);
  m.names().register_name(NameScope::workbook(), "Rate", entry("Rate", "=1"));
  m.names().register_name(NameScope::of_sheet(kS1), "rate", entry("rate", "=2"));
  auto value_of = [&](SheetId s, std::string_view name) {
    NameTarget t = mirror::lookup_name_for_evaluation(m, s, name);
    return std::get<nt::Value>(t).value.as_number();
  };
  EXPECT_EQ(value_of(kS1, "RATE"), 2.0);
  EXPECT_EQ(value_of(kS2, "Rate"), 1.0);
  EXPECT_TRUE(std::holds_alternative<nt::NotFound>(mirror::lookup_name_for_evaluation(m, kS1, "Räte")));
  auto scopes = m.scopes_defining_name("rate");
  EXPECT_EQ(scopes.size(), 2u);
  EXPECT_TRUE(m.scopes_defining_name("nothing").empty());
}

TEST(NameIndex, ReRegisterUnregisterAndNodeIds) {
  mirror::NameIndex idx;
  const NameScope wb = NameScope::workbook();
  idx.register_name(wb, "Tax", entry("Tax", "=1"));
  idx.register_name(wb, "TAX", entry("TAX", "=2"));
  ASSERT_EQ(idx.scope_table(wb)->size(), 1u);
  EXPECT_EQ(idx.scope_table(wb)->begin()->second.name, "TAX");
  EXPECT_EQ(idx.name_nodes().size(), 1u);
  const auto id = idx.node_id_of(wb, "tax");
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, mirror::name_node_id(wb, "tax"));
  EXPECT_EQ(id->v.lo, mirror::kNameNodeLow);
  EXPECT_NE(*id, mirror::name_node_id(NameScope::of_sheet(kS1), "tax"));
  idx.unregister(wb, "never");
  EXPECT_EQ(idx.name_nodes().size(), 1u);
  idx.unregister(wb, "Tax");
  EXPECT_FALSE(idx.node_id_of(wb, "tax"));
  EXPECT_TRUE(idx.name_nodes().empty());
  ASSERT_NE(idx.scope_table(wb), nullptr);  // the scope's table stays, empty
  EXPECT_TRUE(idx.scope_table(wb)->empty());
}

TEST(NameIndex, ResolvesReferencesAndFallsBackToTheRawText) {
  CellMirror m;
  m.insert_sheet(kS1, "Sheet1", 10, 6);
  m.write_cell(kS1, cell(1), 2, 1, num(1), nullptr);
  m.write_cell(kS1, cell(2), 0, 3, num(1), nullptr);
  const auto cell_ref = formula::IdentityCellRef{cell(1)};
  EXPECT_EQ(std::get<nt::Cell>(mirror::resolve_name_target(m, kS1, entry("a", std::nullopt, {cell_ref}))),
            (nt::Cell{kS1, 2, 1}));
  // Corners are not reordered.
  const auto range_ref = formula::IdentityRangeRef{cell(1), cell(2)};
  EXPECT_EQ(std::get<nt::Range>(mirror::resolve_name_target(m, kS1, entry("b", std::nullopt, {range_ref}))),
            (nt::Range{kS1, 2, 1, 0, 3}));
  // A deleted cell: the raw text decides.
  const auto gone = formula::IdentityCellRef{cell(99)};
  NameTarget t = mirror::resolve_name_target(m, kS1, entry("c", "=5", {gone}));
  EXPECT_EQ(std::get<nt::Value>(t).value.as_number(), 5.0);
  t = mirror::resolve_name_target(m, kS1, entry("d", "=Sheet1!A1+1", {gone}));
  EXPECT_EQ(std::get<nt::Expression>(t).text, "=Sheet1!A1+1");
  t = mirror::resolve_name_target(m, kS1, entry("e", std::nullopt, {gone}));
  EXPECT_EQ(std::get<nt::Error>(t).kind, values::CellErrorKind::Ref);
}

TEST(ParseNameConstant, Table) {
  using values::CellErrorKind;
  struct Case {
    const char* text;
    std::optional<CellValue> want;  // none: not a constant
  };
  const Case cases[] = {
      {"  = TRUE  ", CellValue::boolean(true)},
      {"false", CellValue::boolean(false)},
      {"#n/a", CellValue::error(CellErrorKind::Na)},
      {"=#DIV/0!", CellValue::error(CellErrorKind::Div0)},
      {"#SPILL!", std::nullopt},
      {"\"say \"\"hi\"\"\"", CellValue::text("say \"hi\"")},
      {"\"a\"b\"", std::nullopt},
      {"1e400", CellValue::error(CellErrorKind::Num)},
      {"1e-400", num(0)},
      {"-0", num(0)},
      {"+2.5e1", num(25)},
      {".5", num(0.5)},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"", std::nullopt},
      {"=", std::nullopt},
      {"Sheet1!A1", std::nullopt},
      {"{1,2;3}", std::nullopt},  // ragged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = mirror::parse_name_constant(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    ASSERT_EQ(got->tag(), c.want->tag());
    if (got->is_number()) {
      EXPECT_EQ(got->as_number(), c.want->as_number());
      EXPECT_FALSE(std::signbit(got->as_number()));
    } else if (got->is_text()) {
      EXPECT_EQ(got->text_view(), c.want->text_view());
    } else if (got->is_error()) {
      EXPECT_EQ(got->error_kind(), c.want->error_kind());
    } else {
      EXPECT_EQ(got->as_boolean(), c.want->as_boolean());
    }
  }
}

TEST(ParseNameConstant, Arrays) {
  auto a = mirror::parse_name_constant("{1,2;3,4}");
  ASSERT_TRUE(a && a->is_array());
  EXPECT_EQ(a->as_array().rows(), 2u);
  EXPECT_EQ(a->as_array().cols(), 2u);
  EXPECT_EQ(a->as_array().at(1, 0).as_number(), 3.0);
  auto b = mirror::parse_name_constant("{1, x }");
  ASSERT_TRUE(b && b->is_array());
  EXPECT_EQ(b->as_array().at(0, 0).as_number(), 1.0);
  EXPECT_EQ(b->as_array().at(0, 1).text_view(), "x");
}

}  // namespace
