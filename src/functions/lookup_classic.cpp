// Classic lookup and reference functions: LOOKUP, CHOOSE, ADDRESS, AREAS,
// HYPERLINK and FORMULATEXT.
#include <cmath>
#include <string>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/col_letters.h"
#include "base/saturating_cast.h"
#include "functions/internal/array_args.h"
#include "functions/internal/array_families.h"
#include "functions/internal/lookup_search.h"

namespace functions::internal {
namespace {

CellValue not_found() { return fail(CellErrorKind::Na, "LOOKUP: lookup value not found"); }

// Ascending, next smaller: the last element not larger than the value.
std::optional<std::size_t> lookup_position(std::span<const CellValue> list, const CellValue& v) {
  return binary_search_approximate(list, v, true, false);
}

CellValue lookup_array_form(const CellValue& v, const CellValue& table) {
  if (table.is_error()) return CellValue::error(table.error_kind());
  if (!table.is_array()) return fail(CellErrorKind::Value, "LOOKUP: second argument must be an array");
  const CellArray& a = table.as_array();
  if (a.empty()) return fail(CellErrorKind::Na, "LOOKUP: lookup array is empty");
  if (a.rows() <= a.cols()) {
    auto p = lookup_position(a.row(0), v);
    if (!p) return not_found();
    return a.at(a.rows() - 1, static_cast<std::uint32_t>(*p));
  }
  const auto first_col = a.col(0);
  auto p = lookup_position(first_col, v);
  if (!p) return not_found();
  return a.at(static_cast<std::uint32_t>(*p), a.cols() - 1);
}

// row_num or column_num of ADDRESS.
std::expected<std::uint32_t, CellValue> address_index(const CellValue& arg, const char* what) {
  auto x = number_arg(arg);
  if (!x) return std::unexpected(x.error());
  if (std::isnan(*x) || *x < 1)
    return std::unexpected(fail(CellErrorKind::Value, "ADDRESS: {} ({}) must be at least 1", what, trunc_i32(*x)));
  return base::saturating_cast<std::uint32_t>(*x);
}

// The text of a HYPERLINK argument; an Error comes back whole.
CellValue hyperlink_text(const CellValue& v) {
  if (v.is_error()) return v;
  auto t = v.to_text();
  if (!t) return CellValue::error(t.error());
  return CellValue::text(t->view());
}

}  // namespace

CellValue fn_lookup(Args args) {
  const CellValue& v = args[0];
  if (v.is_error()) return v;
  if (args.size() < 3) return lookup_array_form(v, args[1]);
  auto p = lookup_position(flatten_value_refs(args[1]), v);
  if (!p) return not_found();
  auto results = flatten_value_refs(args[2]);
  if (*p >= results.size()) return fail(CellErrorKind::Na, "LOOKUP: result index out of range in result_vector");
  return results[*p];
}

CellValue fn_choose(Args args) {
  const CellValue& index = args[0];
  if (index.is_error()) return index;
  auto x = number_arg(index);
  if (!x) return x.error();
  const auto i = base::saturating_cast<std::uint64_t>(*x);
  const std::size_t count = args.size() - 1;
  if (i < 1 || i > count)
    return fail(CellErrorKind::Value, "CHOOSE: index_num ({}) is out of range, must be between 1 and {}", i, count);
  return args[i];
}

CellValue fn_address(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto row = address_index(args[0], "row_num");
  if (!row) return row.error();
  auto col = address_index(args[1], "column_num");
  if (!col) return col.error();
  std::uint32_t abs_num = 1;
  if (args.size() > 2) {
    auto x = number_arg(args[2]);
    if (!x) return x.error();
    abs_num = base::saturating_cast<std::uint32_t>(*x);
  }
  bool a1 = true;
  if (args.size() > 3) {
    auto b = values::coerce_to_bool(args[3]);
    if (!b) return CellValue::error(b.error());
    a1 = *b;
  }
  std::string sheet;
  if (args.size() > 4) {
    auto t = args[4].to_text();
    if (!t) return CellValue::error(t.error());
    sheet = t->str();
  }
  if (abs_num < 1 || abs_num > 4)
    return fail(CellErrorKind::Value, "ADDRESS: abs_num ({}) must be 1, 2, 3, or 4", abs_num);
  std::string out;
  if (!sheet.empty()) out = sheet + "!";
  if (a1) {
    const bool abs_col = abs_num == 1 || abs_num == 3, abs_row = abs_num <= 2;
    out += fmt::format("{}{}{}{}", abs_col ? "$" : "", base::col_to_letter_string(*col - 1), abs_row ? "$" : "", *row);
  } else {
    out += abs_num <= 2 ? fmt::format("R{}", *row) : fmt::format("R[{}]", *row);
    out += abs_num == 1 || abs_num == 3 ? fmt::format("C{}", *col) : fmt::format("C[{}]", *col);
  }
  return CellValue::text(out);
}

CellValue fn_areas(Args) { return CellValue::number(1); }

CellValue fn_hyperlink(Args args) {
  if (args[0].is_error()) return args[0];
  return hyperlink_text(args.size() > 1 ? args[1] : args[0]);
}

CellValue fn_formulatext(Args) { return fail(CellErrorKind::Na, "FORMULATEXT: not implemented"); }

}  // namespace functions::internal
