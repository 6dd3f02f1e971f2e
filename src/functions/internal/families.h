// Bodies of the registered functions, one block per family file.
#pragma once
#include <span>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellValue;
using Args = std::span<const CellValue>;

}  // namespace functions::internal

namespace functions::internal {

// Math: arithmetic.
CellValue fn_abs(Args args);
CellValue fn_sign(Args args);
CellValue fn_mod(Args args);
CellValue fn_quotient(Args args);
CellValue fn_product(Args args);
CellValue fn_sumsq(Args args);
CellValue fn_sumx2my2(Args args);
CellValue fn_sumx2py2(Args args);
CellValue fn_sumxmy2(Args args);
CellValue fn_countblank(Args args);

// Math: rounding.
CellValue fn_int(Args args);
CellValue fn_round(Args args);
CellValue fn_roundup(Args args);
CellValue fn_rounddown(Args args);
CellValue fn_trunc(Args args);
CellValue fn_mround(Args args);
CellValue fn_even(Args args);
CellValue fn_odd(Args args);
CellValue fn_ceiling(Args args);
CellValue fn_floor(Args args);
CellValue fn_ceiling_math(Args args);
CellValue fn_floor_math(Args args);
CellValue fn_ceiling_precise(Args args);
CellValue fn_floor_precise(Args args);

// Math: trigonometry, logarithms and powers.
CellValue fn_pi(Args args);
CellValue fn_degrees(Args args);
CellValue fn_radians(Args args);
CellValue fn_sin(Args args);
CellValue fn_cos(Args args);
CellValue fn_tan(Args args);
CellValue fn_asin(Args args);
CellValue fn_acos(Args args);
CellValue fn_atan(Args args);
CellValue fn_cot(Args args);
CellValue fn_acot(Args args);
CellValue fn_sec(Args args);
CellValue fn_csc(Args args);
CellValue fn_sinh(Args args);
CellValue fn_cosh(Args args);
CellValue fn_tanh(Args args);
CellValue fn_asinh(Args args);
CellValue fn_acosh(Args args);
CellValue fn_atanh(Args args);
CellValue fn_coth(Args args);
CellValue fn_acoth(Args args);
CellValue fn_sech(Args args);
CellValue fn_csch(Args args);
CellValue fn_ln(Args args);
CellValue fn_log10(Args args);
CellValue fn_exp(Args args);
CellValue fn_sqrt(Args args);
CellValue fn_sqrtpi(Args args);
CellValue fn_atan2(Args args);
CellValue fn_log(Args args);
CellValue fn_power(Args args);

// Math: series and counting.
CellValue fn_seriessum(Args args);
CellValue fn_factdouble(Args args);
CellValue fn_combina(Args args);
CellValue fn_permutationa(Args args);
CellValue fn_multinomial(Args args);

// Math: matrices.
CellValue fn_mmult(Args args);
CellValue fn_munit(Args args);
CellValue fn_mdeterm(Args args);
CellValue fn_minverse(Args args);

// Math: number bases and Roman numerals.
CellValue fn_base(Args args);
CellValue fn_decimal(Args args);
CellValue fn_roman(Args args);
CellValue fn_arabic(Args args);

// Math: factorials, combinations and divisors.
CellValue fn_fact(Args args);
CellValue fn_combin(Args args);
CellValue fn_permut(Args args);
CellValue fn_gcd(Args args);
CellValue fn_lcm(Args args);

// Math: random numbers.
CellValue fn_rand(Args args);
CellValue fn_randbetween(Args args);
CellValue fn_randarray(Args args);

// Logical.
CellValue fn_true(Args args);
CellValue fn_false(Args args);
CellValue fn_na(Args args);
CellValue fn_iserror(Args args);
CellValue fn_isna(Args args);
CellValue fn_isblank(Args args);
CellValue fn_isnumber(Args args);
CellValue fn_istext(Args args);
CellValue fn_switch(Args args);
CellValue fn_xor(Args args);

// Information (SHEET also serves SHEETS).
CellValue fn_iserr(Args args);
CellValue fn_islogical(Args args);
CellValue fn_isnontext(Args args);
CellValue fn_iseven(Args args);
CellValue fn_isodd(Args args);
CellValue fn_isref(Args args);
CellValue fn_n(Args args);
CellValue fn_type(Args args);
CellValue fn_error_type(Args args);
CellValue fn_cell(Args args);
CellValue fn_info(Args args);
CellValue fn_sheet(Args args);

}  // namespace functions::internal
