// Helpers every function body shares: error checks, number conversion,
// result normalisation and the printing of numbers inside messages.
#pragma once
#include <fmt/format.h>

#include <cmath>
#include <expected>
#include <string>

#include "functions/collect.h"
#include "functions/internal/families.h"
#include "values/cell_value.h"
#include "values/coerce.h"
#include "values/limits.h"
#include "values/number_display.h"

namespace functions::internal {

using values::CellErrorKind;

using values::plain_number_text;

template <typename... A>
CellValue fail(CellErrorKind kind, fmt::format_string<A...> format, A&&... args) {
  return CellValue::error(kind, fmt::format(format, std::forward<A>(args)...));
}

// A result built from an array whose texts pass values::kMaxResultTextBytes.
inline CellValue text_budget_error(std::string_view name) {
  return fail(CellErrorKind::Calc, "{}: array result exceeds {} bytes of text", name, values::kMaxResultTextBytes);
}

// The first argument that is an error value, in argument order.
inline const CellValue* first_error(Args args) {
  for (const CellValue& a : args)
    if (a.is_error()) return &a;
  return nullptr;
}

// A scalar argument as a number; a failure is the error without message.
inline std::expected<double, CellValue> to_number(const CellValue& v) {
  auto r = values::coerce_to_number(v);
  if (!r) return std::unexpected(CellValue::error(r.error()));
  return *r;
}

// Two scalar numbers with the shared precedence: error in argument 1, then in
// argument 2, then the conversions.
struct NumberPair {
  double a, b;
};
inline std::expected<NumberPair, CellValue> two_numbers(Args args) {
  if (args[0].is_error()) return std::unexpected(args[0]);
  if (args[1].is_error()) return std::unexpected(args[1]);
  auto a = to_number(args[0]);
  if (!a) return std::unexpected(a.error());
  auto b = to_number(args[1]);
  if (!b) return std::unexpected(b.error());
  return NumberPair{*a, *b};
}

// One scalar number: an error argument comes back unchanged, then the
// conversion; `body` gets the number.
template <typename Body>
CellValue with_number(const CellValue& arg, Body&& body) {
  if (arg.is_error()) return arg;
  auto x = to_number(arg);
  if (!x) return x.error();
  return body(*x);
}

}  // namespace functions::internal
