#include "functions/criteria.h"

#include <cmath>
#include <string_view>

#include "base/unicode.h"
#include "base/ascii.h"
#include "values/coerce.h"
#include "values/compare.h"
#include "values/number_display.h"

namespace functions {
namespace {


using Kind = CriteriaMatcher::Kind;
using values::ValueTag;

bool compare_number(Kind kind, double v, double x) {
  switch (kind) {
    case Kind::NumEq: return std::fabs(v - x) < 1e-10;
    case Kind::NumLt: return v < x;
    case Kind::NumLe: return v <= x;
    case Kind::NumGt: return v > x;
    case Kind::NumGe: return v >= x;
    default: return false;
  }
}

bool numeric_matches(Kind kind, double x, const CellValue& v) {
  if (v.is_number()) return compare_number(kind, v.as_number(), x);
  if (!v.is_text() || kind == Kind::NumGt || kind == Kind::NumGe) return false;
  // A Text is read as a number, else as a date or time (the coercion rule).
  std::optional<double> n;
  if (!v.text_view().empty()) {
    auto r = values::coerce_to_number(v);
    if (r) n = *r;
  }
  if (!n) return false;
  return compare_number(kind, *n, x);
}

Kind numeric_kind(std::string_view op) {
  if (op == ">=") return Kind::NumGe;
  if (op == "<=") return Kind::NumLe;
  if (op == "<>") return Kind::NumNe;
  if (op == "<") return Kind::NumLt;
  if (op == ">") return Kind::NumGt;
  return Kind::NumEq;
}

Kind text_kind(std::string_view op) {
  if (op == ">=") return Kind::TextGe;
  if (op == "<=") return Kind::TextLe;
  if (op == "<>") return Kind::TextNe;
  if (op == "<") return Kind::TextLt;
  if (op == ">") return Kind::TextGt;
  return Kind::TextEq;
}

}  // namespace

bool criterion_text_is_pattern(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos || text.find("~~") != std::string_view::npos;
}

std::optional<double> parse_number_criterion(std::string_view s) {
  if (auto n = values::parse_number_text(s)) return n;
  if (!s.empty() && s.back() == '%')
    if (auto n = values::parse_number_text(s.substr(0, s.size() - 1))) return *n / 100.0;
  return std::nullopt;
}

CriteriaMatcher parse_criteria(const CellValue& criterion) {
  CriteriaMatcher m;
  switch (criterion.tag()) {
    case ValueTag::Number:
      m.kind_ = Kind::NumEq;
      m.number_ = criterion.as_number();
      return m;
    case ValueTag::Boolean:
      m.kind_ = Kind::Bool;
      m.bool_ = criterion.as_boolean();
      return m;
    case ValueTag::Error:
      m.kind_ = Kind::Error;
      m.error_ = criterion.error_kind();
      return m;
    case ValueTag::Null: m.kind_ = Kind::Empty; return m;
    case ValueTag::Array: {
      const auto& a = criterion.as_array();
      if (a.empty()) {
        m.kind_ = Kind::Empty;
        return m;
      }
      return parse_criteria(a.data().front());
    }
    case ValueTag::Text: break;
  }

  std::string_view t = criterion.text_view();
  std::string_view trimmed = base::trim_white_space(t);
  std::string_view op;
  if (trimmed.size() >= 2 && (trimmed.starts_with(">=") || trimmed.starts_with("<=") || trimmed.starts_with("<>")))
    op = trimmed.substr(0, 2);
  else if (!trimmed.empty() && (trimmed[0] == '<' || trimmed[0] == '=' || trimmed[0] == '>'))
    op = trimmed.substr(0, 1);

  if (op.empty()) {
    if (criterion_text_is_pattern(t)) {
      m.kind_ = Kind::Wildcard;
      m.pattern_ = compile_wildcard(t);
    } else if (auto x = parse_number_criterion(t)) {
      m.kind_ = Kind::NumEq;
      m.number_ = *x;
    } else {
      m.kind_ = Kind::TextEq;
      m.text_ = criterion;  // shares the criterion's text
    }
    return m;
  }

  std::string_view operand = base::trim_white_space(trimmed.substr(op.size()));
  if (auto x = parse_number_criterion(operand)) {
    m.kind_ = numeric_kind(op);
    m.number_ = *x;
  } else if (op == "<>" && operand.empty()) {
    m.kind_ = Kind::NonEmpty;
  } else {
    m.kind_ = text_kind(op);
    m.text_ = CellValue::text(operand);
  }
  return m;
}

bool CriteriaMatcher::matches(const CellValue& v) const {
  switch (kind_) {
    // "<>n" takes every value that "=n" refuses, Booleans, texts and empty
    // cells included; only errors stay out of both.
    case Kind::NumNe: return !v.is_error() && !numeric_matches(Kind::NumEq, number_, v);
    case Kind::NumEq:
    case Kind::NumLt:
    case Kind::NumLe:
    case Kind::NumGt:
    case Kind::NumGe: return numeric_matches(kind_, number_, v);
    case Kind::TextEq:
    case Kind::TextNe: {
      auto form = v.to_text();
      if (!form) return false;
      return base::ascii_iequals(form->view(), text_.text_view()) == (kind_ == Kind::TextEq);
    }
    case Kind::TextLt:
    case Kind::TextLe:
    case Kind::TextGt:
    case Kind::TextGe: {
      if (!v.is_text()) return false;
      auto order = values::lookup_order_compare(v, text_);
      switch (kind_) {
        case Kind::TextLt: return order < 0;
        case Kind::TextLe: return order <= 0;
        case Kind::TextGt: return order > 0;
        default: return order >= 0;
      }
    }
    case Kind::NonEmpty: return !v.is_error() && !v.is_null();
    case Kind::Wildcard: return v.is_text() && wildcard_matches(pattern_, v.text_view());
    case Kind::Bool: return v.is_boolean() && v.as_boolean() == bool_;
    case Kind::Error: return v.is_error() && v.error_kind() == error_ && !v.has_error_message();
    case Kind::Empty: return v.is_null();
  }
  return false;
}

}  // namespace functions
