// Shape keys of formula texts, and copies of a parsed shape moved to other cells.
#include <gtest/gtest.h>

#include "formula/formula_shape.h"
#include "formula/identity_form.h"
#include "formula/parser.h"

using namespace formula;

namespace {

const SheetId kS{1, 1};

TEST(ShapeKey, EqualExactlyForCopiesOfOneFormula) {
  struct Case {
    std::string a;
    std::uint32_t a_row, a_col;
    std::string b;
    std::uint32_t b_row, b_col;
    bool same;
  };
  const std::vector<Case> cases = {
      {"=B1+A2", 1, 1, "=B5+A6", 5, 1, true},                // filled down
      {"=A1*2", 0, 1, "=B1*2", 0, 2, true},                  // filled across
      {"=$A$1+A1", 0, 1, "=$A$1+a7", 6, 1, true},            // fixed part, any case
      {"=$A1+A$1", 0, 1, "=$A2+B$1", 1, 2, true},            // mixed anchoring
      {"=Sheet2!A1", 0, 0, "=Sheet2!A9", 8, 0, true},        // another sheet
      {"=SUM(A:A)+COUNT(1:1)", 0, 1, "=SUM(A:A)+COUNT(1:1)", 4, 1, true},
      {"=A1", 0, 1, "=A1", 1, 1, false},                     // one cell read from two places
      {"=$A$1", 0, 1, "=$A$2", 1, 1, false},
      {"=\"A1\"", 0, 0, "=\"A2\"", 1, 0, false},             // texts are as written
      {"='A1'!B1", 0, 0, "='A2'!B2", 1, 0, false},           // so are quoted sheet names
      {"=SUM(A1:C)", 0, 3, "=SUM(A2:C)", 1, 3, false},       // a cell end paired with a column end
      {"=LOG10(A1)", 0, 1, "=LOG11(A2)", 1, 1, false},       // function names
      {"=A1+1", 0, 1, "=A2+2", 1, 1, false},
  };
  for (const Case& c : cases) {
    auto a = shape_key(c.a, c.a_row, c.a_col), b = shape_key(c.b, c.b_row, c.b_col);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(*a == *b, c.same) << c.a << " at " << c.a_row << "," << c.a_col << " vs " << c.b;
  }
}

TEST(ShapeKey, CountsTheReferencesItMoves) {
  EXPECT_EQ(shape_key("=SUM(A1:B2)+Sheet2!C3*$D$4", 0, 0)->refs, 4u);
  EXPECT_EQ(shape_key("=LOG10(2)+\"A1\"+SUM(A:A)+ZZZZ1+XFE1", 0, 0)->refs, 0u);
  // Table references follow the row without naming it: no shape.
  EXPECT_FALSE(shape_key("=Sales[@Price]*2", 3, 0));
}

// Places hold identities row * 100 + col + 1 on one sheet; row 50 and below is empty.
class Grid : public ReferenceResolver, public ShapeCells {
 public:
  static CellId id(std::uint32_t row, std::uint32_t col) { return CellId{0, row * 100ull + col + 1}; }
  CellRefTarget resolve_cell(std::optional<SheetId>, std::uint32_t row, std::uint32_t col) override {
    return ResolvedTarget{id(row, col)};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view) override { return std::nullopt; }
  std::optional<SheetId> current_sheet() override { return kS; }
  std::optional<ShapePlace> place_of(CellId cell) override {
    const std::uint64_t n = cell.value().lo - 1;
    return ShapePlace{kS, static_cast<std::uint32_t>(n / 100), static_cast<std::uint32_t>(n % 100)};
  }
  std::optional<CellId> cell_at(SheetId, std::uint32_t row, std::uint32_t col) override {
    if (row >= 50) return std::nullopt;
    return id(row, col);
  }
};

class GridBinder : public IdentityBinder {
 public:
  CellId bind_cell(SheetId, std::uint32_t row, std::uint32_t col) override { return Grid::id(row, col); }
  std::optional<SheetId> sheet_id_by_name(std::string_view) override { return std::nullopt; }
  SheetId current_sheet() override { return kS; }
};

struct Parsed {
  NodePtr root;
  IdentityFormula identity;
};

Parsed parse_at(const std::string& text) {
  Grid grid;
  GridBinder binder;
  auto parsed = parse_formula(text, &grid);
  auto identity = parse_to_identity_formula(text, binder);
  EXPECT_TRUE(parsed && identity) << text;
  return {std::move(parsed->root), std::move(*identity)};
}

TEST(FormulaShape, CopiesEqualTheirOwnParse) {
  // Each formula is written at row 5, column 3, then read as filled to other cells.
  struct Copy {
    std::string text;
    std::uint32_t row, col;
  };
  const std::vector<std::pair<std::string, std::vector<Copy>>> fills = {
      {"=SUM(A6:B6)+$A$1*C$2-$B5", {{"=SUM(A7:B7)+$A$1*C$2-$B6", 6, 3}, {"=SUM(B6:C6)+$A$1*D$2-$B5", 5, 4}}},
      {"=IF(A6>0,SUM(A$1:A6),A1:A2)", {{"=IF(A10>0,SUM(A$1:A10),A5:A6)", 9, 3}}},
  };
  for (const auto& [text, copies] : fills) {
    Parsed model = parse_at(text);
    Grid grid;
    auto shape = make_shape(*model.root, model.identity, 5, 3, shape_key(text, 5, 3)->refs, grid);
    ASSERT_TRUE(shape) << text;
    for (const Copy& c : copies) {
      EXPECT_TRUE(*shape_key(text, 5, 3) == *shape_key(c.text, c.row, c.col)) << c.text;
      auto copy = instantiate(*shape, c.row, c.col, grid);
      ASSERT_TRUE(copy) << c.text;
      Parsed own = parse_at(c.text);
      EXPECT_TRUE(*copy->root == *own.root) << c.text;
      EXPECT_EQ(copy->identity, own.identity) << c.text;
    }
  }
}

TEST(FormulaShape, DeclinesWhatItCannotCopy) {
  Parsed model = parse_at("=A1+B6");
  Grid grid;
  auto shape = make_shape(*model.root, model.identity, 5, 3, 2, grid);
  ASSERT_TRUE(shape);
  EXPECT_FALSE(instantiate(*shape, 2, 3, grid));    // A1 moved three rows up leaves the grid
  EXPECT_FALSE(instantiate(*shape, 2, 0, grid));    // so does a column to the left of A
  EXPECT_FALSE(instantiate(*shape, 50, 3, grid));   // a place without an identity
  EXPECT_TRUE(instantiate(*shape, 10, 3, grid));
  // A count of moved references other than the parse's: the key missed one.
  EXPECT_FALSE(make_shape(*model.root, model.identity, 5, 3, 1, grid));
}

}  // namespace
