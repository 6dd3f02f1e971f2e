// The formula syntax tree. Children are owned through unique_ptr so every node
// keeps its address for the tree's whole life (caches key on node addresses).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/id.h"
#include "formula/function_names.h"
#include "values/cell_value.h"

namespace formula {

using base::CellId;
using base::SheetId;
using values::CellErrorKind;

inline constexpr std::uint32_t kLastRow = 1048575;  // 0-based
inline constexpr std::uint32_t kLastCol = 16383;    // 0-based

// A reference end bound to a cell identity.
struct ResolvedTarget {
  CellId id;
  friend bool operator==(const ResolvedTarget&, const ResolvedTarget&) = default;
};
// A reference end by place; no sheet means the formula's (or the enclosing prefix's) sheet.
struct PositionalTarget {
  std::optional<SheetId> sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const PositionalTarget&, const PositionalTarget&) = default;
};
using CellRefTarget = std::variant<ResolvedTarget, PositionalTarget>;

struct CellRefNode {
  CellRefTarget reference;
  bool abs_row = false;
  bool abs_col = false;
  friend bool operator==(const CellRefNode&, const CellRefNode&) = default;
};

struct AbsFlags {
  bool row = false;
  bool col = false;
  friend bool operator==(const AbsFlags&, const AbsFlags&) = default;
};

enum class RangeType : std::uint8_t { CellRange, ColumnRange, RowRange };

struct RangeRef {
  CellRefTarget start;
  CellRefTarget end;
  AbsFlags abs_start;
  AbsFlags abs_end;
  RangeType range_type = RangeType::CellRange;
  friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

enum class BinaryOperator : std::uint8_t { Add, Sub, Mul, Div, Pow, Concat, Eq, Neq, Lt, Gt, Lte, Gte, Intersect };
enum class UnaryOperator : std::uint8_t { Plus, Minus, Percent };

std::string_view operator_text(BinaryOperator op);

enum class SpecialItem : std::uint8_t { All, Data, Headers, Totals, ThisRow };

namespace spec {
struct Column {
  std::string name;
  friend bool operator==(const Column&, const Column&) = default;
};
struct ColumnRange {
  std::string start;
  std::string end;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};
struct ThisRow {
  friend bool operator==(const ThisRow&, const ThisRow&) = default;
};
struct Special {
  SpecialItem item;
  friend bool operator==(const Special&, const Special&) = default;
};
}  // namespace spec
using StructuredRefSpecifier = std::variant<spec::Column, spec::ColumnRange, spec::ThisRow, spec::Special>;

struct StructuredRef {
  std::string table_name;
  std::vector<StructuredRefSpecifier> specifiers;
  friend bool operator==(const StructuredRef&, const StructuredRef&) = default;
};

struct ASTNode;
using NodePtr = std::unique_ptr<ASTNode>;
using NodeList = std::vector<NodePtr>;

namespace node {
struct Number { double value; };
struct Text { std::string value; };
struct Boolean { bool value; };
struct Error { CellErrorKind kind; };
struct CellReference { CellRefNode ref; };
struct Range { RangeRef range; };
struct SheetRef { SheetId sheet; NodePtr inner; };
struct UnresolvedSheetRef { std::string sheet_name; NodePtr inner; };
struct StructuredRef { formula::StructuredRef ref; };
struct BinaryOp { BinaryOperator op; NodePtr left; NodePtr right; };
struct UnaryOp { UnaryOperator op; NodePtr operand; };
struct Function { FunctionName name; NodeList args; };
struct Paren { NodePtr inner; };
struct Identifier { std::string name; };
struct Array { std::vector<NodeList> rows; };
struct CallExpression { NodePtr callee; NodeList args; };
struct Omitted {};
struct RangeOp { NodePtr start; NodePtr end; };
struct Union { NodeList ranges; };
}  // namespace node

// Tag order; walkers distinguish the alternatives in this order.
enum class NodeKind : std::uint8_t {
  Number, Text, Boolean, Error, CellReference, Range, SheetRef, UnresolvedSheetRef, StructuredRef,
  BinaryOp, UnaryOp, Function, Paren, Identifier, Array, CallExpression, Omitted, RangeOp, Union,
};

struct ASTNode {
  using Variant = std::variant<node::Number, node::Text, node::Boolean, node::Error, node::CellReference, node::Range,
                               node::SheetRef, node::UnresolvedSheetRef, node::StructuredRef, node::BinaryOp,
                               node::UnaryOp, node::Function, node::Paren, node::Identifier, node::Array,
                               node::CallExpression, node::Omitted, node::RangeOp, node::Union>;
  Variant v;

  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, ASTNode>)
  explicit ASTNode(T&& alt) : v(std::forward<T>(alt)) {}
  ASTNode(ASTNode&&) noexcept = default;
  ASTNode& operator=(ASTNode&&) noexcept = default;
  ASTNode(const ASTNode&) = delete;
  ASTNode& operator=(const ASTNode&) = delete;

  NodeKind kind() const { return static_cast<NodeKind>(v.index()); }
  template <class T>
  bool is() const { return std::holds_alternative<T>(v); }
  template <class T>
  const T* get_if() const { return std::get_if<T>(&v); }
  template <class T>
  T* get_if() { return std::get_if<T>(&v); }
  template <class T>
  const T& as() const { return std::get<T>(v); }

  NodePtr clone() const;
  // Deep structural equality (numbers compare by value).
  friend bool operator==(const ASTNode& a, const ASTNode& b);
};

template <class T>
NodePtr make_node(T&& alt) {
  return std::make_unique<ASTNode>(std::forward<T>(alt));
}

std::string_view node_kind_name(NodeKind kind);

// Whether the node is one of the reference kinds that take part in intersection and unions.
bool is_reference_like(const ASTNode& n);

}  // namespace formula
