#include "model/validation_records.h"

#include <charconv>
#include <type_traits>

#include "base/col_letters.h"
#include "base/float_text.h"
#include "json/spec.h"
#include "values/number_display.h"

namespace model {

using json::field;
using json::WriteRule;

const json::EnumSpec<ValidationOperator>& json_spec(json::Tag<ValidationOperator>) {
  static const json::EnumSpec<ValidationOperator> spec(
      "ValidationOperator", {"between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan",
                             "greaterThanOrEqual", "lessThanOrEqual"});
  return spec;
}

const json::EnumSpec<ValidationErrorStyle>& json_spec(json::Tag<ValidationErrorStyle>) {
  static const json::EnumSpec<ValidationErrorStyle> spec("ValidationErrorStyle", {"stop", "warning", "information"});
  return spec;
}

namespace validation_rule {

#define ZUV_RULE_SPEC(Kind, ...)                                                                            \
  const json::RecordSpec<Kind>& json_spec(json::Tag<Kind>) {                                               \
    using R = Kind;                                                                                         \
    static const json::RecordSpec<R> spec(json::struct_variant("ValidationRule", #Kind), {__VA_ARGS__});   \
    return spec;                                                                                            \
  }
#define ZUV_COMPARISON_SPEC(Kind) \
  ZUV_RULE_SPEC(Kind, field("operator", &R::op), field("formula1", &R::formula1), field("formula2", &R::formula2))

ZUV_RULE_SPEC(None, field("formula1", &R::formula1))
ZUV_COMPARISON_SPEC(WholeNumber)
ZUV_COMPARISON_SPEC(Decimal)
ZUV_RULE_SPEC(List, field("formula1", &R::formula1), field("show_dropdown", &R::show_dropdown))
ZUV_COMPARISON_SPEC(Date)
ZUV_COMPARISON_SPEC(Time)
ZUV_COMPARISON_SPEC(TextLength)
ZUV_RULE_SPEC(Custom, field("formula1", &R::formula1))
#undef ZUV_COMPARISON_SPEC
#undef ZUV_RULE_SPEC

}  // namespace validation_rule

const json::UnionSpec<ValidationRule>& json_spec(json::Tag<ValidationRule>) {
  using namespace validation_rule;
  static const json::UnionSpec<ValidationRule> spec("ValidationRule", json::internal_tag("type"),
                                                    {
                                                        json::variant<None>("none"),
                                                        json::variant<WholeNumber>("wholeNumber"),
                                                        json::variant<Decimal>("decimal"),
                                                        json::variant<List>("list"),
                                                        json::variant<Date>("date"),
                                                        json::variant<Time>("time"),
                                                        json::variant<TextLength>("textLength"),
                                                        json::variant<Custom>("custom"),
                                                    });
  return spec;
}

const json::RecordSpec<ValidationSpec>& json_spec(json::Tag<ValidationSpec>) {
  using S = ValidationSpec;
  constexpr auto omit = WriteRule::OmitIfAbsent;
  static const json::RecordSpec<S> spec("ValidationSpec",
                                        {
                                            field("ranges", &S::ranges),
                                            field("rule", &S::rule),
                                            field("errorStyle", &S::error_style).defaults(),
                                            field("showError", &S::show_error).defaults(),
                                            field("errorTitle", &S::error_title).write(omit),
                                            field("errorMessage", &S::error_message).write(omit),
                                            field("showPrompt", &S::show_prompt).defaults(),
                                            field("promptTitle", &S::prompt_title).write(omit),
                                            field("promptMessage", &S::prompt_message).write(omit),
                                            field("allowBlank", &S::allow_blank).defaults(),
                                            field("uid", &S::uid).write(omit),
                                        });
  return spec;
}

std::string_view validation_rule_type_name(const ValidationRule& rule) {
  return json_spec(json::Tag<ValidationRule>{}).variants()[rule.index()].name;
}
std::string_view validation_operator_name(ValidationOperator op) {
  return json_spec(json::Tag<ValidationOperator>{}).names()[static_cast<std::size_t>(op)];
}
std::string_view validation_error_style_name(ValidationErrorStyle style) {
  return json_spec(json::Tag<ValidationErrorStyle>{}).names()[static_cast<std::size_t>(style)];
}

std::optional<ValidationComparison> rule_comparison(const ValidationRule& rule) {
  return std::visit(
      [](const auto& r) -> std::optional<ValidationComparison> {
        if constexpr (requires { r.op; }) return ValidationComparison{r.op, r.formula1, r.formula2};
        else return std::nullopt;
      },
      static_cast<const validation_rule::Variant&>(rule));
}

std::string format_number_text(double v) { return values::plain_number_text(v); }

ValidationComparison constraints_to_validation_comparison(const std::optional<SchemaConstraints>& constraints) {
  using Op = ValidationOperator;
  const auto text = [](double v) { return format_number_text(v); };
  if (constraints) {
    const SchemaConstraints& c = *constraints;
    if (c.equal) return {Op::Equal, text(*c.equal), std::nullopt};
    if (c.not_equal) return {Op::NotEqual, text(*c.not_equal), std::nullopt};
    if (c.not_between_min && c.not_between_max)
      return {Op::NotBetween, text(*c.not_between_min), text(*c.not_between_max)};
    if (c.min && c.max) return {Op::Between, text(*c.min), text(*c.max)};
    if (c.min && !c.exclusive_min) return {Op::GreaterThanOrEqual, text(*c.min), std::nullopt};
    if (c.exclusive_min) return {Op::GreaterThan, text(*c.exclusive_min), std::nullopt};
    if (c.exclusive_max) return {Op::LessThan, text(*c.exclusive_max), std::nullopt};
    if (c.max) return {Op::LessThanOrEqual, text(*c.max), std::nullopt};
  }
  return {Op::Between, "", std::nullopt};
}

namespace {

std::optional<double> bound_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = *text;
  // One sign at most; the words for infinity and not-a-number read too.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+' || (text->front() == '+' && t.front() == '-')) return std::nullopt;
  return base::read_whole_double(t);
}

std::optional<std::uint64_t> length_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = *text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

void comparison_bounds(SchemaConstraints& c, const ValidationComparison& r) {
  using Op = ValidationOperator;
  const auto f1 = bound_number(r.formula1), f2 = bound_number(r.formula2);
  switch (r.op) {
    case Op::Between: c.min = f1; c.max = f2; break;
    case Op::NotBetween: c.not_between_min = f1; c.not_between_max = f2; break;
    case Op::Equal: c.equal = f1; break;
    case Op::NotEqual: c.not_equal = f1; break;
    case Op::GreaterThan: c.exclusive_min = f1; break;
    case Op::LessThan: c.exclusive_max = f1; break;
    case Op::GreaterThanOrEqual: c.min = f1; break;
    case Op::LessThanOrEqual: c.max = f1; break;
  }
}

void length_bounds(SchemaConstraints& c, const ValidationComparison& r) {
  const auto f1 = length_number(r.formula1);
  if (r.op == ValidationOperator::Between) {
    c.min_length = f1;
    c.max_length = length_number(r.formula2);
  } else if (r.op == ValidationOperator::LessThanOrEqual) {
    c.max_length = f1;
  } else {
    c.min_length = f1;
  }
}

void list_items(SchemaConstraints& c, const std::string& f) {
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
    std::vector<std::string> items;
    std::string_view inner(f.data() + 1, f.size() - 2);
    for (std::size_t from = 0;;) {
      const std::size_t comma = inner.find(',', from);
      items.emplace_back(inner.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    c.enum_values = std::move(items);
  } else {
    // One lone double quote is a source formula too.
    c.enum_source_formula = f;
  }
}

std::optional<IdentityRangeSchemaRef> validation_range_ref(std::string_view text) {
  const std::size_t colon = text.find(':');
  auto start = parse_validation_cell(text.substr(0, colon));
  std::optional<SchemaCellPosition> end = start;
  if (colon != std::string_view::npos) {
    std::string_view rest = text.substr(colon + 1);
    // Two parts give both corners; more than two, only the first counts.
    if (rest.find(':') == std::string_view::npos) end = parse_validation_cell(rest);
  }
  if (!start || !end) return std::nullopt;
  return IdentityRangeSchemaRef{schema_cell_position_text(*start), schema_cell_position_text(*end), std::nullopt};
}

}  // namespace

std::optional<SchemaCellPosition> parse_validation_cell(std::string_view text) {
  while (!text.empty() && text.front() == '$') text.remove_prefix(1);
  std::size_t letters = 0;
  while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                   (text[letters] >= 'a' && text[letters] <= 'z')))
    ++letters;
  if (letters == 0) return std::nullopt;
  std::string upper(text.substr(0, letters));
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  auto col = base::letter_to_col(upper);
  std::string digits;
  for (char ch : text.substr(letters))
    if (ch != '$') digits += ch;
  std::string_view d = digits;
  if (!d.empty() && d.front() == '+') d.remove_prefix(1);
  if (!col || d.empty()) return std::nullopt;
  std::uint32_t row = 0;
  auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), row);
  if (ec != std::errc() || end != d.data() + d.size() || row == 0) return std::nullopt;
  return SchemaCellPosition{row - 1, *col};
}

std::optional<RangeSchema> validation_range_schema(const ValidationSpec& v, std::string id) {
  RangeSchema s;
  for (const std::string& text : v.ranges)
    if (auto ref = validation_range_ref(text)) s.ranges.push_back(std::move(*ref));
  if (s.ranges.empty()) return std::nullopt;
  s.id = std::move(id);
  s.created_at = 0;
  SchemaConstraints c;
  c.allow_blank = v.allow_blank;
  std::optional<bool> dropdown;
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        namespace k = validation_rule;
        if constexpr (std::is_same_v<R, k::WholeNumber>) s.schema.type = SchemaValueType::Integer;
        else if constexpr (std::is_same_v<R, k::Decimal>) s.schema.type = SchemaValueType::Number;
        else if constexpr (std::is_same_v<R, k::Date>) s.schema.type = SchemaValueType::Date;
        else if constexpr (std::is_same_v<R, k::Time>) s.schema.type = SchemaValueType::Time;
        else if constexpr (std::is_same_v<R, k::TextLength>) s.schema.type = SchemaValueType::String;
        if constexpr (std::is_same_v<R, k::TextLength>) {
          length_bounds(c, {r.op, r.formula1, r.formula2});
        } else if constexpr (requires { r.op; }) {
          comparison_bounds(c, {r.op, r.formula1, r.formula2});
        } else if constexpr (std::is_same_v<R, k::List>) {
          list_items(c, r.formula1);
          dropdown = r.show_dropdown;
        } else if constexpr (std::is_same_v<R, k::Custom>) {
          c.formula = r.formula1;
        }
      },
      static_cast<const validation_rule::Variant&>(v.rule));
  s.schema.constraints = std::move(c);
  switch (v.error_style) {
    case ValidationErrorStyle::Stop: s.enforcement = SchemaEnforcement::Strict; break;
    case ValidationErrorStyle::Warning: s.enforcement = SchemaEnforcement::Warning; break;
    case ValidationErrorStyle::Information: s.enforcement = SchemaEnforcement::Info; break;
  }
  RangeSchemaUi ui;
  ui.show_dropdown = dropdown;
  if (v.show_error && (v.error_title || v.error_message)) ui.error_message = ErrorMessage{v.error_title, v.error_message};
  if (v.show_prompt && (v.prompt_title || v.prompt_message))
    ui.input_message = InputMessage{v.prompt_title, v.prompt_message};
  if (ui.show_dropdown || ui.error_message || ui.input_message) s.ui = std::move(ui);
  return s;
}

std::optional<SchemaCellPosition> parse_position_key(std::string_view key) {
  return parse_schema_cell_position(key);
}

std::vector<std::string> range_pairs_to_a1(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> out;
  const auto a1 = [](SchemaCellPosition p) {
    std::string s;
    base::col_to_letter(s, p.col);
    return s + std::to_string(std::uint64_t{p.row} + 1);
  };
  for (const auto& [start, end] : pairs) {
    auto a = parse_position_key(start);
    auto b = parse_position_key(end);
    if (!a || !b) continue;
    std::string first = a1(*a), second = a1(*b);
    out.push_back(first == second ? first : first + ":" + second);
  }
  return out;
}

}  // namespace model

ZUV_JSON_CODEC(model::ValidationOperator);
ZUV_JSON_CODEC(model::ValidationErrorStyle);
ZUV_JSON_CODEC(model::ValidationRule);
ZUV_JSON_CODEC(model::ValidationSpec);
ZUV_JSON_CODEC(std::vector<model::ValidationSpec>);
