#include "eval/reference.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "mirror/sheet_names.h"

namespace eval {

namespace {

namespace n = formula::node;

std::unexpected<ComputeError> fail(std::string message) { return std::unexpected(ComputeError::eval(std::move(message))); }

std::optional<Position> locate(Evaluator& ev, const CellRefTarget& target) {
  return ev.context().access().resolve_target(target);
}

void apply_target(CellRefTarget& t, SheetId sheet) {
  if (auto* p = std::get_if<formula::PositionalTarget>(&t)) p->sheet = sheet;
}

}  // namespace

std::expected<SheetRect, ComputeError> evaluate_reference(Evaluator& ev, const ASTNode& node) {
  if (auto counted = ev.count_operation(); !counted) return std::unexpected(std::move(counted.error()));
  switch (node.kind()) {
    case formula::NodeKind::CellReference: {
      auto p = locate(ev, node.as<n::CellReference>().ref.reference);
      if (!p) return fail("RangeOp: cannot resolve cell reference");
      return SheetRect{p->sheet, p->row, p->col, p->row, p->col};
    }
    case formula::NodeKind::Range: {
      const formula::RangeRef& r = node.as<n::Range>().range;
      auto a = locate(ev, r.start);
      if (!a) return fail("RangeOp: cannot resolve range start");
      auto b = locate(ev, r.end);
      if (!b) return fail("RangeOp: cannot resolve range end");
      return SheetRect{a->sheet, std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                       std::max(a->col, b->col)};
    }
    case formula::NodeKind::SheetRef:
      return evaluate_reference(ev, *node.as<n::SheetRef>().inner);
    case formula::NodeKind::Paren:
      return evaluate_reference(ev, *node.as<n::Paren>().inner);
    case formula::NodeKind::UnresolvedSheetRef: {
      const auto& u = node.as<n::UnresolvedSheetRef>();
      auto sheet = mirror::resolve_sheet_id_by_name(ev.mirror(), u.sheet_name);
      if (!sheet) return fail(fmt::format("RangeOp: unknown sheet '{}'", u.sheet_name));
      formula::NodePtr copy = u.inner->clone();
      apply_sheet(*copy, *sheet);
      return evaluate_reference(ev, *copy);
    }
    case formula::NodeKind::Function: {
      const auto& fn = node.as<n::Function>();
      const std::string upper = base::to_upper(fn.name.view());
      if (upper == "INDEX") return index_reference(ev, fn.args);
      if (upper == "OFFSET") return offset_reference(ev, fn.args);
      return fail(fmt::format("RangeOp: function '{}' cannot produce a reference", fn.name.view()));
    }
    default:
      return fail("RangeOp: expression cannot produce a reference");
  }
}

void apply_sheet(ASTNode& node, SheetId sheet) {
  std::visit(
      [&](auto& alt) {
        using T = std::decay_t<decltype(alt)>;
        if constexpr (std::is_same_v<T, n::CellReference>) {
          apply_target(alt.ref.reference, sheet);
        } else if constexpr (std::is_same_v<T, n::Range>) {
          apply_target(alt.range.start, sheet);
          apply_target(alt.range.end, sheet);
        } else if constexpr (std::is_same_v<T, n::SheetRef> || std::is_same_v<T, n::UnresolvedSheetRef> ||
                             std::is_same_v<T, n::Paren>) {
          apply_sheet(*alt.inner, sheet);
        } else if constexpr (std::is_same_v<T, n::BinaryOp>) {
          apply_sheet(*alt.left, sheet);
          apply_sheet(*alt.right, sheet);
        } else if constexpr (std::is_same_v<T, n::UnaryOp>) {
          apply_sheet(*alt.operand, sheet);
        } else if constexpr (std::is_same_v<T, n::Function>) {
          for (auto& a : alt.args) apply_sheet(*a, sheet);
        } else if constexpr (std::is_same_v<T, n::CallExpression>) {
          apply_sheet(*alt.callee, sheet);
          for (auto& a : alt.args) apply_sheet(*a, sheet);
        } else if constexpr (std::is_same_v<T, n::Array>) {
          for (auto& row : alt.rows)
            for (auto& e : row) apply_sheet(*e, sheet);
        } else if constexpr (std::is_same_v<T, n::RangeOp>) {
          apply_sheet(*alt.start, sheet);
          apply_sheet(*alt.end, sheet);
        } else if constexpr (std::is_same_v<T, n::Union>) {
          for (auto& a : alt.ranges) apply_sheet(*a, sheet);
        }
      },
      node.v);
}

}  // namespace eval
