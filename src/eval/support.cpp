#include "eval/support.h"

#include <bit>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cmath>
#include <limits>

#include "base/col_letters.h"
#include "base/unicode.h"
#include "eval/operators.h"
#include "functions/collect.h"
#include "functions/registry.h"

namespace eval {

using values::CellErrorKind;

namespace {

CellValue error_of(const CellValue& v) { return CellValue::error(v.error_kind()); }

}  // namespace

CellValue variance_of(std::span<const CellValue> values, bool sample) {
  auto xs = functions::collect_numbers(values);
  if (!xs) return CellValue::error(xs.error());
  const std::size_t n = xs->size();
  if (n == 0 || (sample && n == 1)) return CellValue::error(CellErrorKind::Div0);
  return finish_number(functions::sum_squared_deviations(*xs) / static_cast<double>(sample ? n - 1 : n));
}

namespace {

// The Number values in order, every other value passed over.
std::vector<double> numbers_only(std::span<const CellValue> values) {
  std::vector<double> xs;
  for (const CellValue& v : values)
    if (v.is_number()) xs.push_back(v.as_number());
  return xs;
}

// The number that first reaches the highest count (equal by bit pattern);
// #N/A when no number repeats.
CellValue subtotal_mode(std::span<const CellValue> values) {
  boost::unordered_flat_map<std::uint64_t, std::uint64_t> counts;
  std::uint64_t best = 0;
  double mode = 0;
  for (const CellValue& v : values) {
    if (!v.is_number()) continue;
    const double x = v.as_number();
    const std::uint64_t c = ++counts[std::bit_cast<std::uint64_t>(x)];
    if (c > best) {
      best = c;
      mode = x;
    }
  }
  if (best < 2) return CellValue::error(CellErrorKind::Na);
  return finish_number(mode);
}

}  // namespace

CellValue registered_over_numbers(std::string_view name, std::span<const CellValue> values,
                                  std::optional<double> k) {
  std::vector<CellValue> column;
  for (double x : numbers_only(values)) column.push_back(CellValue::number(x));
  std::vector<CellValue> args;
  args.push_back(CellValue::column_array(std::move(column)));
  if (k) args.push_back(CellValue::number(*k));
  CellValue r = functions::call_function_by_name(name, args);
  return r.is_error() ? error_of(r) : r;
}

CellValue subtotal_kernel(std::uint8_t kind, std::span<const CellValue> values) {
  if (kind > static_cast<std::uint8_t>(SubtotalKind::Mode)) return CellValue::error(CellErrorKind::Value);
  switch (static_cast<SubtotalKind>(kind)) {
    case SubtotalKind::Median: return registered_over_numbers("MEDIAN", values, std::nullopt);
    case SubtotalKind::Mode: return subtotal_mode(values);
    case SubtotalKind::Count: {
      double n = 0;
      for (const CellValue& v : values) n += v.is_number() ? 1 : 0;
      return CellValue::number(n);
    }
    case SubtotalKind::CountA: {
      double n = 0;
      for (const CellValue& v : values) n += v.is_null() ? 0 : 1;
      return CellValue::number(n);
    }
    case SubtotalKind::StDev:
    case SubtotalKind::StDevP: {
      CellValue var = variance_of(values, kind == static_cast<std::uint8_t>(SubtotalKind::StDev));
      if (!var.is_number()) return var;
      return finish_number(std::sqrt(var.as_number()));
    }
    case SubtotalKind::Var:
    case SubtotalKind::VarP:
      return variance_of(values, kind == static_cast<std::uint8_t>(SubtotalKind::Var));
    default:
      break;
  }
  double acc = 0;
  std::size_t count = 0;
  const auto k = static_cast<SubtotalKind>(kind);
  for (const CellValue& v : values) {
    if (v.is_error()) return error_of(v);
    if (!v.is_number()) continue;
    const double x = v.as_number();
    switch (k) {
      case SubtotalKind::Max: acc = count == 0 ? x : std::max(acc, x); break;
      case SubtotalKind::Min: acc = count == 0 ? x : std::min(acc, x); break;
      case SubtotalKind::Product: acc = count == 0 ? x : acc * x; break;
      default: acc += x; break;
    }
    ++count;
  }
  if (k == SubtotalKind::Average) {
    if (count == 0) return CellValue::error(CellErrorKind::Div0);
    return finish_number(acc / static_cast<double>(count));
  }
  return finish_number(acc);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_a1_cell(std::string_view text) {
  text = base::trim_white_space(text);
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  if (text[i] == '$') ++i;
  const std::size_t letters = i;
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  while (i < text.size() && is_letter(text[i])) ++i;
  if (i == letters) return std::nullopt;
  const std::string_view col_text = text.substr(letters, i - letters);
  if (i < text.size() && text[i] == '$') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(c - '0');
    if (row > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (row == 0) return std::nullopt;
  auto col = base::letter_to_col(col_text);
  if (!col) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(row - 1), *col};
}

std::vector<CellValue> index_numbers(std::uint32_t first, std::uint32_t last, bool exhausted) {
  std::vector<CellValue> out;
  if (exhausted || last < first) return out;
  out.reserve(std::size_t{last - first} + 1);
  for (std::uint64_t i = first; i <= last; ++i) out.push_back(CellValue::number(static_cast<double>(i + 1)));
  return out;
}

}  // namespace eval
