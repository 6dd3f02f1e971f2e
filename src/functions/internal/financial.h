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

// Reads out[i] by kinds[i] in order; the first failure is the error value
// (no message).
std::optional<CellValue> read_number_args(Args args, std::span<const NumArg> kinds, std::span<double> out);

// Truncation toward zero to a 32-bit integer (saturating; NaN gives 0).
std::int32_t truncate_int(double x);

// The "<name>: type must be 0 or 1, got <type>" check of the annuities, on
// the truncated type.
std::optional<CellValue> check_payment_type(std::string_view name, double truncated_type);

// The "frequency must be 1, 2, or 4" and "basis must be 0..4" checks; the
// prefix is the function's "NAME: " or empty for the coupon functions.
std::optional<CellValue> check_frequency(std::string_view prefix, std::int32_t frequency);
std::optional<CellValue> check_basis(std::string_view prefix, std::int32_t basis);

// The coupon schedule of a security: coupon dates walk back from maturity one
// period (12 / frequency months) at a time. Frequency is 1, 2 or 4.
std::optional<CellValue> validate_coupon_args(std::int32_t frequency, std::int32_t basis, double settlement,
                                              double maturity);
double add_months_clamped(double date, std::int32_t months);
double previous_coupon_date(std::int32_t frequency, double settlement, double maturity);  // NaN: walk did not end
double next_coupon_date(std::int32_t frequency, double settlement, double maturity);
double coupon_count(std::int32_t frequency, double settlement, double maturity);
double coupon_period_days(std::int32_t frequency, std::int32_t basis, double settlement, double maturity);
double coupon_days_to_next(std::int32_t frequency, std::int32_t basis, double settlement, double maturity);
double accrued_coupon_days(std::int32_t frequency, std::int32_t basis, double settlement, double maturity);

// Price per 100 of a periodic-coupon bond; NaN when the coupon period has no days.
double bond_price(std::int32_t frequency, std::int32_t basis, double settlement, double maturity, double rate,
                  double yield, double redemption);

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

// Coupons and bonds.
CellValue fn_couppcd(Args args);
CellValue fn_coupncd(Args args);
CellValue fn_coupnum(Args args);
CellValue fn_coupdays(Args args);
CellValue fn_coupdaybs(Args args);
CellValue fn_coupdaysnc(Args args);
CellValue fn_price(Args args);
CellValue fn_yield(Args args);
CellValue fn_duration(Args args);
CellValue fn_mduration(Args args);
CellValue fn_accrint(Args args);
CellValue fn_accrintm(Args args);

// Discount and maturity securities, Treasury bills.
CellValue fn_disc(Args args);
CellValue fn_intrate(Args args);
CellValue fn_pricedisc(Args args);
CellValue fn_received(Args args);
CellValue fn_yielddisc(Args args);
CellValue fn_pricemat(Args args);
CellValue fn_yieldmat(Args args);
CellValue fn_tbillprice(Args args);
CellValue fn_tbillyield(Args args);
CellValue fn_tbilleq(Args args);

// Depreciation.
CellValue fn_sln(Args args);
CellValue fn_syd(Args args);
CellValue fn_db(Args args);
CellValue fn_ddb(Args args);
CellValue fn_vdb(Args args);
CellValue fn_amorlinc(Args args);
CellValue fn_amordegrc(Args args);

// Euro conversion.
CellValue fn_euroconvert(Args args);

}  // namespace functions::internal
