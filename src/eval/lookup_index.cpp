// INDEX for a value: a cell, row, column or the whole of a reference (read
// through the context, so what-if values are seen) or of an array value;
// an array of row numbers works element by element. Errors made here carry
// no message; an argument's error passes with its kind only.
#include <cmath>
#include <vector>

#include "base/saturating_cast.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "eval/reference.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

namespace n = formula::node;

CellValue err(CellErrorKind k) { return CellValue::error(k); }
CellValue ref_error() { return err(CellErrorKind::Ref); }

// An index number, truncated: 0 (and NaN) selects all; a negative one is no
// position at all, not a quiet "all".
std::expected<std::uint64_t, CellErrorKind> index_number(const CellValue& v) {
  auto x = values::coerce_to_number(v);
  if (!x) return std::unexpected(x.error());
  if (std::trunc(*x) < 0) return std::unexpected(CellErrorKind::Value);
  return base::saturating_cast<std::uint64_t>(*x);
}

// `index_array`.
CellValue index_array(const values::CellArray& a, std::uint64_t r, std::uint64_t c, bool col_given) {
  const std::uint64_t rows = a.rows(), cols = a.cols();
  auto row_of = [&](std::uint64_t i) {
    auto span = a.row(static_cast<std::uint32_t>(i - 1));
    return CellValue::array(std::vector<CellValue>(span.begin(), span.end()), a.cols());
  };
  if (cols == 0) {
    if (r == 0 && (c == 0 || !col_given)) return CellValue::from_cell_array(a);
    if (r == 0) return CellValue::column_array({});
    return ref_error();
  }
  if (col_given) {
    if (r >= 1 && c >= 1)
      return r > rows || c > cols ? ref_error() : a.at(static_cast<std::uint32_t>(r - 1), static_cast<std::uint32_t>(c - 1));
    if (r >= 1) return r > rows ? ref_error() : row_of(r);
    if (c >= 1) {
      if (c > cols) return CellValue::column_array(std::vector<CellValue>(rows, ref_error()));
      return CellValue::column_array(a.col(static_cast<std::uint32_t>(c - 1)));
    }
    return CellValue::from_cell_array(a);
  }
  if (r == 0) return CellValue::from_cell_array(a);
  if (rows == 1) return r > cols ? ref_error() : a.at(0, static_cast<std::uint32_t>(r - 1));
  if (cols == 1) return r > rows ? ref_error() : a.at(static_cast<std::uint32_t>(r - 1), 0);
  return r > rows ? ref_error() : row_of(r);
}

// Conversion of one element; its failure is that element's answer.
template <class F>
CellValue with_numbers(const CellValue& row, const CellValue* col, F answer) {
  auto r = index_number(row);
  if (!r) return err(r.error());
  std::uint64_t c = 0;
  if (col) {
    auto cc = index_number(*col);
    if (!cc) return err(cc.error());
    c = *cc;
  }
  return answer(*r, c);
}

// Element-wise results in the shape of the row numbers (pairs that fall
// short of whole rows come back as one row).
CellValue shaped(std::vector<CellValue> out, const values::CellArray& rows_arg) {
  const std::uint32_t cols = rows_arg.cols();
  if (cols != 0 && out.size() % cols == 0 && out.size() == rows_arg.size()) return CellValue::array(std::move(out), cols);
  const auto n = static_cast<std::uint32_t>(out.size());
  return CellValue::array(std::move(out), n);
}

// One answer per row number (paired with the column numbers when those are
// an array too); `answer` takes the row, the column and whether a column was given.
template <class F>
CellValue element_wise(const values::CellArray& rows, const CellValue& col, bool col_given, F answer) {
  std::vector<CellValue> out;
  if (col.is_array()) {
    const auto& cols = col.as_array().data();
    const std::size_t count = std::min(rows.size(), cols.size());
    for (std::size_t i = 0; i < count; ++i)
      out.push_back(with_numbers(rows.data()[i], &cols[i],
                                 [&](std::uint64_t r, std::uint64_t c) { return answer(r, c, true); }));
    return shaped(std::move(out), rows);
  }
  std::uint64_t c = 0;
  if (col_given) {
    auto cc = index_number(col);
    if (!cc) return err(cc.error());
    c = *cc;
  }
  for (const CellValue& e : rows.data())
    out.push_back(with_numbers(e, nullptr, [&](std::uint64_t r, std::uint64_t) { return answer(r, c, col_given); }));
  return shaped(std::move(out), rows);
}

class ReferenceForm {
 public:
  ReferenceForm(const SheetRect& rect, Evaluator& ev) : r_(rect), ev_(ev) {}
  std::uint64_t height() const { return std::uint64_t{r_.end_row} - r_.start_row + 1; }
  std::uint64_t width() const { return std::uint64_t{r_.end_col} - r_.start_col + 1; }

  // (row, col) from the given numbers.
  std::pair<std::uint64_t, std::uint64_t> choose(std::uint64_t row, std::uint64_t col, bool col_given) const {
    if (col_given) return {row, col};
    if (height() == 1) return {1, row};
    return {row, width() == 1 ? 1 : 0};
  }
  // One cell; never outside the range.
  CellValue cell(std::uint64_t row, std::uint64_t col) {
    if (row == 0 || col == 0 || row > height() || col > width()) return ref_error();
    return lookup::cell_at(ev_.context(), r_.sheet, r_.start_row + static_cast<std::uint32_t>(row - 1),
                           r_.start_col + static_cast<std::uint32_t>(col - 1));
  }
  CellValue select(std::uint64_t row, std::uint64_t col) {
    if (row != 0 && col != 0) return cell(row, col);
    if (row != 0) {
      if (row > height()) return ref_error();
      const std::uint32_t at = r_.start_row + static_cast<std::uint32_t>(row - 1);
      return read(at, r_.start_col, at, r_.end_col);
    }
    if (col != 0) {
      if (col > width()) return ref_error();
      const std::uint32_t at = r_.start_col + static_cast<std::uint32_t>(col - 1);
      return read(r_.start_row, at, r_.end_row, at);
    }
    return read(r_.start_row, r_.start_col, r_.end_row, r_.end_col);
  }

 private:
  CellValue read(std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
    RangeRead v = ev_.context().range_values(formula::PositionalTarget{r_.sheet, r0, c0},
                                              formula::PositionalTarget{r_.sheet, r1, c1},
                                              formula::RangeType::CellRange);
    return v ? std::move(*v) : err(v.error());
  }
  SheetRect r_;
  Evaluator& ev_;
};

ValueResult reference_form(const SheetRect& rect, const NodeList& args, Evaluator& ev) {
  const bool col_given = args.size() == 3 && !args[2]->is<n::Omitted>();
  ValueResult row = ev.eval_value(*args[1]);
  if (!row) return row;
  CellValue col;
  if (col_given) {
    ValueResult c = ev.eval_value(*args[2]);
    if (!c) return c;
    col = std::move(*c);
    if (col.is_error()) return err(col.error_kind());
  }
  if (row->is_error()) return err(row->error_kind());
  ReferenceForm ref(rect, ev);
  if (!row->is_array()) {
    auto r = index_number(*row);
    if (!r) return err(r.error());
    std::uint64_t c = 0;
    if (col_given) {
      auto cc = index_number(col);
      if (!cc) return err(cc.error());
      c = *cc;
    }
    auto [rr, ccc] = ref.choose(*r, c, col_given);
    return ref.select(rr, ccc);
  }
  return element_wise(row->as_array(), col, col_given, [&](std::uint64_t r, std::uint64_t c, bool given) {
    auto [rr, cc] = ref.choose(r, c, given);
    return ref.cell(rr, cc);
  });
}

ValueResult value_form(const NodeList& args, Evaluator& ev) {
  ValueResult v = ev.eval_value(*args[0]);
  if (!v) return v;
  const bool col_given = args.size() == 3 && !args[2]->is<n::Omitted>();
  ValueResult row = ev.eval_value(*args[1]);
  if (!row) return row;
  if (row->is_error()) return err(row->error_kind());
  if (row->is_array()) {
    if (!v->is_array()) return v->is_error() ? err(v->error_kind()) : ref_error();
    CellValue col;
    if (col_given) {
      ValueResult c = ev.eval_value(*args[2]);
      if (!c) return c;
      if (c->is_error()) return err(c->error_kind());
      col = std::move(*c);
    }
    const values::CellArray& a = v->as_array();
    // Each answer may be a whole row or column of the array.
    const std::uint64_t widest = std::max<std::uint64_t>(a.rows(), a.cols());
    if (std::uint64_t{row->as_array().size()} * widest > kMaxRangeCells) return err(CellErrorKind::Calc);
    return element_wise(row->as_array(), col, col_given,
                        [&](std::uint64_t r, std::uint64_t c, bool given) { return index_array(a, r, c, given); });
  }
  auto r = index_number(*row);
  if (!r) return err(r.error());
  std::uint64_t c = 0;
  if (col_given) {
    ValueResult cv = ev.eval_value(*args[2]);
    if (!cv) return cv;
    if (cv->is_error()) return err(cv->error_kind());
    auto cc = index_number(*cv);
    if (!cc) return err(cc.error());
    c = *cc;
  }
  if (v->is_error()) return err(v->error_kind());
  if (v->is_array()) return index_array(v->as_array(), *r, c, col_given);
  return *r <= 1 && c <= 1 ? std::move(*v) : ref_error();
}

}  // namespace

ValueResult fn_index(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 2 || args.size() > 3) return err(CellErrorKind::Value);
  auto rect = evaluate_reference(ev, *args[0]);
  if (rect) return reference_form(*rect, args, ev);
  // Only "cannot produce a reference" sends the argument to the value form;
  // the budget and the deadline end the evaluation.
  if (rect.error().kind != values::ComputeError::Kind::Eval) return std::unexpected(std::move(rect.error()));
  return value_form(args, ev);
}

}  // namespace eval::internal
