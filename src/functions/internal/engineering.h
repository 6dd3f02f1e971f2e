// The engineering functions: their shared argument readers and the bodies the
// declaration table points at.
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace functions::internal
