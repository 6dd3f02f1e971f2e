// The engineering functions: their shared argument readers and the bodies the
// declaration table points at.
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "functions/internal/financial.h"  // the engineering readers build on the financial reading
#include "values/cell_value.h"

namespace functions::internal {

using values::CellErrorKind;
using values::CellValue;
using Args = std::span<const CellValue>;

// Argument i as text: missing or empty gives "", a Number its general display
// form, a Boolean TRUE / FALSE; an Error comes back whole; an Array is #VALUE!.
std::expected<std::string, CellValue> engineering_text_arg(Args args, std::size_t index);
// Argument i as a number by the financial text coercion, except that an Error
// comes back whole (message included); missing gives 0.
std::expected<double, CellValue> engineering_number_arg(Args args, std::size_t index);

// Based-number texts of 1 to 10 digits in two's complement over ten digits.
std::optional<std::int64_t> parse_binary_text(std::string_view text);
std::optional<std::int64_t> parse_hex_text(std::string_view text);

// Base conversions.
CellValue fn_bin2dec(Args args);
CellValue fn_bin2hex(Args args);
CellValue fn_bin2oct(Args args);
CellValue fn_dec2bin(Args args);
CellValue fn_dec2hex(Args args);
CellValue fn_dec2oct(Args args);
CellValue fn_hex2bin(Args args);
CellValue fn_hex2dec(Args args);
CellValue fn_hex2oct(Args args);
CellValue fn_oct2bin(Args args);
CellValue fn_oct2dec(Args args);
CellValue fn_oct2hex(Args args);

// Bits, steps and error functions (ERFC also serves ERFC.PRECISE).
CellValue fn_bitand(Args args);
CellValue fn_bitor(Args args);
CellValue fn_bitxor(Args args);
CellValue fn_bitlshift(Args args);
CellValue fn_bitrshift(Args args);
CellValue fn_delta(Args args);
CellValue fn_gestep(Args args);
CellValue fn_erf(Args args);
CellValue fn_erf_precise(Args args);
CellValue fn_erfc(Args args);

// Complex numbers written as text.
struct ComplexValue {
  double re = 0, im = 0;
  char suffix = 'i';
};
std::optional<ComplexValue> parse_complex_text(std::string_view text);
std::string format_complex(char suffix, double re, double im);
std::string format_complex_part(double x);

CellValue fn_complex(Args args);
CellValue fn_imabs(Args args);
CellValue fn_imaginary(Args args);
CellValue fn_imargument(Args args);
CellValue fn_imconjugate(Args args);
CellValue fn_imcos(Args args);
CellValue fn_imcosh(Args args);
CellValue fn_imcot(Args args);
CellValue fn_imcsc(Args args);
CellValue fn_imcsch(Args args);
CellValue fn_imdiv(Args args);
CellValue fn_imexp(Args args);
CellValue fn_imln(Args args);
CellValue fn_imlog10(Args args);
CellValue fn_imlog2(Args args);
CellValue fn_impower(Args args);
CellValue fn_improduct(Args args);
CellValue fn_imreal(Args args);
CellValue fn_imsec(Args args);
CellValue fn_imsech(Args args);
CellValue fn_imsin(Args args);
CellValue fn_imsinh(Args args);
CellValue fn_imsqrt(Args args);
CellValue fn_imsub(Args args);
CellValue fn_imsum(Args args);
CellValue fn_imtan(Args args);

// Bessel functions of integer order 0 to 200.
CellValue fn_besseli(Args args);
CellValue fn_besselj(Args args);
CellValue fn_besselk(Args args);
CellValue fn_bessely(Args args);

// Unit conversion.
CellValue fn_convert(Args args);

}  // namespace functions::internal
