// The evaluator's value: a cell value or a lambda, and the LET / lambda
// binding frames of one evaluation.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/ast.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace eval {

using values::CellErrorKind;
using values::CellValue;
using values::ComputeError;

class BindingFrame;

// A function value. Immutable once made, so sharing one stands in for a deep
// copy: no frame change after creation can reach `captured`.
struct LambdaValue {
  std::vector<std::string> params;
  std::vector<BindingFrame> captured;  // outermost first
  formula::NodePtr body;
};

class EvalValue {
 public:
  EvalValue() = default;
  EvalValue(CellValue v) noexcept : value_(std::move(v)) {}  // NOLINT: implicit by design
  static EvalValue lambda(std::shared_ptr<const LambdaValue> l) {
    EvalValue e;
    e.lambda_ = std::move(l);
    return e;
  }

  bool is_lambda() const noexcept { return lambda_ != nullptr; }
  const std::shared_ptr<const LambdaValue>& as_lambda() const noexcept { return lambda_; }
  const CellValue& value() const& noexcept { return value_; }
  CellValue&& value() && noexcept { return std::move(value_); }
  // A lambda where a cell value is wanted reads as #CALC!.
  CellValue into_cell_value() && {
    if (lambda_) return CellValue::error(CellErrorKind::Calc);
    return std::move(value_);
  }

 private:
  CellValue value_;
  std::shared_ptr<const LambdaValue> lambda_;
};

// One LET or application scope; names compare byte for byte and a second
// binding of a name replaces the first.
class BindingFrame {
 public:
  void bind(std::string name, EvalValue value);
  const EvalValue* find(std::string_view name) const;
  // ASCII case-insensitive, for names the parser read as cell references.
  const EvalValue* find_ascii_ci(std::string_view name) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, EvalValue>> entries_;
};

inline constexpr std::size_t kMaxFrames = 512;

class ScopeStack {
 public:
  bool empty() const { return frames_.empty(); }
  std::size_t size() const { return frames_.size(); }
  // DepthLimit once 512 frames are held; the stack is left as it was.
  std::expected<void, ComputeError> push(BindingFrame frame);
  void pop() { frames_.pop_back(); }
  BindingFrame& top() { return frames_.back(); }
  // Innermost frame first.
  const EvalValue* lookup(std::string_view name) const;
  const EvalValue* lookup_reference(std::string_view name) const;
  const std::vector<BindingFrame>& frames() const { return frames_; }

 private:
  std::vector<BindingFrame> frames_;
};

// The text a cell-reference node is bound under: "X1" for a place (letters
// upper-cased, 1-based row, no "$"), "__resolved_<hex>" for an identity.
std::string reference_text(const formula::CellRefTarget& target);

}  // namespace eval
