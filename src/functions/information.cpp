// Information functions: ISERR, ISEVEN, ISODD, ISLOGICAL, ISNONTEXT, ISREF,
// N, TYPE, ERROR.TYPE, CELL, INFO, SHEET and SHEETS.
#include <cstdint>
#include <string>

#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/type_test.h"

namespace functions::internal {
namespace {

// ISEVEN / ISODD read their argument more strictly than the number
// conversion: a Boolean is refused.
CellValue parity(const CellValue& v, bool want_odd, const char* name) {
  double x = 0;
  if (v.is_error()) return CellValue::error(v.error_kind());
  if (v.is_boolean()) return fail(CellErrorKind::Value, "{}: boolean argument is not allowed", name);
  if (v.is_number()) {
    x = v.as_number();
  } else if (v.is_text()) {
    auto n = values::coerce_to_number(v);
    if (!n) return fail(CellErrorKind::Value, "{}: could not convert to number", name);
    x = *n;
  } else if (v.is_array()) {
    return fail(CellErrorKind::Value, "{}: could not convert to number", name);
  }
  const bool odd = (base::saturating_cast<std::int64_t>(x) & 1) != 0;
  return CellValue::boolean(odd == want_odd);
}

}  // namespace

CellValue fn_iserr(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_error() && v.error_kind() != CellErrorKind::Na; });
}
CellValue fn_islogical(Args args) {
  return type_test(args[0], [](const CellValue& v) { return v.is_boolean(); });
}
CellValue fn_isnontext(Args args) {
  return type_test(args[0], [](const CellValue& v) { return !v.is_text(); });
}
CellValue fn_iseven(Args args) { return parity(args[0], false, "ISEVEN"); }
CellValue fn_isodd(Args args) { return parity(args[0], true, "ISODD"); }

CellValue fn_isref(Args args) { return CellValue::boolean(!args[0].is_error()); }

CellValue fn_n(Args args) {
  const CellValue& v = args[0];
  if (v.is_number()) return v;
  if (v.is_boolean()) return CellValue::number(v.as_boolean() ? 1 : 0);
  if (v.is_error()) return CellValue::error(v.error_kind());
  return CellValue::number(0);
}

CellValue fn_type(Args args) {
  switch (args[0].tag()) {
    case values::ValueTag::Number: return CellValue::number(1);
    case values::ValueTag::Text: return CellValue::number(2);
    case values::ValueTag::Boolean: return CellValue::number(4);
    case values::ValueTag::Error: return CellValue::number(16);
    case values::ValueTag::Null: return CellValue::number(1);
    case values::ValueTag::Array: return CellValue::number(64);
  }
  return CellValue::number(1);
}

CellValue fn_error_type(Args args) {
  const CellValue& v = args[0];
  if (!v.is_error()) return fail(CellErrorKind::Na, "ERROR.TYPE: argument is not an error value");
  switch (v.error_kind()) {
    case CellErrorKind::Null: return CellValue::number(1);
    case CellErrorKind::Div0: return CellValue::number(2);
    case CellErrorKind::Value: return CellValue::number(3);
    case CellErrorKind::Ref: return CellValue::number(4);
    case CellErrorKind::Name: return CellValue::number(5);
    case CellErrorKind::Num: return CellValue::number(6);
    case CellErrorKind::Na: return CellValue::number(7);
    case CellErrorKind::GettingData: return CellValue::number(8);
    default: return fail(CellErrorKind::Na, "ERROR.TYPE: unrecognized error variant");
  }
}

CellValue fn_cell(Args args) {
  const CellValue& info = args[0];
  if (info.is_error()) return CellValue::error(info.error_kind());
  if (!info.is_text()) return fail(CellErrorKind::Value, "CELL: first argument must be a text info_type");
  const std::string kind = base::to_lower(info.text_view());
  const CellValue value = args.size() > 1 ? args[1] : CellValue();
  if (kind == "type") return CellValue::text(value.is_text() ? "l" : value.is_null() ? "b" : "v");
  if (kind == "contents") return value;
  return fail(CellErrorKind::Na, "CELL: unsupported info_type \"{}\"", kind);
}

CellValue fn_info(Args args) {
  const CellValue& v = args[0];
  if (v.is_array()) return fail(CellErrorKind::Value, "INFO: could not convert argument to text");
  auto text = v.to_text();
  if (!text) return CellValue::error(text.error());
  const std::string kind = base::to_lower(text->view());
  if (kind == "directory") return CellValue::text("/");
  if (kind == "numfile") return CellValue::number(1);
  if (kind == "origin") return CellValue::text("$A$1");
  if (kind == "osversion") return CellValue::text("Shortcut");
  if (kind == "recalc") return CellValue::text("Automatic");
  if (kind == "release") return CellValue::text("16.0");
  if (kind == "system") return CellValue::text("pcdos");
  return fail(CellErrorKind::Na, "INFO: unsupported info_type \"{}\"", kind);
}

// One evaluation behind SHEET and SHEETS.
CellValue fn_sheet(Args args) {
  if (!args.empty() && args[0].is_error()) return CellValue::error(args[0].error_kind());
  return CellValue::number(1);
}

}  // namespace functions::internal
