#include "pivot/dataset.h"

#include <array>
#include <string>
#include <string_view>

namespace pivot {
namespace {

// The classes of inference, in tie-break order.
enum Class : std::size_t { kNumber, kDate, kText, kBoolean, kError, kClassCount };

bool digit(char c) { return c >= '0' && c <= '9'; }

// "2024-01-15..." (ISO date at the start), or d/m/yy and d/m/yyyy exactly.
bool is_date_like(std::string_view t) {
  if (t.size() >= 10 && digit(t[0]) && digit(t[1]) && digit(t[2]) && digit(t[3]) && t[4] == '-' && digit(t[5]) &&
      digit(t[6]) && t[7] == '-' && digit(t[8]) && digit(t[9]))
    return true;
  std::size_t pos = 0;
  auto digits = [&](std::size_t max) {
    const std::size_t start = pos;
    while (pos < t.size() && pos - start < max && digit(t[pos])) ++pos;
    return pos - start;
  };
  auto slash = [&] { return pos < t.size() && t[pos++] == '/'; };
  const std::size_t d1 = digits(2);
  if (d1 == 0 || !slash()) return false;
  const std::size_t d2 = digits(2);
  if (d2 == 0 || !slash()) return false;
  const std::size_t year = digits(4);
  return (year == 2 || year == 4) && pos == t.size();
}

Class class_of(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number: return kNumber;
    case values::ValueTag::Text: return is_date_like(v.text_view()) ? kDate : kText;
    case values::ValueTag::Boolean: return kBoolean;
    case values::ValueTag::Error: return kError;
    default: return kText;  // arrays; Nulls are not counted
  }
}

model::PivotDataType type_of(Class c) {
  using T = model::PivotDataType;
  constexpr std::array<T, kClassCount> types = {T::Number, T::Date, T::String, T::Boolean, T::Error};
  return types[c];
}

}  // namespace

const CellValue& PivotDataset::null_cell() {
  static const CellValue kNull;
  return kNull;
}

std::vector<model::PivotField> build_pivot_dataset(const PivotDataset& dataset) {
  std::vector<model::PivotField> fields;
  if (dataset.rows.empty()) return fields;
  const std::vector<CellValue>& header = dataset.rows.front();
  fields.reserve(header.size());
  for (std::size_t j = 0; j < header.size(); ++j) {
    std::array<std::size_t, kClassCount> counts{};
    for (std::size_t r = 1; r < dataset.row_count(); ++r)
      if (const CellValue& v = dataset.at(r, j); !v.is_null()) ++counts[class_of(v)];
    std::size_t best = kText;  // nothing counted
    for (std::size_t c = 0, top = 0; c < kClassCount; ++c)
      if (counts[c] > top) {
        top = counts[c];
        best = c;
      }
    model::PivotField field;
    field.id = "field_" + std::to_string(j);
    field.name = header[j].is_null() ? "Column " + std::to_string(j + 1) : header[j].display_text();
    field.source_column = static_cast<std::uint32_t>(j);
    field.data_type = type_of(static_cast<Class>(best));
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace pivot
