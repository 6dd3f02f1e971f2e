// Formula shapes: filled-down and filled-across copies of one formula differ
// only by where their relative references point. A shape is parsed once; its
// other cells get the parsed tree and identity form by moving each relative
// reference by the cell's offset from the parsed one.
//
//   auto key = formula::shape_key(text, row, col);       // equal keys, one shape
//   auto shape = formula::make_shape(root, identity, row, col, key->refs, cells);
//   auto copy = formula::instantiate(*shape, other_row, other_col, cells);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/ast.h"
#include "formula/identity.h"

namespace formula {

struct ShapeKey {
  // The text with every cell reference written relative to the formula's
  // cell (absolute parts kept); formulas with equal keys share a shape.
  std::string text;
  // How many cell references the key made relative.
  std::uint32_t refs = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// None for text a shape cannot stand for (table references, whose meaning
// follows the row without a cell reference in the text).
std::optional<ShapeKey> shape_key(std::string_view text, std::uint32_t row, std::uint32_t col);

struct ShapePlace {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// Where identities are, and which identity a place holds (none: the copy
// declines rather than make one).
class ShapeCells {
 public:
  virtual ~ShapeCells() = default;
  virtual std::optional<ShapePlace> place_of(CellId cell) = 0;
  virtual std::optional<CellId> cell_at(SheetId sheet, std::uint32_t row, std::uint32_t col) = 0;
};

struct FormulaShape {
  const ASTNode* root = nullptr;
  const IdentityFormula* identity = nullptr;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  // The places of the tree's reference ends and the identity form's, in walk order.
  std::vector<ShapePlace> tree_places;
  std::vector<ShapePlace> identity_places;
};

// The shape of a parsed formula at (row, col); none when the tree holds a
// reference the key did not see (a count other than `key_refs`) or one not
// bound to an identity. Keeps pointers to `root` and `identity`.
std::optional<FormulaShape> make_shape(const ASTNode& root, const IdentityFormula& identity, std::uint32_t row,
                                       std::uint32_t col, std::uint32_t key_refs, ShapeCells& cells);

struct ShapeCopy {
  NodePtr root;
  IdentityFormula identity;
};

// The shape's formula as the cell at (row, col) holds it; none when a moved
// reference leaves the grid or lands on a place without an identity.
std::optional<ShapeCopy> instantiate(const FormulaShape& shape, std::uint32_t row, std::uint32_t col,
                                     ShapeCells& cells);

}  // namespace formula
