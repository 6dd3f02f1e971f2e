#include "formula/ast.h"

#include <array>

namespace formula {
namespace {

NodePtr clone_ptr(const NodePtr& p) { return p ? p->clone() : nullptr; }

NodeList clone_list(const NodeList& list) {
  NodeList out;
  out.reserve(list.size());
  for (const auto& n : list) out.push_back(clone_ptr(n));
  return out;
}

bool ptr_equal(const NodePtr& a, const NodePtr& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool list_equal(const NodeList& a, const NodeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!ptr_equal(a[i], b[i])) return false;
  return true;
}

struct Cloner {
  ASTNode::Variant operator()(const node::Number& n) const { return n; }
  ASTNode::Variant operator()(const node::Text& n) const { return n; }
  ASTNode::Variant operator()(const node::Boolean& n) const { return n; }
  ASTNode::Variant operator()(const node::Error& n) const { return n; }
  ASTNode::Variant operator()(const node::CellReference& n) const { return n; }
  ASTNode::Variant operator()(const node::Range& n) const { return n; }
  ASTNode::Variant operator()(const node::SheetRef& n) const { return node::SheetRef{n.sheet, clone_ptr(n.inner)}; }
  ASTNode::Variant operator()(const node::UnresolvedSheetRef& n) const {
    return node::UnresolvedSheetRef{n.sheet_name, clone_ptr(n.inner)};
  }
  ASTNode::Variant operator()(const node::StructuredRef& n) const { return n; }
  ASTNode::Variant operator()(const node::BinaryOp& n) const {
    return node::BinaryOp{n.op, clone_ptr(n.left), clone_ptr(n.right)};
  }
  ASTNode::Variant operator()(const node::UnaryOp& n) const { return node::UnaryOp{n.op, clone_ptr(n.operand)}; }
  ASTNode::Variant operator()(const node::Function& n) const { return node::Function{n.name, clone_list(n.args)}; }
  ASTNode::Variant operator()(const node::Paren& n) const { return node::Paren{clone_ptr(n.inner)}; }
  ASTNode::Variant operator()(const node::Identifier& n) const { return n; }
  ASTNode::Variant operator()(const node::Array& n) const {
    node::Array out;
    out.rows.reserve(n.rows.size());
    for (const auto& row : n.rows) out.rows.push_back(clone_list(row));
    return out;
  }
  ASTNode::Variant operator()(const node::CallExpression& n) const {
    return node::CallExpression{clone_ptr(n.callee), clone_list(n.args)};
  }
  ASTNode::Variant operator()(const node::Omitted& n) const { return n; }
  ASTNode::Variant operator()(const node::RangeOp& n) const {
    return node::RangeOp{clone_ptr(n.start), clone_ptr(n.end)};
  }
  ASTNode::Variant operator()(const node::Union& n) const { return node::Union{clone_list(n.ranges)}; }
};

struct Equal {
  const ASTNode::Variant& other;
  template <class T>
  const T& o() const { return std::get<T>(other); }
  bool operator()(const node::Number& n) const { return n.value == o<node::Number>().value; }
  bool operator()(const node::Text& n) const { return n.value == o<node::Text>().value; }
  bool operator()(const node::Boolean& n) const { return n.value == o<node::Boolean>().value; }
  bool operator()(const node::Error& n) const { return n.kind == o<node::Error>().kind; }
  bool operator()(const node::CellReference& n) const { return n.ref == o<node::CellReference>().ref; }
  bool operator()(const node::Range& n) const { return n.range == o<node::Range>().range; }
  bool operator()(const node::SheetRef& n) const {
    return n.sheet == o<node::SheetRef>().sheet && ptr_equal(n.inner, o<node::SheetRef>().inner);
  }
  bool operator()(const node::UnresolvedSheetRef& n) const {
    const auto& b = o<node::UnresolvedSheetRef>();
    return n.sheet_name == b.sheet_name && ptr_equal(n.inner, b.inner);
  }
  bool operator()(const node::StructuredRef& n) const { return n.ref == o<node::StructuredRef>().ref; }
  bool operator()(const node::BinaryOp& n) const {
    const auto& b = o<node::BinaryOp>();
    return n.op == b.op && ptr_equal(n.left, b.left) && ptr_equal(n.right, b.right);
  }
  bool operator()(const node::UnaryOp& n) const {
    const auto& b = o<node::UnaryOp>();
    return n.op == b.op && ptr_equal(n.operand, b.operand);
  }
  bool operator()(const node::Function& n) const {
    const auto& b = o<node::Function>();
    return n.name == b.name && list_equal(n.args, b.args);
  }
  bool operator()(const node::Paren& n) const { return ptr_equal(n.inner, o<node::Paren>().inner); }
  bool operator()(const node::Identifier& n) const { return n.name == o<node::Identifier>().name; }
  bool operator()(const node::Array& n) const {
    const auto& b = o<node::Array>();
    if (n.rows.size() != b.rows.size()) return false;
    for (std::size_t i = 0; i < n.rows.size(); ++i)
      if (!list_equal(n.rows[i], b.rows[i])) return false;
    return true;
  }
  bool operator()(const node::CallExpression& n) const {
    const auto& b = o<node::CallExpression>();
    return ptr_equal(n.callee, b.callee) && list_equal(n.args, b.args);
  }
  bool operator()(const node::Omitted&) const { return true; }
  bool operator()(const node::RangeOp& n) const {
    const auto& b = o<node::RangeOp>();
    return ptr_equal(n.start, b.start) && ptr_equal(n.end, b.end);
  }
  bool operator()(const node::Union& n) const { return list_equal(n.ranges, o<node::Union>().ranges); }
};

}  // namespace

std::string_view operator_text(BinaryOperator op) {
  static constexpr std::array<std::string_view, 13> kText = {"+", "-", "*", "/", "^",  "&", "=",
                                                             "<>", "<", ">", "<=", ">=", " "};
  return kText[static_cast<std::size_t>(op)];
}

NodePtr ASTNode::clone() const { return std::make_unique<ASTNode>(std::visit(Cloner{}, v)); }

bool operator==(const ASTNode& a, const ASTNode& b) {
  if (a.v.index() != b.v.index()) return false;
  return std::visit(Equal{b.v}, a.v);
}

std::string_view node_kind_name(NodeKind kind) {
  static constexpr std::array<std::string_view, 19> kNames = {
      "Number", "Text",   "Boolean", "Error",      "CellReference", "Range",          "SheetRef",
      "UnresolvedSheetRef", "StructuredRef", "BinaryOp", "UnaryOp", "Function", "Paren", "Identifier",
      "Array",  "CallExpression", "Omitted", "RangeOp", "Union"};
  return kNames[static_cast<std::size_t>(kind)];
}

bool is_reference_like(const ASTNode& n) {
  switch (n.kind()) {
    case NodeKind::CellReference:
    case NodeKind::Range:
    case NodeKind::SheetRef:
    case NodeKind::UnresolvedSheetRef:
    case NodeKind::RangeOp:
    case NodeKind::Union:
      return true;
    case NodeKind::BinaryOp:
      return n.as<node::BinaryOp>().op == BinaryOperator::Intersect;
    default:
      return false;
  }
}

}  // namespace formula
