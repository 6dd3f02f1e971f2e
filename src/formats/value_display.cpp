#include "formats/value_display.h"

#include "formats/general.h"

namespace formats {

using values::ValueTag;

FormattedValue format_cell_value(const values::CellValue& value, std::string_view code, const LocaleInfo& locale) {
  FormattedValue fv;
  switch (value.tag()) {
    case ValueTag::Number: return format_number(code, locale, value.as_number());
    case ValueTag::Text: fv.text = format_text(value.text_view(), code); break;
    case ValueTag::Boolean: fv.text = value.as_boolean() ? "TRUE" : "FALSE"; break;
    case ValueTag::Error:
      fv.text = values::error_text(value.error_kind());
      fv.is_error = true;
      break;
    case ValueTag::Null: break;
    case ValueTag::Array: fv.text = "{...}"; break;
  }
  return fv;
}

FormattedValue format_number_en_us(std::string_view code, double number) {
  // Immutable after first use, so one record serves every thread.
  static const LocaleInfo kEnUs = en_us_locale();
  return format_number(code, kEnUs, number);
}

std::string format_text(std::string_view text, std::string_view code) {
  if (code.empty()) return std::string(text);
  auto parsed = parse_format_code_cached(code);
  const auto& secs = parsed->sections;
  if (secs.size() == 1) {
    for (const auto& t : secs[0].tokens)
      if (t.kind == FormatTokenKind::TextPlaceholder) return apply_text_section(secs[0].tokens, text);
    return std::string(text);
  }
  if (secs.size() < 4) return std::string(text);
  return apply_text_section(secs[3].tokens, text);
}

std::string group_thousands(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace formats
