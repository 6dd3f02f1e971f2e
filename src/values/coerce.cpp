#include "values/coerce.h"

#include "base/unicode.h"
#include "values/dates.h"
#include "base/ascii.h"
#include "values/number_display.h"

namespace values {

namespace {

template <typename Pred>
std::vector<CellValue> replace_where(std::span<const CellValue> values, const CellValue& fallback, Pred replace) {
  std::vector<CellValue> out;
  out.reserve(values.size());
  for (const CellValue& v : values) out.push_back(replace(v) ? fallback : v);
  return out;
}

CellValue not_scalar(const CellValue& v) {
  if (v.is_error()) return CellValue::error(v.error_kind());
  auto b = coerce_to_bool(v);
  if (!b) return CellValue::error(b.error());
  return CellValue::boolean(!*b);
}

}  // namespace

std::expected<double, CellErrorKind> coerce_to_number(const CellValue& v) {
  switch (v.tag()) {
    case ValueTag::Number: return v.as_number();
    case ValueTag::Boolean: return v.as_boolean() ? 1.0 : 0.0;
    case ValueTag::Null: return 0.0;
    case ValueTag::Error: return std::unexpected(v.error_kind());
    case ValueTag::Array: return std::unexpected(CellErrorKind::Value);
    case ValueTag::Text: break;
  }
  std::string_view t = base::trim_white_space(v.text_view());
  if (t.empty()) return std::unexpected(CellErrorKind::Value);
  if (auto n = parse_number_text(t)) return *n;
  if (t.find_first_of(" ,-/:") != std::string_view::npos)
    if (auto serial = parse_date_or_time_text(t)) return *serial;
  return std::unexpected(CellErrorKind::Value);
}

std::expected<bool, CellErrorKind> coerce_to_bool(const CellValue& v) {
  switch (v.tag()) {
    case ValueTag::Number: return v.as_number() != 0.0;
    case ValueTag::Boolean: return v.as_boolean();
    case ValueTag::Null: return false;
    case ValueTag::Error: return std::unexpected(v.error_kind());
    case ValueTag::Array: return std::unexpected(CellErrorKind::Value);
    case ValueTag::Text: break;
  }
  std::string_view t = v.text_view();
  if (base::ascii_iequals(t, "true")) return true;
  if (base::ascii_iequals(t, "false")) return false;
  return std::unexpected(CellErrorKind::Value);
}

std::expected<CowText, CellErrorKind> CellValue::to_text() const {
  switch (tag_) {
    case ValueTag::Number: return CowText::owned(format_number_display(num_));
    case ValueTag::Text: return CowText::borrowed(text_view());
    case ValueTag::Boolean: return CowText::borrowed(bool_ ? "TRUE" : "FALSE");
    case ValueTag::Null: return CowText::borrowed({});
    case ValueTag::Error: return std::unexpected(kind_);
    case ValueTag::Array: break;
  }
  return std::unexpected(CellErrorKind::Value);
}

bool has_unescaped_wildcards(const CellValue& v) {
  if (!v.is_text()) return false;
  // "*", "?" and "~" are ASCII and never occur inside a multi-byte sequence,
  // so a byte walk sees the same characters as a walk by scalar values, except
  // that "~" must skip one whole character.
  std::string_view t = v.text_view();
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    if (c == '*' || c == '?') return true;
    if (c == '~') {
      ++i;
      if (i < t.size()) base::decode_utf8(t, i);
      continue;
    }
    ++i;
  }
  return false;
}

std::vector<CellValue> replace_error_elements(std::span<const CellValue> values, const CellValue& fallback) {
  return replace_where(values, fallback, [](const CellValue& v) { return v.is_error(); });
}

std::vector<CellValue> replace_na_elements(std::span<const CellValue> values, const CellValue& fallback) {
  return replace_where(values, fallback,
                       [](const CellValue& v) { return v.is_error() && v.error_kind() == CellErrorKind::Na; });
}

std::vector<CellValue> fill_missing_with_na(std::vector<std::optional<CellValue>> values) {
  std::vector<CellValue> out;
  out.reserve(values.size());
  for (auto& v : values) out.push_back(v ? std::move(*v) : CellValue::error(CellErrorKind::Na));
  return out;
}

CellValue logical_not_value(CellValue v) {
  if (!v.is_array()) return not_scalar(v);
  const CellArray& a = v.as_array();
  std::vector<CellValue> out;
  out.reserve(a.size());
  for (const CellValue& e : a.data()) out.push_back(not_scalar(e));
  return CellValue::array(std::move(out), a.cols());
}

}  // namespace values
