// The database functions: a range read as a table (header row, then
// records), a criteria range of OR-ed rows of AND-ed conditions, and one
// aggregate over the selected records' field.
#pragma once
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellValue;
using Args = std::span<const CellValue>;

struct DatabaseArgs {
  std::vector<std::string> headers;  // lower-cased text forms
  std::vector<std::span<const CellValue>> rows;  // records, borrowed from the argument
  std::size_t field = 0;
  std::vector<std::string> criteria_headers;
  std::vector<std::span<const CellValue>> criteria_rows;  // one empty row when none
};

// The argument problems come back as the function's result.
std::expected<DatabaseArgs, CellValue> parse_database_args(Args args);

// The field values of the selected records, in record order.
std::vector<CellValue> build_database_criteria(const DatabaseArgs& db);

CellValue fn_dsum(Args args);
CellValue fn_daverage(Args args);
CellValue fn_dcount(Args args);
CellValue fn_dcounta(Args args);
CellValue fn_dget(Args args);
CellValue fn_dmax(Args args);
CellValue fn_dmin(Args args);
CellValue fn_dproduct(Args args);
CellValue fn_dstdev(Args args);
CellValue fn_dstdevp(Args args);
CellValue fn_dvar(Args args);
CellValue fn_dvarp(Args args);

}  // namespace functions::internal
