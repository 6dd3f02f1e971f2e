// Text and number conversion: TEXT, VALUE, DOLLAR, FIXED, NUMBERVALUE,
// VALUETOTEXT and ARRAYTOTEXT.
#include <fmt/format.h>

#include <cmath>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "formats/detection.h"
#include "formats/value_display.h"
#include "functions/internal/common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"
#include "values/dates.h"
#include "values/number_display.h"

namespace functions::internal {
namespace {

// The largest count of decimals FIXED and DOLLAR print.
constexpr std::int32_t kMaxDecimals = 65535;

std::string formatted(std::string_view code, double x) { return formats::format_number_en_us(code, x).text; }

// A Text argument read as a number by TEXT: a plain decimal, a date, a date
// with a time, or a time.
std::optional<double> text_as_number(std::string_view s) {
  if (auto x = values::parse_number_text(s)) return x;
  if (auto d = values::parse_date_text(s)) return d;
  if (auto dt = values::parse_datetime_text(s)) return *dt;
  if (auto t = values::parse_time_text(s)) return *t;
  return std::nullopt;
}

bool starts_number_like(std::string_view s) {
  if (s.empty()) return false;
  const char c = s[0];
  return (c >= '0' && c <= '9') || c == '(' || c == '+' || c == '-' || c == '.';
}

// Removes every occurrence of each of the given texts.
std::string remove_all(std::string text, std::initializer_list<std::string_view> drop) {
  for (std::string_view d : drop)
    if (text.find(d) != std::string::npos) text = replace_all_occurrences(text, d, "");
  return text;
}

constexpr std::string_view kPound = "\xC2\xA3", kYen = "\xC2\xA5", kEuro = "\xE2\x82\xAC";

// A decimals or format argument: errors whole, then coerced and truncated.
std::expected<std::int32_t, CellValue> whole_arg(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v);
  auto x = to_number(v);
  if (!x) return std::unexpected(x.error());
  return base::saturating_cast<std::int32_t>(*x);
}

// FIXED and DOLLAR: the number rounded to d decimals (15 significant digits
// first), printed in plain notation with max(d, 0) decimals.
std::string round_and_print(double number, std::int32_t d) {
  const double scale = std::pow(10.0, d);
  double x = number * scale;
  double rounded = number;
  if (std::isfinite(x)) {
    if (x != 0) {
      const double k = 14 - std::floor(std::log10(std::fabs(x)));
      if (k >= 0 && k <= 20) {
        const double p = std::pow(10.0, k);
        x = std::round(x * p) / p;
      }
    }
    const double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    if (std::isfinite(r / scale)) rounded = r / scale;
  }
  return fmt::format("{:.{}f}", rounded, std::max(d, 0));
}

std::string group_printed(std::string_view printed) {
  const std::size_t dot = printed.find('.');
  std::string out = formats::group_thousands(printed.substr(0, dot));
  if (dot != std::string_view::npos) out.append(printed.substr(dot));
  return out;
}

// FIXED and DOLLAR: number and decimals (2 when absent).
struct Rounding {
  double number;
  std::int32_t decimals;
};
std::expected<Rounding, CellValue> rounding_args(Args args, const char* name) {
  if (args[0].is_error()) return std::unexpected(args[0]);
  auto x = to_number(args[0]);
  if (!x) return std::unexpected(x.error());
  std::int32_t d = 2;
  if (args.size() > 1) {
    auto w = whole_arg(args[1]);
    if (!w) return std::unexpected(w.error());
    d = *w;
  }
  if (!std::isfinite(*x)) return std::unexpected(CellValue::error(CellErrorKind::Num));
  if (d > kMaxDecimals)
    return std::unexpected(fail(CellErrorKind::Value, "{}: decimals must be at most {}, got {}", name, kMaxDecimals, d));
  return Rounding{*x, d};
}

// VALUETOTEXT and ARRAYTOTEXT: format 0 when absent, else 0 or 1.
std::expected<bool, CellValue> strict_format(Args args, const char* name) {
  if (args.size() < 2) return false;
  auto w = whole_arg(args[1]);
  if (!w) return std::unexpected(w.error());
  if (*w != 0 && *w != 1) return std::unexpected(fail(CellErrorKind::Value, "{}: format must be 0 or 1, got {}", name, *w));
  return *w == 1;
}

// One value in the array-literal notation; errors by `error_text` (empty for
// VALUETOTEXT's array elements), arrays and empty values as nothing.
std::string literal_text(const CellValue& v, bool strict, bool show_errors) {
  switch (v.tag()) {
    case values::ValueTag::Number: return values::format_number_display(v.as_number());
    case values::ValueTag::Text:
      return strict ? fmt::format("\"{}\"", v.text_view()) : std::string(v.text_view());
    case values::ValueTag::Boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case values::ValueTag::Error: return show_errors ? std::string(values::error_text(v.error_kind())) : std::string();
    case values::ValueTag::Null:
    case values::ValueTag::Array: return {};
  }
  return {};
}

// The array in the literal notation; building stops once its texts pass the
// text budget.
CellValue array_text(const values::CellArray& a, const char* name, bool strict, bool show_errors,
                     std::string_view cell_sep, std::string_view row_sep) {
  std::vector<std::string> rows;
  values::TextBudget budget;
  for (std::uint32_t r = 0; r < a.rows(); ++r) {
    std::vector<std::string> cells;
    for (const CellValue& v : a.row(r)) {
      cells.push_back(literal_text(v, strict, show_errors));
      if (!budget.take(cells.back().size() + cell_sep.size())) return text_budget_error(name);
    }
    rows.push_back(join_texts(cells, cell_sep));
  }
  std::string out = join_texts(rows, row_sep);
  return CellValue::text(strict ? "{" + out + "}" : out);
}

}  // namespace

CellValue fn_text(Args args) {
  const CellValue& value = args[0];
  if (value.is_error()) return value;
  auto code_text = text_arg(args[1]);
  if (!code_text) return code_text.error();
  const std::string_view code = code_text->view();
  if (code == "@") {
    auto t = value.to_text();
    if (!t) return CellValue::error(t.error());
    return CellValue::text(t->view());
  }
  switch (value.tag()) {
    case values::ValueTag::Number: {
      const double x = value.as_number();
      if (x < 0 && formats::is_date_time_format(code))
        return fail(CellErrorKind::Value, "TEXT: negative number {} cannot be formatted with date/time format code",
                    plain_number_text(x));
      return CellValue::text(formatted(code, x));
    }
    case values::ValueTag::Boolean: return CellValue::text(formatted(code, value.as_boolean() ? 1 : 0));
    case values::ValueTag::Null: return CellValue::text(formatted(code, 0));
    case values::ValueTag::Text: {
      const std::string_view s = base::trim_white_space(value.text_view());
      if (starts_number_like(s))
        if (auto x = text_as_number(s)) return CellValue::text(formatted(code, *x));
      return CellValue::text(formats::format_text(value.text_view(), code));
    }
    default: return CellValue::error(CellErrorKind::Value);
  }
}

CellValue fn_value(Args args) {
  const CellValue& v = args[0];
  if (v.is_number() || v.is_error()) return v;
  if (v.is_boolean()) return CellValue::number(v.as_boolean() ? 1 : 0);
  if (!v.is_text()) return fail(CellErrorKind::Value, "VALUE: argument must be text");
  const std::string_view trimmed = base::trim_white_space(v.text_view());
  if (trimmed.empty()) return fail(CellErrorKind::Value, "VALUE: cannot convert empty string to a number");
  std::string_view inner = trimmed;
  const bool negate = inner.size() >= 2 && inner.front() == '(' && inner.back() == ')';
  if (negate) inner = inner.substr(1, inner.size() - 2);
  const bool percent = inner.find('%') != std::string_view::npos;
  const std::string bare = remove_all(std::string(inner), {"%", "$", ",", kPound, kYen, kEuro});
  if (auto x = values::parse_number_text(base::trim_white_space(bare))) {
    double r = *x;
    if (percent) r /= 100;
    if (negate) r = -r;
    if (!std::isfinite(r)) return CellValue::error(CellErrorKind::Num);
    return CellValue::number(r);
  }
  if (auto d = values::parse_date_text(trimmed)) return CellValue::number(*d);
  if (auto t = values::parse_time_text(trimmed)) return CellValue::number(*t);
  return fail(CellErrorKind::Value, "VALUE: cannot convert '{}' to a number", trimmed);
}

CellValue fn_fixed(Args args) {
  auto r = rounding_args(args, "FIXED");
  if (!r) return r.error();
  bool no_commas = false;
  if (args.size() > 2) {
    if (args[2].is_error()) return args[2];
    auto b = values::coerce_to_bool(args[2]);
    if (!b) return CellValue::error(b.error());
    no_commas = *b;
  }
  const std::string printed = round_and_print(r->number, r->decimals);
  if (no_commas) return CellValue::text(printed);
  if (!printed.empty() && printed[0] == '-') return CellValue::text("-" + group_printed(std::string_view(printed).substr(1)));
  return CellValue::text(group_printed(printed));
}

CellValue fn_dollar(Args args) {
  auto r = rounding_args(args, "DOLLAR");
  if (!r) return r.error();
  std::string printed = round_and_print(r->number, r->decimals);
  const bool negative = !printed.empty() && printed[0] == '-';
  if (negative) printed.erase(0, 1);
  // A negative amount that rounds to zero prints without sign.
  const bool below_zero = negative && printed.find_first_not_of("0.") != std::string::npos;
  const std::string grouped = group_printed(printed);
  return CellValue::text(below_zero ? "($" + grouped + ")" : "$" + grouped);
}

CellValue fn_numbervalue(Args args) {
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  std::string decimal = ".", group = ",";
  if (args.size() > 1) {
    auto t = text_arg(args[1]);
    if (!t) return t.error();
    decimal = t->str();
  }
  if (args.size() > 2) {
    auto t = text_arg(args[2]);
    if (!t) return t.error();
    group = t->str();
  }
  const std::string_view trimmed = base::trim_white_space(text->view());
  if (trimmed.empty()) return CellValue::number(0);
  std::string_view body = trimmed;
  const bool percent = body.back() == '%';
  if (percent) body = base::trim_white_space(body.substr(0, body.size() - 1));
  std::string s(body);
  if (!group.empty()) s = replace_all_occurrences(s, group, "");
  if (!decimal.empty() && decimal != ".") s = replace_all_occurrences(s, decimal, ".");
  s = remove_all(std::move(s), {" ", "$", kPound, kYen, kEuro});
  auto x = values::parse_number_text(base::trim_white_space(s));
  if (!x) return fail(CellErrorKind::Value, "NUMBERVALUE: cannot convert '{}' to a number", trimmed);
  const double r = percent ? *x / 100 : *x;
  if (!std::isfinite(r)) return CellValue::error(CellErrorKind::Num);
  return CellValue::number(r);
}

CellValue fn_valuetotext(Args args) {
  const CellValue& v = args[0];
  if (v.is_error()) return v;
  auto strict = strict_format(args, "VALUETOTEXT");
  if (!strict) return strict.error();
  if (!v.is_array()) return CellValue::text(literal_text(v, *strict, false));
  return array_text(v.as_array(), "VALUETOTEXT", *strict, false, ",", *strict ? ";" : ", ");
}

CellValue fn_arraytotext(Args args) {
  const CellValue& v = args[0];
  if (v.is_error()) return v;
  auto strict = strict_format(args, "ARRAYTOTEXT");
  if (!strict) return strict.error();
  if (!v.is_array()) return CellValue::text(literal_text(v, *strict, true));
  return array_text(v.as_array(), "ARRAYTOTEXT", *strict, true, *strict ? "," : ", ", *strict ? ";" : "; ");
}

}  // namespace functions::internal
