#include "schema/coercion.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "values/number_display.h"

namespace schema {
namespace {

using values::CellValue;
using values::ValueTag;

bool is_currency_sign(char32_t cp) {
  return cp == U'$' || cp == 0x00A3 || cp == 0x00A5 || cp == 0x20A9 || cp == 0x20AC || cp == 0x20B9 || cp == 0x20BD;
}

std::optional<double> parse_finite(std::string_view text) {
  auto x = values::parse_number_text(text);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

double percent_of_number(double x) { return std::fabs(x) > 1 ? x / 100 : x; }

double fraction_of_day(double x) {
  double f = x - std::trunc(x);
  return f < 0 ? f + 1 : f;
}

std::vector<std::string_view> split_colons(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// "h:m" or "h:m:s", every part a number (parts are not trimmed); the hour's
// range depends on the clock.
std::optional<std::array<double, 3>> clock_parts(std::string_view body, double min_hour, double max_hour) {
  const auto parts = split_colons(body);
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  std::array<double, 3> hms{0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto x = values::parse_number_text(parts[i]);
    if (!x) return std::nullopt;
    hms[i] = *x;
  }
  if (!(hms[0] >= min_hour && hms[0] <= max_hour && hms[1] >= 0 && hms[1] <= 59 && hms[2] >= 0 && hms[2] < 60))
    return std::nullopt;
  return hms;
}

double day_fraction(double h, double m, double s) { return (h + m / 60 + s / 3600) / 24; }

std::optional<double> twelve_hour_time(std::string_view t) {
  const std::string lower = base::ascii_lower_string(t);
  std::string_view u = base::trim_white_space(lower);
  std::string_view body;
  bool pm = false;
  if (u.ends_with("am") || u.ends_with("pm")) {
    pm = u.ends_with("pm");
    body = u.substr(0, u.size() - 2);
  } else if (u.size() >= 4 && (u.ends_with("a.m.") || u.ends_with("p.m."))) {
    pm = u.ends_with("p.m.");
    body = u.substr(0, u.size() - 4);
  } else {
    return std::nullopt;
  }
  auto hms = clock_parts(base::trim_white_space(body), 1, 12);
  if (!hms) return std::nullopt;
  double h = (*hms)[0];
  if (pm && h != 12) h += 12;
  if (!pm && h == 12) h = 0;
  return day_fraction(h, (*hms)[1], (*hms)[2]);
}

std::optional<double> compact_time(std::string_view t) {
  if (t.size() != 4 && t.size() != 6) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  const int h = two(0), m = two(2), s = t.size() == 6 ? two(4) : 0;
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return day_fraction(h, m, s);
}

CoercionResult fail(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace

bool is_text_schema_type(SchemaType type) {
  switch (type) {
    case SchemaType::String:
    case SchemaType::Email:
    case SchemaType::Url:
    case SchemaType::Phone:
    case SchemaType::Company:
    case SchemaType::Person:
    case SchemaType::Stock:
    case SchemaType::Location:
      return true;
    default:
      return false;
  }
}

std::string strip_number_decorations(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(text, pos);
    if (cp == U' ' || cp == U',' || is_currency_sign(cp)) continue;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

std::string schema_number_text(double x) {
  if (x == 0) return "0";
  return values::plain_number_text(x);
}

CoercionResult schema_coerce_text(const CellValue& value) {
  switch (value.tag()) {
    case ValueTag::Number:
      return CellValue::text(schema_number_text(value.as_number()));
    case ValueTag::Text:
      return value;
    case ValueTag::Boolean:
      return CellValue::text(value.as_boolean() ? "true" : "false");
    case ValueTag::Error:
      return CellValue::text(values::error_text(value.error_kind()));
    case ValueTag::Null:
      return CellValue::text("");
    case ValueTag::Array:
      return CellValue::text("[Array]");
  }
  return CellValue::text("");
}

CoercionResult schema_coerce_number(const CellValue& value) {
  if (value.is_number()) return value;
  if (value.is_boolean()) return CellValue::number(value.as_boolean() ? 1 : 0);
  if (!value.is_text()) return fail("Cannot coerce value to number");
  const std::string cleaned = strip_number_decorations(base::trim_white_space(value.text_view()));
  const std::string_view c = cleaned;
  if (c.ends_with('%'))
    if (auto x = values::parse_number_text(c.substr(0, c.size() - 1))) return CellValue::number(*x / 100);
  if (auto x = parse_finite(c)) return CellValue::number(*x);
  return fail(fmt::format("Cannot parse \"{}\" as number", value.text_view()));
}

CoercionResult schema_coerce_boolean(const CellValue& value) {
  if (value.is_number()) return CellValue::boolean(value.as_number() != 0);
  if (value.is_boolean()) return value;
  if (!value.is_text()) return fail("Cannot coerce value to boolean");
  const std::string t = base::ascii_lower_string(base::trim_white_space(value.text_view()));
  if (t.empty()) return CellValue::boolean(false);
  if (t == "true" || t == "yes" || t == "1" || t == "on") return CellValue::boolean(true);
  if (t == "false" || t == "no" || t == "0" || t == "off") return CellValue::boolean(false);
  return fail(fmt::format("Cannot coerce \"{}\" to boolean", value.text_view()));
}

CoercionResult schema_coerce_date(const CellValue& value) {
  if (value.is_number()) return value;
  if (!value.is_text()) return fail("Cannot coerce value to date");
  const std::string_view t = base::trim_white_space(value.text_view());
  if (is_date_text(t)) return CellValue::text(t);
  if (auto x = parse_finite(t)) return CellValue::number(*x);
  return fail(fmt::format("Cannot coerce \"{}\" to date", value.text_view()));
}

CoercionResult schema_coerce_null(const CellValue& value) {
  const bool empty = (value.is_number() && value.as_number() == 0) || (value.is_text() && value.text_view().empty()) ||
                     (value.is_boolean() && !value.as_boolean()) || value.is_null();
  if (empty) return CellValue::null();
  return fail("Value is not empty");
}

CoercionResult schema_coerce_currency(const CellValue& value) {
  if (value.is_number()) return value;
  if (!value.is_text()) return schema_coerce_number(value);
  const std::string_view t = base::trim_white_space(value.text_view());
  const bool negative = t.find('(') != std::string_view::npos || t.find('-') != std::string_view::npos;
  std::string unbracketed;
  for (char c : t)
    if (c != '(' && c != ')') unbracketed += c;
  if (auto x = parse_finite(strip_number_decorations(unbracketed)))
    return CellValue::number(negative && *x > 0 ? -*x : *x);
  return schema_coerce_number(value);
}

CoercionResult schema_coerce_percentage(const CellValue& value) {
  if (value.is_number()) return CellValue::number(percent_of_number(value.as_number()));
  if (!value.is_text()) return fail("Cannot coerce value to percentage");
  const std::string_view t = base::trim_white_space(value.text_view());
  if (t.ends_with('%'))
    if (auto x = values::parse_number_text(base::trim_white_space(t.substr(0, t.size() - 1))))
      return CellValue::number(*x / 100);
  if (auto x = parse_finite(t)) return CellValue::number(percent_of_number(*x));
  return fail(fmt::format("Cannot coerce \"{}\" to percentage", value.text_view()));
}

CoercionResult schema_coerce_integer(const CellValue& value) {
  auto n = schema_coerce_number(value);
  if (n && n->is_number()) return CellValue::number(std::round(n->as_number()));
  return n;
}

CoercionResult schema_coerce_time(const CellValue& value) {
  if (value.is_number()) return CellValue::number(fraction_of_day(value.as_number()));
  if (!value.is_text()) return fail("Cannot coerce value to time");
  const std::string_view t = base::trim_white_space(value.text_view());
  if (auto x = twelve_hour_time(t)) return CellValue::number(*x);
  if (auto hms = clock_parts(t, 0, 23)) return CellValue::number(day_fraction((*hms)[0], (*hms)[1], (*hms)[2]));
  if (auto x = compact_time(t)) return CellValue::number(*x);
  if (auto x = parse_finite(t)) return CellValue::number(fraction_of_day(*x));
  return fail(fmt::format("Cannot coerce \"{}\" to time", t));
}

CoercionResult coerce_to_schema_type(const CellValue& value, SchemaType type) {
  if (value.is_null()) {
    if (is_text_schema_type(type)) return CellValue::text("");
    if (type == SchemaType::Null || type == SchemaType::Any) return CellValue::null();
    return fail("Cannot coerce null to non-null type");
  }
  if (is_text_schema_type(type)) return schema_coerce_text(value);
  switch (type) {
    case SchemaType::Number:
    case SchemaType::Distribution:
      return schema_coerce_number(value);
    case SchemaType::Boolean:
      return schema_coerce_boolean(value);
    case SchemaType::Date:
      return schema_coerce_date(value);
    case SchemaType::Null:
      return schema_coerce_null(value);
    case SchemaType::Currency:
      return schema_coerce_currency(value);
    case SchemaType::Percentage:
      return schema_coerce_percentage(value);
    case SchemaType::Integer:
      return schema_coerce_integer(value);
    case SchemaType::Time:
      return schema_coerce_time(value);
    default:
      break;
  }
  if (value.is_error()) return fail(fmt::format("Cannot coerce error value: {}", values::error_text(value.error_kind())));
  if (value.is_array()) return CellValue::text("[Array]");
  return value;
}

}  // namespace schema
