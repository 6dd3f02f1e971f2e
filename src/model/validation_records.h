// Data validations: the input rules a sheet's ranges carry (a rule kind with
// its operator and formulas, a list, or a custom formula; an error alert and
// an input prompt). The rule is a record tagged by its "type" member.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/spec_fwd.h"
#include "model/schema_records.h"

namespace model {

enum class ValidationOperator : std::uint8_t {
  Between,
  NotBetween,
  Equal,
  NotEqual,
  GreaterThan,
  LessThan,
  GreaterThanOrEqual,
  LessThanOrEqual,
};

enum class ValidationErrorStyle : std::uint8_t { Stop, Warning, Information };

namespace validation_rule {
struct None {
  std::string formula1;
  bool operator==(const None&) const = default;
};
// The comparison kinds share one shape.
#define ZUV_VALIDATION_COMPARISON(Kind)                \
  struct Kind {                                        \
    ValidationOperator op = ValidationOperator::Between; \
    std::string formula1;                              \
    std::optional<std::string> formula2;               \
    bool operator==(const Kind&) const = default;      \
  };
ZUV_VALIDATION_COMPARISON(WholeNumber)
ZUV_VALIDATION_COMPARISON(Decimal)
ZUV_VALIDATION_COMPARISON(Date)
ZUV_VALIDATION_COMPARISON(Time)
ZUV_VALIDATION_COMPARISON(TextLength)
#undef ZUV_VALIDATION_COMPARISON
struct List {
  std::string formula1;
  bool show_dropdown = false;
  bool operator==(const List&) const = default;
};
struct Custom {
  std::string formula1;
  bool operator==(const Custom&) const = default;
};
using Variant = std::variant<None, WholeNumber, Decimal, List, Date, Time, TextLength, Custom>;
}  // namespace validation_rule

struct ValidationRule : validation_rule::Variant {
  using validation_rule::Variant::variant;
};

// The rule kind's stored name ("none", "wholeNumber" ... "custom").
std::string_view validation_rule_type_name(const ValidationRule& rule);
std::string_view validation_operator_name(ValidationOperator op);
std::string_view validation_error_style_name(ValidationErrorStyle style);
struct ValidationComparison;
// The operator and formulas of a comparison kind; none for none, list and custom.
std::optional<ValidationComparison> rule_comparison(const ValidationRule& rule);

// One validation as the text form keeps it, and as an import hands it over.
struct ValidationSpec {
  std::vector<std::string> ranges;
  ValidationRule rule;
  ValidationErrorStyle error_style = ValidationErrorStyle::Stop;
  bool show_error = false;
  std::optional<std::string> error_title;
  std::optional<std::string> error_message;
  bool show_prompt = false;
  std::optional<std::string> prompt_title;
  std::optional<std::string> prompt_message;
  bool allow_blank = false;
  std::optional<std::string> uid;
  bool operator==(const ValidationSpec&) const = default;
};

// A comparison derived from numeric constraints, for the file writer.
struct ValidationComparison {
  ValidationOperator op = ValidationOperator::Between;
  std::string formula1;
  std::optional<std::string> formula2;
  bool operator==(const ValidationComparison&) const = default;
};

// The first rule that applies: equal, notEqual, notBetween, between,
// greaterThanOrEqual (min without exclusiveMin), greaterThan, lessThan,
// lessThanOrEqual; else between with an empty first formula.
ValidationComparison constraints_to_validation_comparison(const std::optional<SchemaConstraints>& constraints);
// The shortest text that reads back as the same double, without exponent.
std::string format_number_text(double v);

// The range schema an imported validation applies to its cells, under `id`;
// none when none of its ranges reads.
std::optional<RangeSchema> validation_range_schema(const ValidationSpec& validation, std::string id);
// An A1 cell of a validation range ("$B$3"): 0-based row and column.
std::optional<SchemaCellPosition> parse_validation_cell(std::string_view text);

// "<row>:<col>" of two "+"-optional unsigned 32-bit decimals.
std::optional<SchemaCellPosition> parse_position_key(std::string_view key);
// One A1 text per pair whose keys both parse ("A1", or "A1:C5").
std::vector<std::string> range_pairs_to_a1(const std::vector<std::pair<std::string, std::string>>& pairs);

const json::EnumSpec<ValidationOperator>& json_spec(json::Tag<ValidationOperator>);
const json::EnumSpec<ValidationErrorStyle>& json_spec(json::Tag<ValidationErrorStyle>);
namespace validation_rule {
const json::RecordSpec<None>& json_spec(json::Tag<None>);
const json::RecordSpec<WholeNumber>& json_spec(json::Tag<WholeNumber>);
const json::RecordSpec<Decimal>& json_spec(json::Tag<Decimal>);
const json::RecordSpec<List>& json_spec(json::Tag<List>);
const json::RecordSpec<Date>& json_spec(json::Tag<Date>);
const json::RecordSpec<Time>& json_spec(json::Tag<Time>);
const json::RecordSpec<TextLength>& json_spec(json::Tag<TextLength>);
const json::RecordSpec<Custom>& json_spec(json::Tag<Custom>);
}  // namespace validation_rule
const json::UnionSpec<ValidationRule>& json_spec(json::Tag<ValidationRule>);
const json::RecordSpec<ValidationSpec>& json_spec(json::Tag<ValidationSpec>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::ValidationOperator);
ZUV_JSON_EXTERN_CODEC(model::ValidationErrorStyle);
ZUV_JSON_EXTERN_CODEC(model::ValidationRule);
ZUV_JSON_EXTERN_CODEC(model::ValidationSpec);
ZUV_JSON_EXTERN_CODEC(std::vector<model::ValidationSpec>);
