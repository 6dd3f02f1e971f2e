// Reshaping and stacking: TAKE, DROP, EXPAND, CHOOSECOLS, CHOOSEROWS,
// TRANSPOSE, HSTACK, VSTACK, TOCOL, TOROW, WRAPCOLS and WRAPROWS. Elements
// are copied as they are; results that can grow past their inputs are capped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/internal/array_args.h"
#include "functions/internal/array_families.h"
#include "functions/registry.h"

namespace functions::internal {
namespace {

CellValue na() { return CellValue::error(CellErrorKind::Na); }

// The source array of TAKE, DROP, EXPAND and TRANSPOSE.
std::expected<CellValue, CellValue> source_array(const CellValue& arg) {
  auto a = arg_to_cell_array(arg);
  if (!a) return std::unexpected(CellValue::error(a.error()));
  return *a;
}

// The sub-array of rows [r0, r1) and columns [c0, c1).
CellValue slice(const CellArray& a, std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
  std::vector<CellValue> out;
  out.reserve((r1 - r0) * (c1 - c0));
  for (std::size_t r = r0; r < r1; ++r)
    for (std::size_t c = c0; c < c1; ++c) out.push_back(a.at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)));
  return array_result(std::move(out), c1 - c0);
}

// The first n (n > 0) or last -n (n < 0) of `total`, as [begin, end).
std::pair<std::int64_t, std::int64_t> take_range(std::int64_t n, std::int64_t total) {
  if (n > 0) return {0, std::min(n, total)};
  return {total - std::min(-n, total), total};
}

// A size of EXPAND or a wrap_count: below 1 or NaN is refused with the value
// truncated into 32 bits in the message.
std::expected<std::uint64_t, CellValue> size_arg(const CellValue& arg, const char* name, const char* what) {
  auto x = optional_count_arg(arg);
  if (!x) return std::unexpected(x.error());
  const double v = x->value_or(0);
  if (std::isnan(v) || v < 1)
    return std::unexpected(fail(CellErrorKind::Value, "{}: {} ({}) must be at least 1", name, what, trunc_i32(v)));
  return base::saturating_cast<std::uint64_t>(v);
}

CellValue choose_lines(Args args, bool columns) {
  const char* name = columns ? "CHOOSECOLS" : "CHOOSEROWS";
  const char* noun = columns ? "column" : "row";
  if (args[0].is_error()) return CellValue::error(args[0].error_kind());
  if (!args[0].is_array()) return fail(CellErrorKind::Value, "{}: first argument must be an array", name);
  const CellArray& a = args[0].as_array();
  const std::int64_t count = columns ? a.cols() : a.rows();
  std::vector<std::uint32_t> picks;
  picks.reserve(args.size() - 1);
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto x = optional_count_arg(args[i]);
    if (!x) return x.error();
    const std::int32_t k = trunc_i32(x->value_or(0));
    if (k == 0) return fail(CellErrorKind::Value, "{}: {} index must not be 0", name, noun);
    const std::int64_t pick = k > 0 ? std::int64_t{k} - 1 : count + k;
    if (pick < 0 || pick >= count)
      return fail(CellErrorKind::Value, "{}: {} index ({}) is out of range, array has {} {}s", name, noun, k, count,
                  noun);
    picks.push_back(static_cast<std::uint32_t>(pick));
  }
  const std::uint64_t other = columns ? a.rows() : a.cols();
  if (exceeds_cell_cap(other, picks.size())) return too_many_cells(name);
  std::vector<CellValue> out;
  out.reserve(other * picks.size());
  if (columns) {
    for (std::uint32_t r = 0; r < a.rows(); ++r)
      for (std::uint32_t c : picks) out.push_back(a.at(r, c));
    return array_result(std::move(out), picks.size());
  }
  for (std::uint32_t r : picks) {
    auto row = a.row(r);
    out.insert(out.end(), row.begin(), row.end());
  }
  return array_result(std::move(out), a.cols());
}

// Every argument of HSTACK and VSTACK as an array; an error becomes an
// element without its message.
std::vector<CellValue> stack_parts(Args args) {
  std::vector<CellValue> parts;
  parts.reserve(args.size());
  for (const CellValue& arg : args) {
    if (arg.is_array()) {
      parts.push_back(arg);
    } else {
      CellValue cell = arg.is_error() ? CellValue::error(arg.error_kind()) : arg;
      parts.push_back(CellValue::array({std::move(cell)}, 1));
    }
  }
  return parts;
}

CellValue to_line(Args args, bool column) {
  const char* name = column ? "TOCOL" : "TOROW";
  if (args[0].is_error()) return CellValue::error(args[0].error_kind());
  if (!args[0].is_array()) return CellValue::array({args[0]}, 1);
  const CellArray& a = args[0].as_array();
  std::int32_t ignore = 0;
  if (args.size() > 1) {
    auto x = optional_count_arg(args[1]);
    if (!x) return x.error();
    ignore = trunc_i32(x->value_or(0));
  }
  bool by_column = false;
  if (args.size() > 2) {
    auto b = values::coerce_to_bool(args[2]);
    if (!b) return CellValue::error(b.error());
    by_column = *b;
  }
  const bool drop_empty = ignore == 1 || ignore == 3;
  const bool drop_errors = ignore == 2 || ignore == 3;
  std::vector<CellValue> out;
  out.reserve(a.size());
  auto keep = [&](const CellValue& v) {
    if ((drop_empty && v.is_null()) || (drop_errors && v.is_error())) return;
    out.push_back(v);
  };
  if (by_column) {
    for (std::uint32_t c = 0; c < a.cols(); ++c)
      for (std::uint32_t r = 0; r < a.rows(); ++r) keep(a.at(r, c));
  } else {
    for (const CellValue& v : a.data()) keep(v);
  }
  if (out.empty()) return fail(CellErrorKind::Calc, "{}: all values were filtered out", name);
  const std::size_t cols = column ? 1 : out.size();
  return array_result(std::move(out), cols);
}

CellValue wrap(Args args, bool into_columns) {
  const char* name = into_columns ? "WRAPCOLS" : "WRAPROWS";
  const auto values = flatten_value_refs(args[0]);
  auto w = size_arg(args[1], name, "wrap_count");
  if (!w) return w.error();
  const CellValue pad = args.size() > 2 ? args[2] : na();
  const std::uint64_t n = values.size();
  if (n == 0) return array_result({}, 0);
  const std::uint64_t k = n / *w + (n % *w != 0);
  if (exceeds_cell_cap(*w, k)) return too_many_cells(name);
  std::vector<CellValue> out;
  out.reserve(*w * k);
  const std::uint64_t rows = into_columns ? *w : k, cols = into_columns ? k : *w;
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t c = 0; c < cols; ++c) {
      const std::uint64_t i = into_columns ? c * *w + r : r * *w + c;
      out.push_back(i < n ? values[i] : pad);
    }
  return array_result(std::move(out), cols);
}

}  // namespace

CellValue fn_take(Args args) {
  auto src = source_array(args[0]);
  if (!src) return src.error();
  const CellArray& a = src->as_array();
  const std::int64_t R = a.rows(), C = a.cols();
  auto rows_arg = optional_count_arg(args[1]);
  if (!rows_arg) return rows_arg.error();
  std::optional<double> cols_arg;
  if (args.size() > 2) {
    auto x = optional_count_arg(args[2]);
    if (!x) return x.error();
    cols_arg = x->has_value() ? **x : static_cast<double>(C);
  }
  const std::int64_t rows = rows_arg->has_value() ? trunc_i32(**rows_arg) : R;
  if (rows == 0) return fail(CellErrorKind::Calc, "TAKE: rows argument must not be 0");
  auto [r0, r1] = take_range(rows, R);
  if (r0 == r1) return fail(CellErrorKind::Calc, "TAKE: result has no rows");
  std::int64_t c0 = 0, c1 = C;
  if (cols_arg) {
    const std::int64_t cols = trunc_i32(*cols_arg);
    if (cols == 0) return fail(CellErrorKind::Calc, "TAKE: columns argument must not be 0");
    std::tie(c0, c1) = take_range(cols, C);
  }
  return slice(a, r0, r1, c0, c1);
}

CellValue fn_drop(Args args) {
  auto src = source_array(args[0]);
  if (!src) return src.error();
  const CellArray& a = src->as_array();
  const std::int64_t R = a.rows(), C = a.cols();
  auto rows_arg = optional_count_arg(args[1]);
  if (!rows_arg) return rows_arg.error();
  std::int64_t cols = 0;
  if (args.size() > 2) {
    auto x = optional_count_arg(args[2]);
    if (!x) return x.error();
    cols = trunc_i32(x->value_or(0));
  }
  const std::int64_t rows = trunc_i32(rows_arg->value_or(0));
  if (C == 0) return fail(CellErrorKind::Calc, "DROP: all rows were dropped");
  std::int64_t r0 = 0, r1 = R;
  if (rows < 0) {
    r1 = R + rows;
    if (r1 < 1) return fail(CellErrorKind::Calc, "DROP: all rows were dropped");
  } else {
    r0 = std::min(rows, R);
    if (r0 == R) return fail(CellErrorKind::Calc, "DROP: all rows were dropped");
  }
  std::int64_t c0 = 0, c1 = C;
  if (cols < 0) c1 = std::max<std::int64_t>(C + cols, 0);
  else c0 = std::min(cols, C);
  if (c0 >= c1) return fail(CellErrorKind::Calc, "DROP: all rows or columns were dropped");
  return slice(a, r0, r1, c0, c1);
}

CellValue fn_expand(Args args) {
  auto src = source_array(args[0]);
  if (!src) return src.error();
  const CellArray& a = src->as_array();
  const std::uint64_t R = a.rows(), C = a.cols();
  auto rows = size_arg(args[1], "EXPAND", "rows");
  if (!rows) return rows.error();
  std::uint64_t cols = C;
  if (args.size() > 2) {
    auto c = size_arg(args[2], "EXPAND", "columns");
    if (!c) return c.error();
    cols = *c;
  }
  const CellValue pad = args.size() > 3 ? args[3] : na();
  if (*rows < R || cols < C)
    return fail(CellErrorKind::Value, "EXPAND: target size ({}x{}) is smaller than source ({}x{})", *rows, cols, R, C);
  if (exceeds_cell_cap(*rows, cols)) return too_many_cells("EXPAND");
  std::vector<CellValue> out;
  out.reserve(*rows * cols);
  // No columns (an empty source, no width given): no cells, however many rows
  // were asked for; the cap above does not bound the row count then.
  for (std::uint64_t i = 0; cols != 0 && i < *rows; ++i)
    for (std::uint64_t j = 0; j < cols; ++j)
      out.push_back(i < R && j < C ? a.at(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) : pad);
  return array_result(std::move(out), cols);
}

CellValue fn_choosecols(Args args) { return choose_lines(args, true); }
CellValue fn_chooserows(Args args) { return choose_lines(args, false); }

CellValue fn_transpose(Args args) {
  auto src = source_array(args[0]);
  if (!src) return src.error();
  const CellArray& a = src->as_array();
  std::vector<CellValue> out;
  out.reserve(a.size());
  for (std::uint32_t c = 0; c < a.cols(); ++c)
    for (std::uint32_t r = 0; r < a.rows(); ++r) out.push_back(a.at(r, c));
  return array_result(std::move(out), a.rows());
}

CellValue fn_hstack(Args args) {
  const auto parts = stack_parts(args);
  std::uint64_t n = 0, width = 0;
  for (const CellValue& p : parts) {
    n = std::max<std::uint64_t>(n, p.as_array().rows());
    width += p.as_array().cols();
  }
  if (n == 0) return array_result({}, 0);
  if (exceeds_cell_cap(n, width)) return too_many_cells("HSTACK");
  std::vector<CellValue> out;
  out.reserve(n * width);
  for (std::uint32_t h = 0; h < n; ++h)
    for (const CellValue& p : parts) {
      const CellArray& a = p.as_array();
      if (h < a.rows()) {
        auto row = a.row(h);
        out.insert(out.end(), row.begin(), row.end());
      } else {
        out.insert(out.end(), a.cols(), na());
      }
    }
  return array_result(std::move(out), width);
}

CellValue fn_vstack(Args args) {
  const auto parts = stack_parts(args);
  std::uint64_t width = 0, n = 0;
  for (const CellValue& p : parts) {
    width = std::max<std::uint64_t>(width, p.as_array().cols());
    n += p.as_array().rows();
  }
  if (n == 0) return array_result({}, 0);
  if (exceeds_cell_cap(n, width)) return too_many_cells("VSTACK");
  std::vector<CellValue> out;
  out.reserve(n * width);
  for (const CellValue& p : parts) {
    const CellArray& a = p.as_array();
    for (std::uint32_t r = 0; r < a.rows(); ++r) {
      auto row = a.row(r);
      out.insert(out.end(), row.begin(), row.end());
      out.insert(out.end(), width - a.cols(), na());
    }
  }
  return array_result(std::move(out), width);
}

CellValue fn_tocol(Args args) { return to_line(args, true); }
CellValue fn_torow(Args args) { return to_line(args, false); }
CellValue fn_wrapcols(Args args) { return wrap(args, true); }
CellValue fn_wraprows(Args args) { return wrap(args, false); }

}  // namespace functions::internal
