// Conversion of formulas to identity form, and back to A1 text.
#include <gtest/gtest.h>

#include <map>

#include "formula/identity_form.h"

using namespace formula;

namespace {

const SheetId kS{1, 1};
const SheetId kOther{2, 2};

// Mints one identity per place; knows rows and columns only when asked to.
class FakeBinder : public IdentityBinder, public ReferenceDisplay {
 public:
  std::map<std::tuple<SheetId, std::uint32_t, std::uint32_t>, CellId> ids;
  std::map<CellId, CellPosition> places;
  bool axes = false;

  CellId bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) override {
    auto [it, fresh] = ids.try_emplace({sheet, row, col}, CellId{9, ids.size() + 1});
    if (fresh) places[it->second] = {sheet, row, col};
    return it->second;
  }
  std::optional<RowId> row_id_at(SheetId s, std::uint32_t row) override {
    if (!axes) return IdentityBinder::row_id_at(s, row);
    return RowId{5, row};
  }
  std::optional<ColId> col_id_at(SheetId s, std::uint32_t col) override {
    if (!axes) return IdentityBinder::col_id_at(s, col);
    return ColId{6, col};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    if (name == "Other") return kOther;
    if (name == "S") return kS;
    return std::nullopt;
  }
  SheetId current_sheet() override { return kS; }

  std::optional<CellPosition> cell_position(CellId id) override {
    auto it = places.find(id);
    if (it == places.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::uint32_t> row_position(RowId id) override { return axes ? std::optional(id.v.lo) : std::nullopt; }
  std::optional<std::uint32_t> col_position(ColId id) override { return axes ? std::optional(id.v.lo) : std::nullopt; }
  std::optional<std::string> sheet_name(SheetId s) override { return s == kS ? "S" : "Other"; }
};

CellId id_at(FakeBinder& b, std::uint32_t row, std::uint32_t col, SheetId s = kS) { return b.ids.at({s, row, col}); }

}  // namespace

TEST(IdentityForm, TemplatesAndReferences) {
  FakeBinder b;
  auto f = parse_to_identity_formula("=SUM(A1:B2)*C1", b);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->template_text, "SUM({0})*{1}");
  ASSERT_EQ(f->refs.size(), 2u);
  EXPECT_EQ(f->refs[0], IdentityRef(IdentityRangeRef{id_at(b, 0, 0), id_at(b, 1, 1)}));
  EXPECT_EQ(f->refs[1], IdentityRef(IdentityCellRef{id_at(b, 0, 2)}));

  auto twice = parse_to_identity_formula("=$A$1+A1", b);
  EXPECT_EQ(twice->template_text, "{0}+{1}");
  EXPECT_EQ(twice->refs[0], IdentityRef(IdentityCellRef{id_at(b, 0, 0), true, true}));
  EXPECT_EQ(twice->refs[1], IdentityRef(IdentityCellRef{id_at(b, 0, 0), false, false}));

  auto other = parse_to_identity_formula("=Other!A1", b);
  EXPECT_EQ(other->template_text, "{0}");
  EXPECT_EQ(other->refs[0], IdentityRef(IdentityCellRef{id_at(b, 0, 0, kOther)}));
  auto gone = parse_to_identity_formula("=Nope!A1+1", b);
  EXPECT_EQ(gone->template_text, "#REF!+1");
  EXPECT_TRUE(gone->refs.empty());

  const std::pair<const char*, const char*> texts[] = {
      {"=Sales[Amount]", "Sales[[Amount]]"}, {"=1e20", "100000000000000000000"}, {"=0.5", "0.5"},
      {"=-3", "-3"},                          {"=1e999", "1E+999"},               {"=(A1,B2) C3", "({0},{1}) {2}"},
      {"=Other!Rate*2", "Other!Rate*2"},      {"=A1:Other!B2", "{0}: {1}"},       {"=A1:INDEX(B1:B9,1)", "{0}:INDEX({1},1)"},
  };
  for (const auto& [in, out] : texts) {
    auto f = parse_to_identity_formula(in, b);
    ASSERT_TRUE(f) << in;
    EXPECT_EQ(f->template_text, out) << in;
  }
}

TEST(IdentityForm, WholeRowsAndColumns) {
  FakeBinder b;
  auto no_cols = parse_to_identity_formula("=SUM(A:A)", b);
  ASSERT_FALSE(no_cols);
  EXPECT_EQ(no_cols.error().text(), "Parse error at position 0: column 0 exceeds maximum (16384)");
  EXPECT_EQ(no_cols.error().end, 0u);
  EXPECT_EQ(parse_to_identity_formula("=SUM(3:4)", b).error().message(), "row 2 exceeds maximum (1048576)");
  auto bad = parse_to_identity_formula("=1+", b);
  EXPECT_EQ(bad.error().text(), "Parse error at position 3: expected an operand after operator");

  b.axes = true;
  auto f = parse_to_identity_formula("=SUM($C:$C,B:D,5:5,2:$9)", b);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->template_text, "SUM({0},{1},{2},{3})");
  EXPECT_EQ(f->refs[0], IdentityRef(IdentityFullColRef{ColId{6, 2}, true}));
  EXPECT_EQ(f->refs[1], IdentityRef(IdentityColRangeRef{ColId{6, 1}, ColId{6, 3}, false, false}));
  EXPECT_EQ(f->refs[2], IdentityRef(IdentityFullRowRef{RowId{5, 4}, false}));
  EXPECT_EQ(f->refs[3], IdentityRef(IdentityRowRangeRef{RowId{5, 1}, RowId{5, 8}, false, true}));
  EXPECT_EQ(render_identity_formula_a1(*f, b, false), "=SUM($C:$C,B:D,5:5,2:$9)");
}

TEST(IdentityForm, Flags) {
  FakeBinder b;
  auto flags = [&](const char* text) {
    auto f = parse_to_identity_formula(text, b);
    EXPECT_TRUE(f) << text;
    return std::pair{f->is_dynamic_array, f->is_volatile};
  };
  EXPECT_EQ(flags("=NOW()+1"), std::pair(false, true));
  EXPECT_EQ(flags("=sort(A1:A3)"), std::pair(true, false));
  EXPECT_EQ(flags("=LET(f,NOW,f)"), std::pair(false, false));
  EXPECT_EQ(flags("=IF(A1,-UNIQUE(B1:B3),(RAND()))"), std::pair(true, true));
  EXPECT_EQ(flags("=(LAMBDA(x,OFFSET(x,1,1)))(A1)"), std::pair(false, true));
  EXPECT_EQ(flags("=Other!A1:INDIRECT(\"B2\")"), std::pair(false, true));
  EXPECT_EQ(flags("=T[NOW]"), std::pair(false, false));
}

TEST(IdentityForm, RoundTripsThroughA1Text) {
  FakeBinder b;
  for (const char* text : {"=SUM(A1:B2)*$C$1", "=Other!A1+S!B2", "=IF(A1>0,\"{0}\",A$2)", "=A1*{0}", "=A1*{12;3}",
                           "=T[[{0}]]&A1", "=A1: C", "=INDEX(Other!A1:B9,2,1)", "=\"a'b\"&'Other'!C3"}) {
    auto f = parse_to_identity_formula(text, b);
    ASSERT_TRUE(f) << text;
    std::string a1 = render_identity_formula_a1(*f, b, false);
    auto again = parse_to_identity_formula(a1, b);
    ASSERT_TRUE(again) << a1;
    EXPECT_EQ(*again, *f) << text << " -> " << a1;
  }
  // Literal text and array constants never read as placeholders.
  EXPECT_EQ(render_identity_formula_a1(*parse_to_identity_formula("=A1*{0}", b), b, false), "=A1*{ 0}");
  EXPECT_EQ(render_identity_formula_a1(*parse_to_identity_formula("=A1&\"{0}\"", b), b, false), "=A1&\"{0}\"");
  EXPECT_EQ(render_identity_formula_a1(*parse_to_identity_formula("=T[[{0}]]+A1", b), b, false), "=T[['{0}']]+A1");
}
