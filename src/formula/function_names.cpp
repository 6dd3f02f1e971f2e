#include "formula/function_names.h"

#include <algorithm>
#include <array>

namespace formula {
namespace {

// Ascending byte order; binary search depends on it (a test checks).
constexpr std::array<std::string_view, 148> kNames = {
    "ABS", "ADDRESS", "AND", "AREAS", "ARRAYFORMULA", "AVERAGE", "AVERAGEIF", "AVERAGEIFS", "BYCOL", "BYROW",
    "CEILING", "CELL", "CHAR", "CHOOSE", "CHOOSECOLS", "CHOOSEROWS", "CLEAN", "CODE", "COLUMN", "COLUMNS",
    "CONCAT", "CONCATENATE", "COUNT", "COUNTA", "COUNTBLANK", "COUNTIF", "COUNTIFS", "DATE", "DAY", "DOLLAR",
    "DROP", "ERROR.TYPE", "EXACT", "EXP", "EXPAND", "FALSE", "FILTER", "FIND", "FIXED", "FLOOR",
    "FORMULATEXT", "GETPIVOTDATA", "HLOOKUP", "HOUR", "HSTACK", "HYPERLINK", "IF", "IFERROR", "IFNA", "IFS",
    "INDEX", "INDIRECT", "INFO", "INT", "ISBLANK", "ISERROR", "ISFORMULA", "ISLOGICAL", "ISNA", "ISNUMBER",
    "ISOMITTED", "ISTEXT", "LAMBDA", "LARGE", "LEFT", "LEN", "LET", "LN", "LOG", "LOOKUP",
    "LOWER", "MAKEARRAY", "MAP", "MATCH", "MAX", "MAXIFS", "MEDIAN", "MID", "MIN", "MINIFS",
    "MINUTE", "MOD", "MONTH", "N", "NA", "NOT", "NOW", "NUMBERVALUE", "OFFSET", "OR",
    "PERCENTILE", "PI", "POWER", "PRODUCT", "PROPER", "RAND", "RANDARRAY", "RANK", "REDUCE", "REPLACE",
    "REPT", "RIGHT", "ROUND", "ROUNDDOWN", "ROUNDUP", "ROW", "ROWS", "SCAN", "SEARCH", "SECOND",
    "SEQUENCE", "SHEET", "SHEETS", "SIGN", "SMALL", "SORT", "SORTBY", "SQRT", "STDEV", "SUBSTITUTE",
    "SUM", "SUMIF", "SUMIFS", "SUMPRODUCT", "SWITCH", "T", "TAKE", "TEXT", "TEXTJOIN", "TOCOL",
    "TODAY", "TOROW", "TRANSPOSE", "TRIM", "TRUE", "TYPE", "UNIQUE", "UPPER", "VALUE", "VAR",
    "VLOOKUP", "VSTACK", "WRAPCOLS", "WRAPROWS", "XLOOKUP", "XMATCH", "XOR", "YEAR",
};

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares the entry with the name folded to upper case, bytewise.
int compare_folded(std::string_view entry, std::string_view name) {
  std::size_t n = std::min(entry.size(), name.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto a = static_cast<unsigned char>(entry[i]);
    auto b = static_cast<unsigned char>(ascii_upper(name[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (entry.size() == name.size()) return 0;
  return entry.size() < name.size() ? -1 : 1;
}

}  // namespace

std::span<const std::string_view> interned_function_names() { return kNames; }

FunctionName intern_function_name(std::string_view name) {
  auto it = std::lower_bound(kNames.begin(), kNames.end(), name,
                             [](std::string_view entry, std::string_view n) { return compare_folded(entry, n) < 0; });
  if (it != kNames.end() && compare_folded(*it, name) == 0) return FunctionName::from_table(*it);
  std::string upper(name);
  for (char& c : upper) c = ascii_upper(c);
  return FunctionName::owned(std::move(upper));
}

}  // namespace formula
