#include "schema/validation.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/regex.h"
#include "base/unicode.h"
#include "schema/coercion.h"
#include "values/number_display.h"

namespace schema {
namespace {

using values::CellValue;

constexpr std::array<std::string_view, 18> kDisplayNames = {
    "String", "Number", "Boolean", "Date",    "Null",  "Currency", "Percentage", "Integer",      "Email",
    "Url",    "Phone",  "Time",    "Company", "Person", "Stock",   "Location",   "Distribution", "Any",
};

std::string_view display_name(SchemaType t) { return kDisplayNames[static_cast<std::size_t>(t)]; }

bool is_numeric_type(SchemaType t) {
  return t == SchemaType::Number || t == SchemaType::Currency || t == SchemaType::Percentage ||
         t == SchemaType::Integer || t == SchemaType::Time || t == SchemaType::Distribution;
}

void add(ValidationOutcome& out, ValidationCode code, std::string message) {
  out.issues.push_back({.code = code, .message = std::move(message), .severity = ValidationSeverity::Error});
}

// The number a bound is compared with: the value itself, or a text with its
// currency signs, grouping and percent signs taken out.
std::optional<double> checked_number(const CellValue& value) {
  if (value.is_number()) return value.as_number();
  if (!value.is_text()) return std::nullopt;
  const std::string_view raw = value.text_view();
  std::string kept;
  kept.reserve(raw.size());
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(raw, pos);
    const bool drop = cp == U'$' || cp == U'%' || cp == U',' || cp == 0x00A3 || cp == 0x00A5 || cp == 0x20A9 ||
                      cp == 0x20AC || cp == 0x20B9 || cp == 0x20BD;
    if (!drop) kept.append(raw.substr(start, pos - start));
  }
  auto x = values::parse_number_text(base::trim_white_space(kept));
  if (x && raw.find('%') != std::string_view::npos) *x /= 100;
  return x;
}

constexpr double kTolerance = 2.220446049250313e-16;  // 2^-52, absolute

void check_bounds(ValidationOutcome& out, double x, const model::SchemaConstraints& c) {
  const std::string v = values::plain_number_text(x);
  auto n = [](double b) { return values::plain_number_text(b); };
  if (c.min && x < *c.min) add(out, ValidationCode::MinValue, fmt::format("Value {} is less than minimum {}", v, n(*c.min)));
  if (c.max && x > *c.max)
    add(out, ValidationCode::MaxValue, fmt::format("Value {} is greater than maximum {}", v, n(*c.max)));
  if (c.exclusive_min && x <= *c.exclusive_min)
    add(out, ValidationCode::MinValue, fmt::format("Value {} must be greater than {}", v, n(*c.exclusive_min)));
  if (c.exclusive_max && x >= *c.exclusive_max)
    add(out, ValidationCode::MaxValue, fmt::format("Value {} must be less than {}", v, n(*c.exclusive_max)));
  if (c.equal && std::fabs(x - *c.equal) > kTolerance)
    add(out, ValidationCode::MinValue, fmt::format("Value {} must equal {}", v, n(*c.equal)));
  if (c.not_equal && std::fabs(x - *c.not_equal) <= kTolerance)
    add(out, ValidationCode::MaxValue, fmt::format("Value {} must not equal {}", v, n(*c.not_equal)));
  if (c.not_between_min && c.not_between_max && *c.not_between_min <= x && x <= *c.not_between_max)
    add(out, ValidationCode::MinValue,
        fmt::format("Value {} must not be between {} and {}", v, n(*c.not_between_min), n(*c.not_between_max)));
}

// User patterns compile once per thread and text; failures are not kept, so a
// faulty pattern is reported on every check.
std::expected<base::Regex, std::string> user_pattern(const std::string& text) {
  constexpr std::size_t kCacheSize = 64;
  thread_local std::unordered_map<std::string, base::Regex> cache;
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  auto re = base::Regex::compile(text, {.dollar_end_only = true});
  if (!re) return re;
  if (cache.size() >= kCacheSize) cache.clear();
  cache.emplace(text, *re);
  return re;
}

void check_text(ValidationOutcome& out, std::string_view raw, const model::SchemaConstraints& c) {
  const std::size_t n = raw.size();  // UTF-8 bytes
  if (c.min_length && n < *c.min_length)
    add(out, ValidationCode::MinLength, fmt::format("Length {} is less than minimum {}", n, *c.min_length));
  if (c.max_length && n > *c.max_length)
    add(out, ValidationCode::MaxLength, fmt::format("Length {} exceeds maximum {}", n, *c.max_length));
  if (c.pattern) {
    auto re = user_pattern(*c.pattern);
    if (!re) {
      add(out, ValidationCode::Pattern, fmt::format("Invalid regex pattern: {}", *c.pattern));
    } else if (!re->search(raw).value_or(false)) {
      // A pattern that gives up on this text (a match limit) does not match it.
      add(out, ValidationCode::Pattern, fmt::format("Value does not match pattern: {}", *c.pattern));
    }
  }
}

void check_enum(ValidationOutcome& out, const CellValue& value, const std::vector<std::string>& allowed) {
  std::string text;
  std::string shown;
  if (value.is_number()) {
    const double x = value.as_number();
    text = schema_number_text(x);
    shown = values::plain_number_text(x);
  } else if (value.is_text()) {
    text = std::string(value.text_view());
    shown = text;
  } else if (value.is_boolean()) {
    text = value.as_boolean() ? "true" : "false";
    shown = text;
  } else {
    return;
  }
  if (allowed.empty()) return;
  for (const auto& entry : allowed)
    if (entry == text) return;
  const std::string lower = base::to_lower(text);
  for (const auto& entry : allowed)
    if (base::to_lower(entry) == lower) return;
  add(out, ValidationCode::Enum, fmt::format("Value '{}' is not in allowed values: [{}]", shown, fmt::join(allowed, ", ")));
}

void finish(ValidationOutcome& out) { out.valid = out.issues.empty(); }

}  // namespace

bool schema_type_accepts(SchemaType declared, SchemaType actual) {
  if (declared == SchemaType::Any || declared == actual) return true;
  if (actual == SchemaType::Time) return declared == SchemaType::String || declared == SchemaType::Number;
  if (declared == SchemaType::Number) return is_numeric_type(actual);
  if (declared == SchemaType::String) return is_text_schema_type(actual);
  return false;
}

ValidationOutcome validate_schema_value(const CellValue& value, const model::ColumnSchema& schema) {
  ValidationOutcome out;
  out.actual_type = infer_schema_type(value);
  const SchemaType declared = schema.type;
  const model::SchemaConstraints* c = schema.constraints ? &*schema.constraints : nullptr;

  if (value.is_null() || (value.is_text() && value.text_view().empty())) {
    if (c && c->required.value_or(false)) add(out, ValidationCode::Required, "Value is required");
    finish(out);
    return out;
  }

  const bool number_passes = value.is_number() && (declared == SchemaType::Date || declared == SchemaType::Currency ||
                                                   declared == SchemaType::Percentage || declared == SchemaType::Time);
  if (!number_passes) {
    bool failed = false;
    if (declared == SchemaType::Integer && value.is_number()) {
      const double x = value.as_number();
      if (!(std::isfinite(x) && x == std::trunc(x))) {
        add(out, ValidationCode::InvalidInteger, "Value must be a whole number");
        failed = true;
      }
    }
    if (!failed && !schema_type_accepts(declared, out.actual_type)) {
      add(out, ValidationCode::TypeMismatch,
          fmt::format("Expected {}, got {}", display_name(declared), display_name(out.actual_type)));
      failed = true;
    }
    if (failed) {
      if (auto coerced = coerce_to_schema_type(value, declared)) {
        std::erase_if(out.issues, [](const ValidationIssue& i) { return i.code == ValidationCode::TypeMismatch; });
        out.coerced = std::move(*coerced);
      }
      finish(out);
      return out;
    }
  }

  if (c) {
    if (is_numeric_type(declared))
      if (auto x = checked_number(value)) check_bounds(out, *x, *c);
    if (value.is_text()) check_text(out, value.text_view(), *c);
    if (c->enum_values) check_enum(out, value, *c->enum_values);
  }
  finish(out);
  return out;
}

}  // namespace schema
