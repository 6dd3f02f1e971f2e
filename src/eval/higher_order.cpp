#include "eval/higher_order.h"

#include <memory>

#include "base/ascii.h"
#include "eval/internal/tree_walk.h"
#include "base/saturating_cast.h"
#include "eval/lambda.h"
#include "eval/subexpr_cache.h"
#include "values/coerce.h"
#include "values/limits.h"

namespace eval {

namespace n = formula::node;
using internal::for_each_child;
using internal::upper_ascii;

namespace {

std::unexpected<ComputeError> failure(ComputeError e) { return std::unexpected(std::move(e)); }

CellValue kind_only(const CellValue& v) { return CellValue::error(v.error_kind()); }

void collect_into(const ASTNode& node, std::span<const std::string> bound, std::unordered_set<const ASTNode*>& out) {
  if (is_lambda_invariant(node, bound)) {
    out.insert(&node);
    return;
  }
  for_each_child(node, [&](const ASTNode& c) { collect_into(c, bound, out); });
}

// The evaluator's memo moved aside for one call and put back on every exit.
class MemoScope {
 public:
  MemoScope(Evaluator& ev, const EvalValue& lambda) : ev_(ev), saved_(ev.memo) {
    ev_.memo = nullptr;
    if (!lambda.is_lambda() || !lambda.as_lambda()->body) return;
    const LambdaValue& l = *lambda.as_lambda();
    auto nodes = collect_invariant_nodes(*l.body, l.params);
    if (nodes.empty()) return;
    memo_ = std::make_unique<InvariantMemo>();
    memo_->nodes = std::move(nodes);
    ev_.memo = memo_.get();
  }
  ~MemoScope() { ev_.memo = saved_; }
  MemoScope(const MemoScope&) = delete;
  MemoScope& operator=(const MemoScope&) = delete;

 private:
  Evaluator& ev_;
  InvariantMemo* saved_;
  std::unique_ptr<InvariantMemo> memo_;
};

// An array argument's elements in storage order with its shape; a scalar is 1 x 1.
struct ArrayView {
  std::vector<CellValue> values;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  const CellValue& at(std::uint32_t r, std::uint32_t c) const { return values[std::size_t{r} * cols + c]; }
};

ArrayView view_of(CellValue v) {
  if (!v.is_array()) return ArrayView{{std::move(v)}, 1, 1};
  const values::CellArray& a = v.as_array();
  return ArrayView{a.data(), a.rows(), a.cols()};
}

// The lambda argument into `out`; an answer when the call ends here (a
// failure, or a plain error value).
std::optional<ValueResult> evaluate_lambda_arg(Evaluator& ev, const ASTNode& node, EvalValue& out) {
  EvalResult r = ev.eval(node);
  if (!r) return ValueResult(failure(std::move(r.error())));
  if (!r->is_lambda() && r->value().is_error() && !r->value().has_error_message()) return ValueResult(r->value());
  out = std::move(*r);
  return std::nullopt;
}

CellValue unwrap_single(CellValue v) {
  if (v.is_array() && v.as_array().rows() == 1 && v.as_array().cols() == 1) return v.as_array().at(0, 0);
  return v;
}

}  // namespace

bool is_lambda_invariant(const ASTNode& node, std::span<const std::string> bound_names) {
  if (node.is<n::Identifier>()) return false;
  if (const auto* fn = node.get_if<n::Function>()) {
    if (is_volatile_function(upper_ascii(fn->name.view()))) return false;
  }
  if (const auto* ref = node.get_if<n::CellReference>()) {
    const std::string text = reference_text(ref->ref.reference);
    for (const auto& b : bound_names)
      if (base::ascii_iequals(b, text)) return false;
    return true;
  }
  bool invariant = true;
  for_each_child(node, [&](const ASTNode& c) { invariant = invariant && is_lambda_invariant(c, bound_names); });
  return invariant;
}

std::unordered_set<const ASTNode*> collect_invariant_nodes(const ASTNode& body, std::span<const std::string> params) {
  std::vector<std::string> bound(params.begin(), params.end());
  collect_bound_names(body, bound);
  std::unordered_set<const ASTNode*> out;
  collect_into(body, bound, out);
  return out;
}

ValueResult fn_map(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 2) return CellValue::error(CellErrorKind::Value);
  std::vector<ArrayView> arrays;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    ValueResult v = ev.eval_value(*args[i]);
    if (!v) return v;
    if (v->is_error()) return kind_only(*v);
    arrays.push_back(view_of(std::move(*v)));
  }
  EvalValue lambda;
  if (auto ended = evaluate_lambda_arg(ev, *args.back(), lambda)) return std::move(*ended);
  const std::uint32_t rows = arrays[0].rows, cols = arrays[0].cols;
  for (const ArrayView& a : arrays)
    if (a.rows != rows || a.cols != cols) return CellValue::error(CellErrorKind::Value);
  MemoScope memo(ev, lambda);
  std::vector<CellValue> out;
  out.reserve(std::size_t{rows} * cols);
  values::TextBudget texts;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      std::vector<CellValue> call;
      call.reserve(arrays.size());
      for (const ArrayView& a : arrays) call.push_back(a.at(r, c));
      ValueResult v = apply_lambda(ev, lambda, std::move(call));
      if (!v) return v;
      out.push_back(std::move(*v));
      if (!texts.take(out.back())) return CellValue::error(CellErrorKind::Calc);
    }
  }
  if (cols == 0) return empty_array();
  return CellValue::array(std::move(out), cols);
}

namespace {

// REDUCE and SCAN: the accumulator through every element, stopping at the
// first error value.
ValueResult fold(const NodeList& args, Evaluator& ev, bool keep_steps) {
  if (args.size() != 3) return CellValue::error(CellErrorKind::Value);
  ValueResult init = ev.eval_value(*args[0]);
  if (!init) return init;
  if (init->is_error()) return kind_only(*init);
  ValueResult array = ev.eval_value(*args[1]);
  if (!array) return array;
  if (array->is_error()) return kind_only(*array);
  EvalValue lambda;
  if (auto ended = evaluate_lambda_arg(ev, *args[2], lambda)) return std::move(*ended);
  ArrayView view = view_of(std::move(*array));
  MemoScope memo(ev, lambda);
  CellValue acc = std::move(*init);
  std::vector<CellValue> steps;
  if (keep_steps) steps.reserve(view.values.size());
  values::TextBudget texts;
  for (const CellValue& e : view.values) {
    ValueResult next = apply_lambda(ev, lambda, {acc, e});
    if (!next) return next;
    acc = std::move(*next);
    if (acc.is_error()) return acc;
    if (keep_steps && !texts.take(acc)) return CellValue::error(CellErrorKind::Calc);
    if (keep_steps) steps.push_back(acc);
  }
  if (!keep_steps) return acc;
  if (view.cols == 0) return empty_array();
  return CellValue::array(std::move(steps), view.cols);
}

}  // namespace

ValueResult fn_reduce(std::string_view, const NodeList& args, Evaluator& ev) { return fold(args, ev, false); }
ValueResult fn_scan(std::string_view, const NodeList& args, Evaluator& ev) { return fold(args, ev, true); }

ValueResult fn_makearray(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() != 3) return CellValue::error(CellErrorKind::Value);
  ValueResult rows = ev.eval_value(*args[0]);
  if (!rows) return rows;
  ValueResult cols = ev.eval_value(*args[1]);
  if (!cols) return cols;
  EvalValue lambda;
  auto ended = evaluate_lambda_arg(ev, *args[2], lambda);
  if (ended && !*ended) return std::move(*ended);
  if (rows->is_error()) return kind_only(*rows);
  if (cols->is_error()) return kind_only(*cols);
  if (ended) return std::move(*ended);
  auto r = values::coerce_to_number(*rows);
  auto c = values::coerce_to_number(*cols);
  if (!r || !c || *r < 1 || *c < 1) return CellValue::error(CellErrorKind::Value);
  const auto nr = base::saturating_cast<std::uint64_t>(*r);
  const auto nc = base::saturating_cast<std::uint64_t>(*c);
  // A size no worker should pin itself on (or that cannot be held at all).
  if (nr > kMaxMakeArrayCells || nc > kMaxMakeArrayCells || nr * nc > kMaxMakeArrayCells)
    return CellValue::error(CellErrorKind::Calc);
  MemoScope memo(ev, lambda);
  std::vector<CellValue> out;
  out.reserve(nr * nc);
  values::TextBudget texts;
  for (std::uint64_t i = 1; i <= nr; ++i) {
    for (std::uint64_t j = 1; j <= nc; ++j) {
      ValueResult v = apply_lambda(
          ev, lambda, {CellValue::number(static_cast<double>(i)), CellValue::number(static_cast<double>(j))});
      if (!v) return v;
      out.push_back(std::move(*v));
      if (!texts.take(out.back())) return CellValue::error(CellErrorKind::Calc);
    }
  }
  return CellValue::array(std::move(out), static_cast<std::uint32_t>(nc));
}

namespace {

// BYROW and BYCOL: one row (or column) array per application.
ValueResult by_slices(const NodeList& args, Evaluator& ev, bool rows) {
  if (args.size() != 2) return CellValue::error(CellErrorKind::Value);
  ValueResult array = ev.eval_value(*args[0]);
  if (!array) return array;
  if (array->is_error()) return kind_only(*array);
  EvalValue lambda;
  if (auto ended = evaluate_lambda_arg(ev, *args[1], lambda)) return std::move(*ended);
  ArrayView view = view_of(std::move(*array));
  MemoScope memo(ev, lambda);
  const std::uint32_t count = rows ? view.rows : view.cols;
  const std::uint32_t length = rows ? view.cols : view.rows;
  std::vector<CellValue> out;
  out.reserve(count);
  values::TextBudget texts;
  for (std::uint32_t k = 0; k < count; ++k) {
    std::vector<CellValue> slice;
    slice.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) slice.push_back(rows ? view.at(k, i) : view.at(i, k));
    CellValue arg = rows ? CellValue::array(std::move(slice), length) : CellValue::column_array(std::move(slice));
    ValueResult v = apply_lambda(ev, lambda, {std::move(arg)});
    if (!v) return v;
    out.push_back(unwrap_single(std::move(*v)));
    if (!texts.take(out.back())) return CellValue::error(CellErrorKind::Calc);
  }
  if (count == 0) return empty_array();
  return rows ? CellValue::column_array(std::move(out)) : CellValue::array(std::move(out), count);
}

}  // namespace

ValueResult fn_byrow(std::string_view, const NodeList& args, Evaluator& ev) { return by_slices(args, ev, true); }
ValueResult fn_bycol(std::string_view, const NodeList& args, Evaluator& ev) { return by_slices(args, ev, false); }

}  // namespace eval
