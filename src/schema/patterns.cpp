#include "schema/patterns.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/ascii.h"
#include "base/regex.h"
#include "base/unicode.h"
#include "values/number_display.h"

namespace schema {
namespace {

enum Pattern : std::size_t {
  kEmail,
  kUrl,
  kPhone,
  kPercentage,
  kCurrency,
  kInteger,
  kIsoDate,
  kDateMdy,
  kDateDmy,
  kTime24,
  kTime12,
  kTimeCompact,
  kCompanySuffix,
  kTicker,
  kPatternCount,
};

// PCRE2 spells a code point \x{...}. The URL pattern's path is written
// "[/\w .-]*" where the original nests that star inside another: the same
// texts, without a nested repetition to backtrack through.
constexpr std::array<std::string_view, kPatternCount> kPatternTexts = {
    R"re(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)re",
    R"re((?i)^(?:https?://)?(?:[\da-z.-]+)\.(?:[a-z.]{2,6})(?:[/\w .-]*)/?(?:\?[^\s]*)?(?:#[^\s]*)?$)re",
    R"re(^(?:\+[1-9]\d{0,2}[-.\s]?)(?:\d{3}|\(\d{3}\))[-.\s]?\d{3}[-.\s]?\d{4}$|^(?:\(\d{3}\))[-.\s]?\d{3}[-.\s]?\d{4}$|^\d{3}[.\s]\d{3}[.\s]\d{4}$|^\+[1-9]\d{7,14}$)re",
    R"re(^-?(?:\d+(?:\.\d+)?%|0?\.\d+)$)re",
    R"re(^-?[$\x{20ac}\x{00a3}\x{00a5}\x{20b9}\x{20bd}\x{20a9}]\s?-?\d{1,3}(?:,\d{3})*(?:\.\d{1,2})?$|^-?\d{1,3}(?:,\d{3})*(?:\.\d{1,2})?\s?[$\x{20ac}\x{00a3}\x{00a5}\x{20b9}\x{20bd}\x{20a9}]$)re",
    R"re(^[+-]?\d+$)re",
    R"re(^\d{4}-\d{2}-\d{2}(?:T\d{2}:\d{2}:\d{2}(?:\.\d{3})?(?:Z|[+-]\d{2}:?\d{2})?)?$)re",
    R"re(^(?:0?[1-9]|1[0-2])[-/](?:0?[1-9]|[12]\d|3[01])[-/](?:\d{2}|\d{4})$)re",
    R"re(^(?:0?[1-9]|[12]\d|3[01])[-/.](?:0?[1-9]|1[0-2])[-/.](?:\d{2}|\d{4})$)re",
    R"re(^(?:[01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d{1,3})?)?$)re",
    R"re((?i)^(?:0?[1-9]|1[0-2]):[0-5]\d(?::[0-5]\d(?:\.\d{1,3})?)?\s?(?:AM|PM|am|pm|a\.?m\.?|p\.?m\.?)$)re",
    R"re(^(?:[01]\d|2[0-3])[0-5]\d(?:[0-5]\d)?$)re",
    R"re((?i)\b(?:Inc\.?|Corp\.?|LLC|Ltd\.?|Co\.?|Company|GmbH|AG|SA|PLC|NV|BV|AB|AS|Oy|SpA|SRL|KG|UG|SE)\s*$)re",
    R"re(^(?:[A-Z]{2,5}:)?[A-Z]{1,5}(?:\.[A-Z])?$)re",
};

const std::array<base::Regex, kPatternCount>& patterns() {
  static const std::array<base::Regex, kPatternCount> compiled = [] {
    std::array<base::Regex, kPatternCount> out;
    for (std::size_t i = 0; i < kPatternCount; ++i) {
      auto re = base::Regex::compile(kPatternTexts[i], {.dollar_end_only = true});
      if (!re) {
        // Fixed texts that compile: failing here is a broken build.
        std::fprintf(stderr, "schema pattern %zu does not compile: %s\n", i, re.error().c_str());
        std::abort();
      }
      out[i] = std::move(*re);
    }
    return out;
  }();
  return compiled;
}

// A limit can only stop a match on texts no real value has; such a text
// does not match.
bool matches(Pattern p, std::string_view trimmed) { return patterns()[p].search(trimmed).value_or(false); }

bool date_text(std::string_view t) { return matches(kIsoDate, t) || matches(kDateMdy, t) || matches(kDateDmy, t); }
bool time_text(std::string_view t) { return matches(kTime24, t) || matches(kTime12, t) || matches(kTimeCompact, t); }

}  // namespace

bool is_email_text(std::string_view text) { return matches(kEmail, base::trim_white_space(text)); }
bool is_url_text(std::string_view text) { return matches(kUrl, base::trim_white_space(text)); }
bool is_phone_text(std::string_view text) { return matches(kPhone, base::trim_white_space(text)); }
bool is_date_text(std::string_view text) { return date_text(base::trim_white_space(text)); }
bool is_time_text(std::string_view text) { return time_text(base::trim_white_space(text)); }
bool is_currency_text(std::string_view text) { return matches(kCurrency, base::trim_white_space(text)); }
bool is_percentage_text(std::string_view text) { return matches(kPercentage, base::trim_white_space(text)); }
bool is_integer_text(std::string_view text) { return matches(kInteger, base::trim_white_space(text)); }
bool is_company_text(std::string_view text) { return matches(kCompanySuffix, base::trim_white_space(text)); }
bool is_ticker_text(std::string_view text) { return matches(kTicker, base::trim_white_space(text)); }

SchemaType infer_schema_type(const values::CellValue& value) {
  switch (value.tag()) {
    case values::ValueTag::Number: {
      const double x = value.as_number();
      return std::isfinite(x) && x == std::trunc(x) ? SchemaType::Integer : SchemaType::Number;
    }
    case values::ValueTag::Boolean:
      return SchemaType::Boolean;
    case values::ValueTag::Null:
      return SchemaType::Null;
    case values::ValueTag::Error:
    case values::ValueTag::Array:
      return SchemaType::Any;
    case values::ValueTag::Text:
      break;
  }
  const std::string_view t = base::trim_white_space(value.text_view());
  if (t.empty()) return SchemaType::Null;
  if (base::ascii_iequals(t, "true") || base::ascii_iequals(t, "false")) return SchemaType::Boolean;
  if (matches(kEmail, t)) return SchemaType::Email;
  if (matches(kUrl, t)) return SchemaType::Url;
  if (date_text(t)) return SchemaType::Date;
  if (time_text(t)) return SchemaType::Time;
  if (matches(kPhone, t)) return SchemaType::Phone;
  if (matches(kTicker, t)) return SchemaType::Stock;
  if (matches(kPercentage, t)) return SchemaType::Percentage;
  if (matches(kCurrency, t)) return SchemaType::Currency;
  if (matches(kInteger, t)) return SchemaType::Integer;
  if (matches(kCompanySuffix, t)) return SchemaType::Company;
  // A number only when it is written the one way the number is shown:
  // 3.14 is a number, 3.140 and 1e5 stay text.
  if (auto x = values::parse_number_text(t); x && values::plain_number_text(*x) == t) return SchemaType::Number;
  return SchemaType::String;
}

}  // namespace schema
