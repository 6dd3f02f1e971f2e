// A1 display of identity formulas.
#include <gtest/gtest.h>

#include <map>

#include "formula/identity.h"

using namespace formula;

namespace {

const SheetId kHere{1, 1};
const SheetId kOther{2, 2};

class FakeDisplay : public ReferenceDisplay {
 public:
  std::map<CellId, CellPosition> cells;
  std::map<SheetId, std::string> names{{kHere, "Data"}, {kOther, "Q1 Data"}};
  std::map<RowId, std::uint32_t> rows;
  std::map<ColId, std::uint32_t> cols;
  bool rows_and_cols = false;

  std::optional<CellPosition> cell_position(CellId id) override {
    auto it = cells.find(id);
    if (it == cells.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::uint32_t> row_position(RowId id) override {
    if (!rows_and_cols || !rows.contains(id)) return ReferenceDisplay::row_position(id);
    return rows[id];
  }
  std::optional<std::uint32_t> col_position(ColId id) override {
    if (!rows_and_cols || !cols.contains(id)) return ReferenceDisplay::col_position(id);
    return cols[id];
  }
  std::optional<std::string> sheet_name(SheetId s) override {
    auto it = names.find(s);
    if (it == names.end()) return std::nullopt;
    return it->second;
  }
  SheetId current_sheet() override { return kHere; }
};

IdentityFormula idf(std::string t, std::vector<IdentityRef> refs) { return {std::move(t), std::move(refs)}; }

}  // namespace

TEST(IdentityRender, CellsRangesAndSheets) {
  FakeDisplay d;
  d.cells[CellId{0, 1}] = {kHere, 1, 2};   // C2
  d.cells[CellId{0, 2}] = {kHere, 9, 27};  // AB10
  d.cells[CellId{0, 3}] = {kOther, 0, 0};  // A1 elsewhere
  auto f = idf("SUM({0})", {IdentityCellRef{CellId{0, 1}}});
  EXPECT_EQ(render_identity_formula_a1(f, d, false), "=SUM(C2)");
  EXPECT_EQ(render_identity_formula_a1(f, d, true), "=SUM(Data!C2)");

  auto other = idf("{0}+{1}", {IdentityCellRef{CellId{0, 3}, true, true}, IdentityCellRef{CellId{0, 2}, false, true}});
  EXPECT_EQ(render_identity_formula_a1(other, d, false), "='Q1 Data'!$A$1+$AB10");

  auto range = idf("SUM({0})", {IdentityRangeRef{CellId{0, 1}, CellId{0, 2}, true, false, false, true}});
  EXPECT_EQ(render_identity_formula_a1(range, d, false), "=SUM(C$2:$AB10)");

  d.names.erase(kOther);  // a sheet without a name: no prefix
  EXPECT_EQ(render_identity_formula_a1(other, d, false), "=$A$1+$AB10");
}

TEST(IdentityRender, MissingPlacesShowRefErrors) {
  FakeDisplay d;
  d.cells[CellId{0, 1}] = {kOther, 0, 0};
  auto gone = idf("{0}*2+{1}", {IdentityCellRef{CellId{0, 9}}, IdentityRangeRef{CellId{0, 1}, CellId{0, 9}}});
  EXPECT_EQ(render_identity_formula_a1(gone, d, false), "=#REF!*2+#REF!");

  auto rows_cols = idf("SUM({0},{1},{2},{3})", {IdentityFullRowRef{RowId{0, 5}, false}, IdentityRowRangeRef{RowId{0, 5}, RowId{0, 6}, true, false},
                                                    IdentityFullColRef{ColId{0, 2}, true}, IdentityColRangeRef{ColId{0, 2}, ColId{0, 3}, false, true}});
  EXPECT_EQ(render_identity_formula_a1(rows_cols, d, false), "=SUM(#REF!,#REF!,#REF!,#REF!)");  // default answers
  d.rows_and_cols = true;
  d.rows[RowId{0, 5}] = 4;
  d.rows[RowId{0, 6}] = 9;
  d.cols[ColId{0, 2}] = 2;
  d.cols[ColId{0, 3}] = 26;
  EXPECT_EQ(render_identity_formula_a1(rows_cols, d, true), "=SUM(5:5,$5:10,$C:$C,C:$AA)");
}

TEST(IdentityRender, PlaceholdersAndTemplateText) {
  FakeDisplay d;
  d.cells[CellId{0, 1}] = {kHere, 0, 0};
  std::vector<IdentityRef> one{IdentityCellRef{CellId{0, 1}}};
  EXPECT_EQ(render_identity_formula_a1(idf("{1}", one), d, false), "=#REF!");
  EXPECT_EQ(render_identity_formula_a1(idf("{x}&{}&{0", one), d, false), "={x}&{}&{0");
  EXPECT_EQ(render_identity_formula_a1(idf("{000}", one), d, false), "=A1");
  EXPECT_EQ(render_identity_formula_a1(idf("{99999999999999999999999}", one), d, false),
            "={99999999999999999999999}");
  EXPECT_EQ(render_identity_formula_a1(idf("\"café\"&{0}", one), d, false), "=\"café\"&A1");
  // Placeholder-like text inside a text literal stays text.
  EXPECT_EQ(render_identity_formula_a1(idf("{0}&\"{0}\"&\"a\"\"{0}\"", one), d, false), "=A1&\"{0}\"&\"a\"\"{0}\"");
}
