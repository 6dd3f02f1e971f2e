// The evaluator: one synchronous walk of a syntax tree over an EvalContext.
// Every child is evaluated through Evaluator::eval, the step that counts
// operations against the budget, checks the deadline and bounds the nesting.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "eval/context.h"
#include "eval/eval_value.h"
#include "formula/ast.h"
#include "values/compute_error.h"

namespace eval {

using formula::ASTNode;
using formula::NodeList;

using EvalResult = std::expected<EvalValue, ComputeError>;
using ValueResult = std::expected<CellValue, ComputeError>;
using Deadline = std::chrono::steady_clock::time_point;

inline constexpr std::uint32_t kMaxOperations = 10'000'000;
inline constexpr std::uint32_t kMaxDepth = 512;

// Steps taken and steps open. Evaluations nested under overrides share the
// budget of the evaluation that started them.
struct Budget {
  std::uint32_t operations = 0;
  std::uint32_t depth = 0;
  std::optional<Deadline> deadline;
};

struct EvalOptions {
  // The recalculation's time limit; checked every 1,024 steps.
  std::optional<Deadline> deadline;
};

class InvariantMemo;

class Evaluator {
 public:
  Evaluator(EvalContext& context, Budget& budget) : context_(context), budget_(budget) {}
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // One evaluation step.
  EvalResult eval(const ASTNode& node);
  // A step whose lambda result reads as #CALC!.
  ValueResult eval_value(const ASTNode& node);
  // Counts one step without a nesting level (reference walks).
  std::expected<void, ComputeError> count_operation();

  EvalContext& context() noexcept { return context_; }
  const mirror::CellMirror& mirror() const noexcept { return context_.mirror(); }
  ScopeStack& scopes() noexcept { return scopes_; }
  Budget& budget() noexcept { return budget_; }
  // Installed by the higher-order functions while they apply one lambda.
  InvariantMemo* memo = nullptr;

 private:
  EvalResult evaluate_node(const ASTNode& node);
  EvalResult evaluate_function(const ASTNode& node, std::string_view name, const NodeList& args);
  EvalResult evaluate_range_op(const formula::node::RangeOp& op);
  EvalResult evaluate_unresolved_sheet(const formula::node::UnresolvedSheetRef& ref);
  EvalResult evaluate_structured(const formula::node::StructuredRef& ref);
  EvalResult evaluate_array(const formula::node::Array& array);
  EvalResult evaluate_union(const formula::node::Union& u);

  EvalContext& context_;
  Budget& budget_;
  ScopeStack scopes_;
};

// The entry for every formula evaluation. A lambda result is #CALC!.
ValueResult evaluate_sync(const ASTNode& node, EvalContext& context, const EvalOptions& options = {});

// An error value carrying a message.
CellValue error_with_message(CellErrorKind kind, std::string_view message);

// The one answer of every construct whose issue has not landed yet.
CellValue not_implemented(std::string_view what);

}  // namespace eval
