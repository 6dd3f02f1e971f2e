#include "eval/sumproduct.h"

#include "base/ascii.h"
#include "values/compensated_sum.h"
#include "eval/context.h"
#include "eval/internal/order_handlers.h"
#include "eval/operators.h"
#include "values/coerce.h"

namespace eval {

namespace n = formula::node;

namespace {

const ASTNode& without_parens(const ASTNode& node) {
  const ASTNode* p = &node;
  while (const auto* paren = p->get_if<n::Paren>()) p = paren->inner.get();
  return *p;
}

std::optional<std::uint8_t> mask_byte(const CellValue& v) {
  if (v.is_number()) return v.as_number() != 0 ? 1 : 0;
  if (v.is_boolean()) return v.as_boolean() ? 1 : 0;
  if (v.is_null()) return 0;
  return std::nullopt;
}

// The element at (i, j) with one-row and one-column repetition; 0 where the
// matrix has nothing to give.
double matrix_at(const NumericMatrix& m, std::uint32_t i, std::uint32_t j) {
  const std::uint32_t r = m.rows == 1 ? 0 : i;
  const std::uint32_t c = m.cols == 1 ? 0 : j;
  if (r >= m.rows || c >= m.cols) return 0;
  return m.values[std::size_t{r} * m.cols + c];
}

// Numbers the evaluator's coercion reads, texts included.
std::expected<double, CellErrorKind> factor_number(const CellValue& v) { return values::coerce_to_number(v); }

ValueResult product_path(Evaluator& ev, const ASTNode& arg) {
  std::vector<const ASTNode*> factors;
  collect_product_factors(arg, factors);
  std::vector<NumericMatrix> matrices;
  matrices.reserve(factors.size());
  for (const ASTNode* f : factors) {
    ValueResult v = ev.eval_value(*f);
    if (!v) return v;
    auto m = value_to_numeric_matrix(*v, factor_number);
    if (!m) return CellValue::error(m.error());
    matrices.push_back(std::move(*m));
  }
  return sum_of_products(matrices);
}

// What one selected IF branch element adds.
std::expected<double, CellErrorKind> branch_number(const CellValue& v) {
  if (v.is_array()) return std::unexpected(CellErrorKind::Value);
  return value_as_number(v);
}

// None when the path declines.
std::optional<ValueResult> if_path(Evaluator& ev, const n::Function& call) {
  ValueResult condition = ev.eval_value(*call.args[0]);
  if (!condition) return condition;
  if (!condition->is_array()) return std::nullopt;
  auto mask = condition_mask(*condition);
  if (!mask) return std::nullopt;
  ValueResult if_true = ev.eval_value(*call.args[1]);
  if (!if_true) return if_true;
  ValueResult if_false = CellValue::boolean(false);
  if (call.args.size() > 2) {
    if_false = ev.eval_value(*call.args[2]);
    if (!if_false) return if_false;
  }
  const std::size_t rows = mask->size();
  if (rows == 0) return ValueResult(CellValue::number(0));
  const std::size_t cols = (*mask)[0].empty() ? 1 : (*mask)[0].size();
  values::KahanSum sum;
  for (std::size_t i = 0; i < rows; ++i) {
    const auto& mask_row = (*mask)[i];
    for (std::size_t j = 0; j < cols; ++j) {
      const bool take_true = j < mask_row.size() && mask_row[j] == 1;
      const CellValue& chosen = take_true ? *if_true : *if_false;
      const CellValue* element = &chosen;
      if (chosen.is_array()) {
        const values::CellArray& a = chosen.as_array();
        const std::size_t r = a.rows() == 1 ? 0 : i;
        const std::size_t c = a.cols() == 1 ? 0 : j;
        if (r >= a.rows() || c >= a.cols()) continue;  // adds 0
        element = &a.at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
      }
      auto x = branch_number(*element);
      if (!x) return ValueResult(CellValue::error(x.error()));
      sum.add(*x);
    }
  }
  return ValueResult(finish_number(sum.s));
}

ValueResult general_path(Evaluator& ev, const NodeList& args) {
  std::vector<NumericMatrix> matrices;
  matrices.reserve(args.size());
  for (const auto& arg : args) {
    ValueResult v = ev.eval_value(*arg);
    if (!v) return v;
    auto m = value_to_numeric_matrix(*v, sumproduct_element_number);
    if (!m) return CellValue::error(m.error());
    matrices.push_back(std::move(*m));
  }
  return sum_of_products(matrices);
}

}  // namespace

std::optional<std::vector<std::vector<std::uint8_t>>> value_as_mask(const CellValue& v) {
  std::vector<std::vector<std::uint8_t>> out;
  if (!v.is_array()) {
    auto b = mask_byte(v);
    if (!b) return std::nullopt;
    out.push_back({*b});
    return out;
  }
  const values::CellArray& a = v.as_array();
  const std::uint32_t cols = a.cols();
  if (cols == 0 || a.size() < cols) return out;
  out.reserve(a.rows());
  for (std::uint32_t r = 0; r < a.rows(); ++r) {
    std::vector<std::uint8_t> row(cols);
    for (std::uint32_t c = 0; c < cols; ++c) {
      auto b = mask_byte(a.at(r, c));
      if (!b) return std::nullopt;
      row[c] = *b;
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::expected<double, CellErrorKind> value_as_number(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number: return v.as_number();
    case values::ValueTag::Boolean: return v.as_boolean() ? 1.0 : 0.0;
    case values::ValueTag::Text:
    case values::ValueTag::Null: return 0.0;
    case values::ValueTag::Error: return std::unexpected(v.error_kind());
    case values::ValueTag::Array: return std::unexpected(CellErrorKind::Value);
  }
  return std::unexpected(CellErrorKind::Value);
}

std::expected<NumericMatrix, CellErrorKind> value_to_numeric_matrix(const CellValue& v, ElementNumber convert) {
  NumericMatrix m;
  if (!v.is_array()) {
    auto x = convert(v);
    if (!x) return std::unexpected(x.error());
    m.values.push_back(*x);
    m.rows = m.cols = 1;
    return m;
  }
  const values::CellArray& a = v.as_array();
  if (a.cols() == 0) return m;
  m.rows = a.rows();
  m.cols = a.cols();
  const std::size_t count = std::size_t{m.rows} * m.cols;
  m.values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto x = convert(a.data()[i]);
    if (!x) return std::unexpected(x.error());
    m.values.push_back(*x);
  }
  return m;
}

void collect_product_factors(const ASTNode& node, std::vector<const ASTNode*>& out) {
  const ASTNode& inner = without_parens(node);
  if (const auto* op = inner.get_if<n::BinaryOp>(); op && op->op == formula::BinaryOperator::Mul) {
    collect_product_factors(*op->left, out);
    collect_product_factors(*op->right, out);
    return;
  }
  out.push_back(&inner);
}

CellValue sum_of_products(std::span<const NumericMatrix> matrices) {
  if (matrices.empty()) return CellValue::error(CellErrorKind::Value);
  std::uint32_t R = 1, C = 1;
  for (const NumericMatrix& m : matrices) {
    if (m.rows > 1) {
      if (R == 1) R = m.rows;
      else if (m.rows != R) return CellValue::error(CellErrorKind::Value);
    }
    if (m.cols > 1) {
      if (C == 1) C = m.cols;
      else if (m.cols != C) return CellValue::error(CellErrorKind::Value);
    }
  }
  // A column by a row multiplies out; past the cap it would pin the worker.
  if (std::uint64_t{R} * C > kMaxRangeCells) return CellValue::error(CellErrorKind::Calc);
  values::KahanSum sum;
  for (std::uint32_t i = 0; i < R; ++i) {
    for (std::uint32_t j = 0; j < C; ++j) {
      double product = 1.0;
      for (const NumericMatrix& m : matrices) product *= matrix_at(m, i, j);
      sum.add(product);
    }
  }
  return finish_number(sum.s);
}

ValueResult eval_sumproduct(Evaluator& ev, const NodeList& args) {
  if (args.empty()) return CellValue::error(CellErrorKind::Value);
  if (args.size() == 1) {
    const ASTNode& arg = without_parens(*args[0]);
    if (const auto* op = arg.get_if<n::BinaryOp>(); op && op->op == formula::BinaryOperator::Mul)
      return product_path(ev, arg);
    if (const auto* call = arg.get_if<n::Function>();
        call && base::ascii_iequals(call->name.view(), "IF") && (call->args.size() == 2 || call->args.size() == 3)) {
      if (auto answered = if_path(ev, *call)) return std::move(*answered);
    }
  }
  return general_path(ev, args);
}

namespace internal {

ValueResult fn_sumproduct(std::string_view, const NodeList& args, Evaluator& ev) { return eval_sumproduct(ev, args); }

}  // namespace internal

}  // namespace eval
