// How the array functions take their arguments and build their results.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "functions/internal/common.h"

namespace functions::internal {

using values::CellArray;

// An argument as an Array value: an Array itself (shared), an Error its kind,
// any other value a 1 x 1 array holding it.
std::expected<CellValue, CellErrorKind> arg_to_cell_array(const CellValue& arg);

// Row-major cells as an Array value; no cells give the empty array (no rows,
// no columns), as array_from_rows does.
CellValue array_result(std::vector<CellValue> cells, std::size_t cols);

// #CALC! for a result larger than kMaxArrayCells cells.
CellValue too_many_cells(std::string_view name);
// Whether rows x cols exceeds kMaxArrayCells, without overflow.
bool exceeds_cell_cap(std::uint64_t rows, std::uint64_t cols);

// coerce_to_number where a text must read as a finite number; a failure is
// the error kind without message.
std::expected<double, CellValue> number_arg(const CellValue& v);

// A count argument: an empty value gives none (each function says what it
// means), anything else number_arg.
std::expected<std::optional<double>, CellValue> optional_count_arg(const CellValue& v);

// A number truncated toward zero into 32 bits, saturating, NaN as 0.
std::int32_t trunc_i32(double x);

// The flag rule of by_col and exactly_once: Boolean itself, Number != 0,
// Error its kind without message, anything else FALSE.
std::expected<bool, CellValue> flag_arg(const CellValue& v);

}  // namespace functions::internal
