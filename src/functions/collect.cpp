#include "functions/collect.h"

#include <cmath>

#include "base/unicode.h"
#include "values/number_display.h"

namespace functions {

std::vector<CellValue> flatten_values(std::span<const CellValue> args) {
  std::size_t total = 0;
  for (const CellValue& a : args) total += a.is_array() ? a.as_array().size() : 1;
  std::vector<CellValue> out;
  out.reserve(total);
  for (const CellValue& a : args) {
    if (a.is_array()) {
      const auto& data = a.as_array().data();
      out.insert(out.end(), data.begin(), data.end());
    } else {
      out.push_back(a);
    }
  }
  return out;
}

std::span<const CellValue> flatten_value_refs(const CellValue& arg) {
  if (arg.is_array()) return arg.as_array().data();
  return {&arg, 1};
}

namespace {

template <bool WithBooleans>
std::expected<std::vector<double>, CellErrorKind> collect(std::span<const CellValue> values) {
  std::vector<double> out;
  for (const CellValue& v : values) {
    if (v.is_number()) {
      out.push_back(v.as_number());
    } else if (v.is_error()) {
      return std::unexpected(v.error_kind());
    } else if (WithBooleans && v.is_boolean()) {
      out.push_back(v.as_boolean() ? 1.0 : 0.0);
    }
  }
  return out;
}

}  // namespace

std::expected<std::vector<double>, CellErrorKind> collect_numbers(std::span<const CellValue> values) {
  return collect<false>(values);
}

std::expected<std::vector<double>, CellErrorKind> collect_numbers_and_booleans(std::span<const CellValue> values) {
  return collect<true>(values);
}

}  // namespace functions

namespace functions {

std::expected<std::vector<double>, CellErrorKind> collect_numbers_a(std::span<const CellValue> values) {
  std::vector<double> out;
  for (const CellValue& v : values) {
    switch (v.tag()) {
      case values::ValueTag::Number:
        out.push_back(v.as_number());
        break;
      case values::ValueTag::Boolean:
        out.push_back(v.as_boolean() ? 1.0 : 0.0);
        break;
      case values::ValueTag::Text:
        if (!v.text_view().empty())
          out.push_back(values::parse_number_text(base::trim_white_space(v.text_view())).value_or(0.0));
        break;
      case values::ValueTag::Error:
        return std::unexpected(v.error_kind());
      default:
        break;
    }
  }
  return out;
}

double plain_sum(std::span<const double> xs) {
  double s = 0;
  for (double x : xs) s += x;
  return s;
}

double sum_squared_deviations(std::span<const double> xs) {
  const double mean = plain_sum(xs) / static_cast<double>(xs.size());
  double s = 0;
  for (double x : xs) s += (x - mean) * (x - mean);
  return s;
}

CellValue number_result(double x) {
  if (!std::isfinite(x)) return CellValue::error(CellErrorKind::Num);
  return CellValue::number(x == 0 ? 0.0 : x);
}

}  // namespace functions
