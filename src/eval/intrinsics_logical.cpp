// IF, IFS, IFERROR, IFNA, AND, OR and NOT: computed here so that branches
// stay unevaluated and array conditions work element by element.
#include "eval/aggregates.h"
#include "eval/internal/handlers.h"
#include "values/coerce.h"

namespace eval::internal {

namespace n = formula::node;

namespace {

CellValue kind_of(const CellValue& v) { return CellValue::error(v.error_kind()); }

// A branch value: TRUE/FALSE when absent, 0 when omitted, else evaluated.
ValueResult branch(const NodeList& args, std::size_t i, Evaluator& ev) {
  if (args.size() <= i) return CellValue::boolean(i == 1);
  if (args[i]->is<n::Omitted>()) return CellValue::number(0);
  return ev.eval_value(*args[i]);
}

ValueResult if_over_array(const CellValue& cond, const NodeList& args, Evaluator& ev) {
  ValueResult when_true = branch(args, 1, ev);
  if (!when_true) return when_true;
  ValueResult when_false = branch(args, 2, ev);
  if (!when_false) return when_false;
  const values::CellArray& c = cond.as_array();
  std::vector<CellValue> out;
  out.reserve(c.size());
  for (std::uint32_t r = 0; r < c.rows(); ++r) {
    for (std::uint32_t col = 0; col < c.cols(); ++col) {
      // A condition that is no truth value (an error, a text such as "apple")
      // gives the conversion's error, not a branch.
      auto t = values::coerce_to_bool(c.at(r, col));
      if (!t) {
        out.push_back(CellValue::error(t.error()));
        continue;
      }
      const CellValue& chosen = *t ? *when_true : *when_false;
      if (chosen.is_array()) {
        const values::CellArray& b = chosen.as_array();
        out.push_back(r < b.rows() && col < b.cols() ? b.at(r, col) : CellValue());
      } else {
        out.push_back(chosen);
      }
    }
  }
  return CellValue::array(std::move(out), c.cols());
}

// IFERROR and IFNA: `catches` tells which errors the fallback replaces.
template <class Catches>
ValueResult if_error_like(const NodeList& args, Evaluator& ev, Catches catches, bool na_only) {
  ValueResult v = ev.eval_value(*args[0]);
  if (!v) return v;
  if (v->is_error()) return catches(*v) ? ev.eval_value(*args[1]) : v;
  if (!v->is_array()) return v;
  const values::CellArray& a = v->as_array();
  bool any = false;
  for (const CellValue& e : a.data()) any = any || (e.is_error() && catches(e));
  if (!any) return v;
  ValueResult fallback = ev.eval_value(*args[1]);
  if (!fallback) return fallback;
  std::vector<CellValue> out = na_only ? values::replace_na_elements(a.data(), *fallback)
                                       : values::replace_error_elements(a.data(), *fallback);
  return CellValue::array(std::move(out), a.cols());
}

// AND / OR: `decisive` is the truth value that ends the walk.
ValueResult and_or(const NodeList& args, Evaluator& ev, bool decisive) {
  auto values = collect_argument_values(ev, args);
  if (!values) return std::unexpected(std::move(values.error()));
  for (const CellValue& v : *values)
    if (v.is_error()) return kind_of(v);
  bool taken = false;
  for (const CellValue& v : *values) {
    if (v.is_text() || v.is_null()) continue;
    auto t = values::coerce_to_bool(v);
    if (!t) return CellValue::error(t.error());
    if (*t == decisive) return CellValue::boolean(decisive);
    taken = true;
  }
  if (!taken) return CellValue::error(CellErrorKind::Value);
  return CellValue::boolean(!decisive);
}

}  // namespace

ValueResult fn_if(std::string_view, const NodeList& args, Evaluator& ev) {
  ValueResult cond = ev.eval_value(*args[0]);
  if (!cond) return cond;
  if (cond->is_array()) return if_over_array(*cond, args, ev);
  auto t = values::coerce_to_bool(*cond);
  if (!t) return CellValue::error(t.error());
  return branch(args, *t ? 1 : 2, ev);
}

ValueResult fn_ifs(std::string_view, const NodeList& args, Evaluator& ev) {
  const std::size_t pairs = args.size() / 2;
  std::vector<CellValue> conditions;
  conditions.reserve(pairs);
  const values::CellArray* shape = nullptr;
  for (std::size_t p = 0; p < pairs; ++p) {
    ValueResult c = ev.eval_value(*args[2 * p]);
    if (!c) return c;
    conditions.push_back(std::move(*c));
  }
  for (const CellValue& c : conditions) {
    if (c.is_array()) {
      shape = &c.as_array();
      break;
    }
  }
  if (!shape) {
    for (std::size_t p = 0; p < pairs; ++p) {
      const CellValue& c = conditions[p];
      if (c.is_error()) return kind_of(c);
      auto t = values::coerce_to_bool(c);
      if (!t) return CellValue::error(t.error());
      if (*t) return ev.eval_value(*args[2 * p + 1]);
    }
    return CellValue::error(CellErrorKind::Na);
  }
  const std::size_t cells = shape->size();
  std::vector<std::optional<CellValue>> decided(cells);
  std::size_t open = cells;
  for (std::size_t p = 0; p < pairs && open > 0; ++p) {
    const CellValue& c = conditions[p];
    std::optional<CellValue> value;  // evaluated on first need
    for (std::size_t i = 0; i < cells; ++i) {
      if (decided[i]) continue;
      const CellValue& e = c.is_array() ? (i < c.as_array().size() ? c.as_array().data()[i] : CellValue()) : c;
      if (e.is_error()) {
        decided[i] = kind_of(e);
        --open;
        continue;
      }
      auto t = values::coerce_to_bool(e);
      if (!t) {
        decided[i] = CellValue::error(t.error());
        --open;
        continue;
      }
      if (!*t) continue;
      if (!value) {
        ValueResult v = ev.eval_value(*args[2 * p + 1]);
        if (!v) return v;
        value = std::move(*v);
      }
      if (value->is_array()) {
        const auto& data = value->as_array().data();
        decided[i] = i < data.size() ? data[i] : CellValue();
      } else {
        decided[i] = *value;
      }
      --open;
    }
  }
  return CellValue::array(values::fill_missing_with_na(std::move(decided)), shape->cols());
}

ValueResult fn_iferror(std::string_view, const NodeList& args, Evaluator& ev) {
  return if_error_like(args, ev, [](const CellValue&) { return true; }, false);
}

ValueResult fn_ifna(std::string_view, const NodeList& args, Evaluator& ev) {
  return if_error_like(args, ev, [](const CellValue& e) { return e.error_kind() == CellErrorKind::Na; }, true);
}

ValueResult fn_and(std::string_view, const NodeList& args, Evaluator& ev) { return and_or(args, ev, false); }
ValueResult fn_or(std::string_view, const NodeList& args, Evaluator& ev) { return and_or(args, ev, true); }

ValueResult fn_not(std::string_view, const NodeList& args, Evaluator& ev) {
  ValueResult v = ev.eval_value(*args[0]);
  if (!v) return v;
  return values::logical_not_value(std::move(*v));
}

}  // namespace eval::internal
