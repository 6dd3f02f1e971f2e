// The display form of a value.
#include "values/cell_value.h"
#include "values/number_display.h"

namespace values {

namespace {

void append_display(std::string& out, const CellValue& v) {
  switch (v.tag()) {
    case ValueTag::Number: out += format_number_display(v.as_number()); return;
    case ValueTag::Text: out += v.text_view(); return;
    case ValueTag::Boolean: out += v.as_boolean() ? "TRUE" : "FALSE"; return;
    case ValueTag::Error: out += error_text(v.error_kind()); return;
    case ValueTag::Null: return;
    case ValueTag::Array: break;
  }
  const CellArray& a = v.as_array();
  out.push_back('{');
  for (std::uint32_t r = 0; r < a.rows(); ++r) {
    if (r > 0) out.push_back(';');
    for (std::uint32_t c = 0; c < a.cols(); ++c) {
      if (c > 0) out.push_back(',');
      append_display(out, a.at(r, c));
    }
  }
  out.push_back('}');
}

}  // namespace

std::string CellValue::display_text() const {
  std::string out;
  append_display(out, *this);
  return out;
}

}  // namespace values
