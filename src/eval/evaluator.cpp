#include "eval/evaluator.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "eval/dispatch.h"
#include "eval/higher_order.h"
#include "eval/lambda.h"
#include "eval/names.h"
#include "eval/operators.h"
#include "eval/reference.h"
#include "eval/subexpr_cache.h"
#include "mirror/sheet_names.h"
#include "table/structured_ref.h"

namespace eval {

namespace n = formula::node;
using formula::NodeKind;

namespace {

std::unexpected<ComputeError> failure(ComputeError e) { return std::unexpected(std::move(e)); }

CellValue from_range_read(RangeRead read) {
  if (!read) return CellValue::error(read.error());
  return std::move(*read);
}

}  // namespace

CellValue error_with_message(CellErrorKind kind, std::string_view message) { return CellValue::error(kind, message); }

CellValue not_implemented(std::string_view what) {
  return CellValue::error(CellErrorKind::Calc, fmt::format("{}: not implemented", what));
}

std::expected<void, ComputeError> Evaluator::count_operation() {
  // Saturates one past the limit so the count never wraps.
  if (budget_.operations > kMaxOperations) return failure(ComputeError::operation_limit());
  if (++budget_.operations > kMaxOperations) return failure(ComputeError::operation_limit());
  if (budget_.deadline && (budget_.operations & 1023u) == 0 && std::chrono::steady_clock::now() > *budget_.deadline)
    return failure(ComputeError::deadline_exceeded());
  return {};
}

EvalResult Evaluator::eval(const ASTNode& node) {
  if (auto counted = count_operation(); !counted) return failure(std::move(counted.error()));
  if (budget_.depth >= kMaxDepth) return failure(ComputeError::depth_limit());
  if (memo && !memo->values.empty()) {
    if (auto it = memo->values.find(&node); it != memo->values.end()) return it->second;
  }
  ++budget_.depth;
  EvalResult r = evaluate_node(node);
  --budget_.depth;
  if (memo && r && memo->nodes.contains(&node)) memo->values.insert_or_assign(&node, *r);
  return r;
}

ValueResult Evaluator::eval_value(const ASTNode& node) {
  EvalResult r = eval(node);
  if (!r) return failure(std::move(r.error()));
  return std::move(*r).into_cell_value();
}

EvalResult Evaluator::evaluate_node(const ASTNode& node) {
  switch (node.kind()) {
    case NodeKind::Number:
      return finish_number(node.as<n::Number>().value);
    case NodeKind::Text:
      return CellValue::text(node.as<n::Text>().value);
    case NodeKind::Boolean:
      return CellValue::boolean(node.as<n::Boolean>().value);
    case NodeKind::Error:
      return CellValue::error(node.as<n::Error>().kind);
    case NodeKind::CellReference: {
      const CellRefTarget& target = node.as<n::CellReference>().ref.reference;
      if (!scopes_.empty()) {
        if (const EvalValue* bound = scopes_.lookup_reference(reference_text(target))) return *bound;
      }
      return context_.cell_value(target);
    }
    case NodeKind::Range: {
      const formula::RangeRef& r = node.as<n::Range>().range;
      return from_range_read(context_.range_values(r.start, r.end, r.range_type));
    }
    case NodeKind::SheetRef: {
      const auto& s = node.as<n::SheetRef>();
      if (const auto* id = s.inner->get_if<n::Identifier>()) return evaluate_sheet_name(*this, s.sheet, id->name);
      return eval(*s.inner);
    }
    case NodeKind::UnresolvedSheetRef:
      return evaluate_unresolved_sheet(node.as<n::UnresolvedSheetRef>());
    case NodeKind::StructuredRef:
      return evaluate_structured(node.as<n::StructuredRef>());
    case NodeKind::BinaryOp: {
      const auto& b = node.as<n::BinaryOp>();
      ValueResult l = eval_value(*b.left);
      if (!l) return failure(std::move(l.error()));
      ValueResult r = eval_value(*b.right);
      if (!r) return failure(std::move(r.error()));
      return apply_binary_operator(b.op, *l, *r);
    }
    case NodeKind::UnaryOp: {
      const auto& u = node.as<n::UnaryOp>();
      ValueResult v = eval_value(*u.operand);
      if (!v) return failure(std::move(v.error()));
      return apply_unary_operator(u.op, *v);
    }
    case NodeKind::Function: {
      const auto& f = node.as<n::Function>();
      std::string_view name = f.name.view();
      // The parser upper-cases ASCII letters; other letters take the full mapping.
      std::string upper;
      if (!base::is_ascii(name)) name = upper = base::to_upper(name);
      if (name == "LET") return evaluate_let(*this, f.args);
      if (name == "LAMBDA") return evaluate_lambda(*this, f.args);
      return evaluate_function(node, name, f.args);
    }
    case NodeKind::Paren:
      return eval(*node.as<n::Paren>().inner);
    case NodeKind::Identifier: {
      const std::string& name = node.as<n::Identifier>().name;
      if (const EvalValue* bound = scopes_.lookup(name)) return *bound;
      return evaluate_defined_name(*this, name);
    }
    case NodeKind::Array:
      return evaluate_array(node.as<n::Array>());
    case NodeKind::CallExpression:
      return evaluate_call_expression(*this, node.as<n::CallExpression>());
    case NodeKind::Omitted:
      return CellValue();
    case NodeKind::RangeOp:
      return evaluate_range_op(node.as<n::RangeOp>());
    case NodeKind::Union:
      return evaluate_union(node.as<n::Union>());
  }
  return CellValue::error(CellErrorKind::Value);
}

EvalResult Evaluator::evaluate_unresolved_sheet(const n::UnresolvedSheetRef& ref) {
  auto sheet = mirror::resolve_sheet_id_by_name(mirror(), ref.sheet_name);
  if (!sheet) return error_with_message(CellErrorKind::Ref, fmt::format("Sheet '{}' not found", ref.sheet_name));
  if (const auto* id = ref.inner->get_if<n::Identifier>()) return evaluate_sheet_name(*this, *sheet, id->name);
  formula::NodePtr copy = ref.inner->clone();
  apply_sheet(*copy, *sheet);
  return eval(*copy);
}

EvalResult Evaluator::evaluate_function(const ASTNode& node, std::string_view name, const NodeList& args) {
  // Array results of calls that depend only on the cells they name are kept
  // for the run on this thread.
  const bool cacheable = is_cacheable_call(node, scopes_);
  std::uint64_t key = 0;
  if (cacheable) {
    key = subexpr_key(node, context_.access().sheet);
    if (auto hit = subexpr_cache_get(key, node, context_.access().sheet)) return std::move(*hit);
  }
  ValueResult r = call_builtin(name, args, *this);
  if (!r) return failure(std::move(r.error()));
  if (cacheable && r->is_array()) subexpr_cache_insert(key, node, context_.access().sheet, *r);
  return std::move(*r);
}

EvalResult Evaluator::evaluate_structured(const n::StructuredRef& node) {
  auto area = resolve_structured_reference(context_.access(), node.ref);
  if (!area) return CellValue::error(CellErrorKind::Ref);
  auto read = structured_ref_rows(context_, area->table->sheet, area->spans);
  if (!read) return CellValue::error(read.error());
  std::vector<std::vector<CellValue>> rows = std::move(*read);
  const bool this_row = std::any_of(node.ref.specifiers.begin(), node.ref.specifiers.end(), [](const auto& s) {
    if (std::holds_alternative<formula::spec::ThisRow>(s)) return true;
    const auto* sp = std::get_if<formula::spec::Special>(&s);
    return sp && sp->item == formula::SpecialItem::ThisRow;
  });
  if (this_row && rows.size() == 1 && rows[0].size() == 1) return std::move(rows[0][0]);
  // A column list that is empty makes rows of no values; they carry no shape.
  if (!rows.empty() && rows[0].empty()) return empty_array();
  return CellValue::array_from_rows(std::move(rows));
}

EvalResult Evaluator::evaluate_array(const n::Array& array) {
  // A ragged literal ({1,2;3}) has no shape.
  const std::size_t width = array.rows.empty() ? 0 : array.rows[0].size();
  for (const auto& row : array.rows)
    if (row.size() != width) return CellValue::error(CellErrorKind::Value);
  std::vector<CellValue> out;
  out.reserve(array.rows.size() * width);
  for (const auto& row : array.rows) {
    for (const auto& e : row) {
      ValueResult v = eval_value(*e);
      if (!v) return failure(std::move(v.error()));
      out.push_back(std::move(*v));
    }
  }
  return CellValue::array(std::move(out), static_cast<std::uint32_t>(width));
}

EvalResult Evaluator::evaluate_union(const n::Union& u) {
  std::vector<CellValue> out;
  for (const auto& member : u.ranges) {
    ValueResult v = eval_value(*member);
    if (!v) return failure(std::move(v.error()));
    if (v->is_array()) {
      const auto& data = v->as_array().data();
      if (out.size() + data.size() > kMaxRangeCells) return CellValue::error(CellErrorKind::Calc);
      out.insert(out.end(), data.begin(), data.end());
    } else {
      out.push_back(std::move(*v));
    }
  }
  return CellValue::column_array(std::move(out));
}

EvalResult Evaluator::evaluate_range_op(const n::RangeOp& op) {
  auto start = evaluate_reference(*this, *op.start);
  if (!start) {
    if (start.error().kind == ComputeError::Kind::Eval) return CellValue::error(CellErrorKind::Value);
    return failure(std::move(start.error()));
  }
  auto end = evaluate_reference(*this, *op.end);
  if (!end) {
    if (end.error().kind == ComputeError::Kind::Eval) return CellValue::error(CellErrorKind::Value);
    return failure(std::move(end.error()));
  }
  if (start->sheet != end->sheet) return CellValue::error(CellErrorKind::Ref);
  const formula::PositionalTarget first{start->sheet, std::min(start->start_row, end->start_row),
                                        std::min(start->start_col, end->start_col)};
  const formula::PositionalTarget last{start->sheet, std::max(start->end_row, end->end_row),
                                       std::max(start->end_col, end->end_col)};
  if (first == last) return context_.cell_value(first);
  return from_range_read(context_.range_values(first, last, formula::RangeType::CellRange));
}

ValueResult evaluate_sync(const ASTNode& node, EvalContext& context, const EvalOptions& options) {
  // Nested under a running evaluation of a sharing context: its budget
  // (steps and depth) bounds this one too.
  if (Budget* running = context.running_budget()) {
    Evaluator ev(context, *running);
    EvalResult r = ev.eval(node);
    if (!r) return failure(std::move(r.error()));
    return std::move(*r).into_cell_value();
  }
  // Arrays kept for the run were computed without what-if values, and
  // those computed under them must not outlive them.
  const bool what_if = context.direct_mirror() == nullptr;
  if (what_if) subexpr_cache_clear();
  Budget budget;
  budget.deadline = options.deadline;
  const bool shares = context.shares_budget();
  if (shares) context.set_running_budget(&budget);
  Evaluator ev(context, budget);
  EvalResult r = ev.eval(node);
  if (shares) context.set_running_budget(nullptr);
  if (what_if) subexpr_cache_clear();
  if (!r) return failure(std::move(r.error()));
  return std::move(*r).into_cell_value();
}

}  // namespace eval
