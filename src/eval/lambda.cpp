#include "eval/lambda.h"

#include "base/fault.h"
#include "eval/internal/tree_walk.h"

namespace eval {

namespace n = formula::node;

namespace {

std::unexpected<ComputeError> failure(ComputeError e) { return std::unexpected(std::move(e)); }

bool is_plain_error(const CellValue& v) { return v.is_error() && !v.has_error_message(); }

// Pops what an application pushed, on every exit.
struct FrameGuard {
  ScopeStack& scopes;
  std::size_t pushed = 0;
  ~FrameGuard() {
    for (; pushed > 0; --pushed) scopes.pop();
  }
};

// Captured frames (outermost first), then the parameter frame; the body's
// outcome as it is. The stack is as before on every exit.
EvalResult run_application(Evaluator& ev, const LambdaValue& lambda, std::vector<EvalValue> args) {
  ZUV_ASSERT(lambda.body != nullptr, "Lambda body must be ASTNode");
  FrameGuard guard{ev.scopes()};
  for (const BindingFrame& frame : lambda.captured) {
    if (auto pushed = ev.scopes().push(frame); !pushed) return failure(std::move(pushed.error()));
    ++guard.pushed;
  }
  BindingFrame params;
  for (std::size_t i = 0; i < args.size(); ++i) params.bind(lambda.params[i], std::move(args[i]));
  if (auto pushed = ev.scopes().push(std::move(params)); !pushed) return failure(std::move(pushed.error()));
  ++guard.pushed;
  return ev.eval(*lambda.body);
}

}  // namespace

std::optional<std::string> binding_name(const ASTNode& node) {
  if (const auto* id = node.get_if<n::Identifier>()) return id->name;
  if (const auto* ref = node.get_if<n::CellReference>()) return reference_text(ref->ref.reference);
  return std::nullopt;
}

void collect_bound_names(const ASTNode& node, std::vector<std::string>& out) {
  if (const auto* fn = node.get_if<n::Function>()) {
    const std::string name = internal::upper_ascii(fn->name.view());
    if (name == "LET" || name == "LAMBDA") {
      const std::size_t step = name == "LET" ? 2 : 1;
      for (std::size_t i = 0; i + 1 < fn->args.size(); i += step)
        if (auto b = binding_name(*fn->args[i])) out.push_back(std::move(*b));
    }
  }
  internal::for_each_child(node, [&](const ASTNode& c) { collect_bound_names(c, out); });
}

EvalResult evaluate_lambda(Evaluator& ev, const NodeList& args) {
  if (args.empty()) return CellValue::error(CellErrorKind::Value);
  auto lambda = std::make_shared<LambdaValue>();
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    auto name = binding_name(*args[i]);
    if (!name) return CellValue::error(CellErrorKind::Value);
    lambda->params.push_back(std::move(*name));
  }
  lambda->body = args.back()->clone();
  lambda->captured = ev.scopes().frames();
  return EvalValue::lambda(std::move(lambda));
}

EvalResult evaluate_let(Evaluator& ev, const NodeList& args) {
  if (args.size() < 3 || args.size() % 2 == 0) return CellValue::error(CellErrorKind::Value);
  if (auto pushed = ev.scopes().push(BindingFrame{}); !pushed) return failure(std::move(pushed.error()));
  FrameGuard guard{ev.scopes(), 1};
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    auto name = binding_name(*args[i]);
    if (!name) return CellValue::error(CellErrorKind::Value);
    EvalResult value = ev.eval(*args[i + 1]);
    if (!value) return value;
    ev.scopes().top().bind(std::move(*name), std::move(*value));
  }
  return ev.eval(*args.back());
}

EvalResult evaluate_call_expression(Evaluator& ev, const n::CallExpression& call) {
  EvalResult callee = ev.eval(*call.callee);
  if (!callee) return callee;
  if (!callee->is_lambda()) {
    const CellValue& v = callee->value();
    return is_plain_error(v) ? v : CellValue::error(CellErrorKind::Value);
  }
  // Held by a shared handle, so the value outlives the frames it came from.
  const std::shared_ptr<const LambdaValue> lambda = callee->as_lambda();
  if (call.args.size() != lambda->params.size()) return CellValue::error(CellErrorKind::Value);
  std::vector<EvalValue> args;
  args.reserve(call.args.size());
  for (const auto& a : call.args) {
    EvalResult v = ev.eval(*a);
    if (!v) return v;
    if (!v->is_lambda() && is_plain_error(v->value())) return std::move(*v);
    args.push_back(std::move(*v));
  }
  return run_application(ev, *lambda, std::move(args));
}

ValueResult apply_lambda(Evaluator& ev, const EvalValue& callee, std::vector<CellValue> args) {
  if (!callee.is_lambda()) {
    const CellValue& v = callee.value();
    return is_plain_error(v) ? v : CellValue::error(CellErrorKind::Value);
  }
  const LambdaValue& lambda = *callee.as_lambda();
  if (args.size() != lambda.params.size()) return CellValue::error(CellErrorKind::Value);
  std::vector<EvalValue> bound(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  EvalResult r = run_application(ev, lambda, std::move(bound));
  if (!r) return failure(std::move(r.error()));
  return std::move(*r).into_cell_value();
}

}  // namespace eval
