// The financial functions: their shared argument reading and the bodies the
// declaration table points at.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellErrorKind;
using values::CellValue;
using Args = std::span<const CellValue>;

// The numeric reading of a financial argument. Text is trimmed, read as a
// finite decimal, then (holding a blank , - / or :) as a date or time.
std::expected<double, CellErrorKind> required_number_arg(Args args, std::size_t index);
// As required_number_arg; past the end or Null gives the fallback.
std::expected<double, CellErrorKind> optional_number_arg(Args args, std::size_t index, double fallback);

// How one position of a list of number arguments is read.
struct NumArg {
  bool optional = false;
  double fallback = 0;
};
inline constexpr NumArg kRequired{};
constexpr NumArg optional_arg(double fallback) { return NumArg{true, fallback}; }

// Reads out[i] by spec[i] in order; the first failure is the error value
// (no message).
std::optional<CellValue> read_number_args(Args args, std::span<const NumArg> spec, std::span<double> out);

// Truncation toward zero to a 32-bit integer (saturating; NaN gives 0).
std::int32_t truncate_int(double x);

// The "<name>: type must be 0 or 1, got <type>" check of the annuities, on
// the truncated type.
std::optional<CellValue> check_payment_type(std::string_view name, double truncated_type);

// Time value of money.
CellValue fn_pv(Args args);
CellValue fn_fv(Args args);
CellValue fn_pmt(Args args);
CellValue fn_nper(Args args);
CellValue fn_rate(Args args);
CellValue fn_fvschedule(Args args);
CellValue fn_ipmt(Args args);
CellValue fn_ppmt(Args args);
CellValue fn_ispmt(Args args);
CellValue fn_cumipmt(Args args);
CellValue fn_cumprinc(Args args);
CellValue fn_dollarde(Args args);
CellValue fn_dollarfr(Args args);
CellValue fn_effect(Args args);
CellValue fn_nominal(Args args);
CellValue fn_pduration(Args args);
CellValue fn_rri(Args args);

// Cash flows.
CellValue fn_npv(Args args);
CellValue fn_irr(Args args);
CellValue fn_xnpv(Args args);
CellValue fn_xirr(Args args);
CellValue fn_mirr(Args args);

}  // namespace functions::internal
