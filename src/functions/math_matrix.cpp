// Dense linear algebra over cell values: MMULT, MUNIT, MDETERM and MINVERSE.
// Every matrix is capped at kMaxArrayCells cells so that no formula can pin
// the worker with a cubic kernel.
#include <cmath>
#include <cstdint>
#include <utility>  // base/saturating_cast.h needs std::cmp_less
#include <vector>

#include "base/saturating_cast.h"
#include "functions/internal/common.h"
#include "functions/registry.h"

namespace functions::internal {
namespace {

struct Matrix {
  std::size_t rows = 0, cols = 0;
  std::vector<double> data;  // row-major
  double& at(std::size_t r, std::size_t c) { return data[r * cols + c]; }
  double at(std::size_t r, std::size_t c) const { return data[r * cols + c]; }
};

std::expected<double, CellErrorKind> element_number(const CellValue& v) {
  if (v.is_array()) return std::unexpected(CellErrorKind::Value);
  return values::coerce_to_number(v);
}

std::expected<Matrix, CellErrorKind> value_to_matrix(const CellValue& v) {
  Matrix m;
  if (!v.is_array()) {
    auto x = values::coerce_to_number(v);
    if (!x) return std::unexpected(x.error());
    m.rows = m.cols = 1;
    m.data.push_back(*x);
    return m;
  }
  const auto& a = v.as_array();
  m.rows = a.rows();
  m.cols = a.cols();
  m.data.reserve(a.size());
  for (const CellValue& e : a.data()) {
    auto x = element_number(e);
    if (!x) return std::unexpected(x.error());
    m.data.push_back(*x);
  }
  return m;
}

CellValue too_large(const char* name, std::uint64_t cells) {
  return fail(CellErrorKind::Calc, "{}: matrix of {} cells exceeds the limit of {}", name, cells, kMaxArrayCells);
}

CellValue finite_element(double x) { return std::isfinite(x) ? number_result(x) : CellValue::error(CellErrorKind::Num); }

// A 1x1 result is its single value, anything larger an array.
CellValue matrix_result(std::vector<CellValue> cells, std::size_t cols) {
  if (cells.size() == 1) return std::move(cells[0]);
  return CellValue::array(std::move(cells), static_cast<std::uint32_t>(cols));
}

// The square matrix of MDETERM and MINVERSE, or the error to answer.
std::expected<Matrix, CellValue> square_matrix(const CellValue& arg, const char* name) {
  if (arg.is_error()) return std::unexpected(arg);
  if (arg.is_array() && arg.as_array().size() > kMaxArrayCells)
    return std::unexpected(too_large(name, arg.as_array().size()));
  auto m = value_to_matrix(arg);
  if (!m) return std::unexpected(CellValue::error(m.error()));
  if (m->rows == 0) return std::unexpected(fail(CellErrorKind::Value, "{}: argument must be a non-empty matrix", name));
  if (m->cols != m->rows)
    return std::unexpected(
        fail(CellErrorKind::Value, "{}: argument must be a square matrix, got {}x{}", name, m->rows, m->cols));
  return std::move(*m);
}

// Largest absolute value in column c among rows c.., the earliest on ties.
std::size_t pivot_row(const Matrix& m, std::size_t c) {
  std::size_t best = c;
  for (std::size_t r = c + 1; r < m.rows; ++r)
    if (std::fabs(m.at(r, c)) > std::fabs(m.at(best, c))) best = r;
  return best;
}

void swap_rows(Matrix& m, std::size_t a, std::size_t b) {
  for (std::size_t k = 0; k < m.cols; ++k) std::swap(m.at(a, k), m.at(b, k));
}

}  // namespace

CellValue fn_mmult(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  for (const CellValue& a : args.first(2))
    if (a.is_array() && a.as_array().size() > kMaxArrayCells) return too_large("MMULT", a.as_array().size());
  auto a = value_to_matrix(args[0]);
  if (!a) return CellValue::error(a.error());
  auto b = value_to_matrix(args[1]);
  if (!b) return CellValue::error(b.error());
  const std::size_t m = a->rows, n = a->cols, p = b->rows, q = b->cols;
  if (p == 0 || n != p)
    return fail(CellErrorKind::Value, "MMULT: inner dimensions must match, got {}x{} * {}x{}", m, n, p, q);
  const std::uint64_t cells = static_cast<std::uint64_t>(m) * q;
  if (cells > kMaxArrayCells) return too_large("MMULT", cells);
  std::vector<CellValue> out;
  out.reserve(cells);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      double sum = 0;
      for (std::size_t k = 0; k < n; ++k) sum += a->at(i, k) * b->at(k, j);
      out.push_back(finite_element(sum));
    }
  }
  return matrix_result(std::move(out), q);
}

CellValue fn_munit(Args args) {
  const CellValue& arg = args[0];
  if (arg.is_error()) return arg;
  auto x = element_number(arg);
  if (!x) return CellValue::error(x.error());
  const std::uint64_t k = base::saturating_cast<std::uint64_t>(*x);
  if (k == 0)
    return fail(CellErrorKind::Value, "MUNIT: dimension must be >= 1, got {}", base::saturating_cast<std::int64_t>(*x));
  if (k > 16384 || k * k > kMaxArrayCells)
    return fail(CellErrorKind::Calc, "MUNIT: dimension {} too large (max 16384 or 2M cells)", k);
  std::vector<CellValue> out(k * k, CellValue::number(0));
  for (std::uint64_t i = 0; i < k; ++i) out[i * k + i] = CellValue::number(1);
  return CellValue::array(std::move(out), static_cast<std::uint32_t>(k));
}

CellValue fn_mdeterm(Args args) {
  auto sm = square_matrix(args[0], "MDETERM");
  if (!sm) return sm.error();
  Matrix& m = *sm;
  const std::size_t n = m.rows;
  double d = 1;
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t p = pivot_row(m, c);
    if (p != c) {
      swap_rows(m, p, c);
      d = -d;
    }
    const double pivot = m.at(c, c);
    if (pivot == 0) return CellValue::number(0);
    d *= pivot;
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = m.at(r, c) / pivot;
      for (std::size_t k = c; k < n; ++k) m.at(r, k) -= f * m.at(c, k);
    }
  }
  return finite_element(d);
}

CellValue fn_minverse(Args args) {
  auto sm = square_matrix(args[0], "MINVERSE");
  if (!sm) return sm.error();
  const std::size_t n = sm->rows;
  Matrix a;
  a.rows = n;
  a.cols = 2 * n;
  a.data.assign(n * 2 * n, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) a.at(r, c) = sm->at(r, c);
    a.at(r, n + r) = 1;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t p = pivot_row(a, k);
    if (p != k) swap_rows(a, p, k);
    const double pivot = a.at(k, k);
    if (std::fabs(pivot) < 1e-15) return fail(CellErrorKind::Num, "MINVERSE: matrix is singular (not invertible)");
    for (std::size_t c = 0; c < 2 * n; ++c) a.at(k, c) /= pivot;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == k) continue;
      const double f = a.at(j, k);
      for (std::size_t c = 0; c < 2 * n; ++c) a.at(j, c) -= f * a.at(k, c);
    }
  }
  std::vector<CellValue> out;
  out.reserve(n * n);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) out.push_back(finite_element(a.at(r, n + c)));
  return matrix_result(std::move(out), n);
}

}  // namespace functions::internal
