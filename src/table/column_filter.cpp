#include "table/column_filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/unicode.h"
#include "values/now.h"

namespace table {

namespace {

using values::CellErrorKind;
using values::CellValue;
using values::ValueTag;

// Number, Text, Boolean, Error; the empty value and arrays share the last class.
int value_class(const CellValue& v) {
  switch (v.tag()) {
    case ValueTag::Number: return 0;
    case ValueTag::Text: return 1;
    case ValueTag::Boolean: return 2;
    case ValueTag::Error: return 3;
    default: return 4;
  }
}

bool is_blank(const CellValue& v) {
  if (v.is_null()) return true;
  return v.is_text() && base::trim_white_space(v.text_view()).empty();
}

// The ascending order of error kinds without messages; a circular reference
// ranks with #REF!.
int error_rank(CellErrorKind k) {
  switch (k) {
    case CellErrorKind::Null: return 0;
    case CellErrorKind::Div0: return 1;
    case CellErrorKind::Value: return 2;
    case CellErrorKind::Ref:
    case CellErrorKind::Circ: return 3;
    case CellErrorKind::Name: return 4;
    case CellErrorKind::Num: return 5;
    case CellErrorKind::Na: return 6;
    case CellErrorKind::GettingData: return 7;
    case CellErrorKind::Spill: return 8;
    case CellErrorKind::Calc: return 9;
  }
  return 10;
}

template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Values of one class; by class otherwise.
int compare_filter_values(const CellValue& a, const CellValue& b) {
  const int ca = value_class(a), cb = value_class(b);
  if (ca != cb) return three_way(ca, cb);
  switch (ca) {
    case 0: {
      const double x = a.as_number(), y = b.as_number();
      if (x != y) return three_way(x, y);
      // Total order: -0 below 0.
      return three_way(!std::signbit(x), !std::signbit(y));
    }
    case 1: {
      // UTF-8 bytes order as code points do.
      const std::string x = base::to_lower(a.text_view()), y = base::to_lower(b.text_view());
      return three_way(std::string_view(x), std::string_view(y));
    }
    case 2: return three_way(a.as_boolean(), b.as_boolean());
    case 3:
      if (a.has_error_message() || b.has_error_message()) return 0;
      return three_way(error_rank(a.error_kind()), error_rank(b.error_kind()));
    default: return 0;
  }
}

std::string lower_display(const CellValue& v) { return v.is_null() ? std::string() : base::to_lower(v.display_text()); }

// A condition with its text pattern lower-cased once.
struct PreparedTest {
  const ConditionTest* test;
  std::string pattern;
};

bool matches_condition(const CellValue& v, const PreparedTest& p) {
  const ConditionTest& c = *p.test;
  const bool blank = is_blank(v);
  const bool same = value_class(v) == value_class(c.value);
  auto order = [&] { return compare_filter_values(v, c.value); };
  const CellValue upper = c.value2 ? *c.value2 : CellValue::null();
  switch (c.op) {
    case ConditionOperator::Equals: return !blank && same && order() == 0;
    case ConditionOperator::NotEquals: return blank || !same || order() != 0;
    case ConditionOperator::GreaterThan: return !blank && same && order() > 0;
    case ConditionOperator::GreaterThanOrEqual: return !blank && same && order() >= 0;
    case ConditionOperator::LessThan: return !blank && same && order() < 0;
    case ConditionOperator::LessThanOrEqual: return !blank && same && order() <= 0;
    case ConditionOperator::Between:
      return !blank && same && value_class(v) == value_class(upper) && order() >= 0 &&
             compare_filter_values(v, upper) <= 0;
    case ConditionOperator::NotBetween:
      if (blank || !same || value_class(v) != value_class(upper)) return true;
      return order() < 0 || compare_filter_values(v, upper) > 0;
    case ConditionOperator::BeginsWith:
    case ConditionOperator::EndsWith:
    case ConditionOperator::Contains:
    case ConditionOperator::NotContains: {
      if (blank) return c.op == ConditionOperator::NotContains;
      const std::string text = lower_display(v);
      const std::string_view t = text, pat = p.pattern;
      bool hit = false;
      if (c.op == ConditionOperator::BeginsWith) hit = t.starts_with(pat);
      else if (c.op == ConditionOperator::EndsWith) hit = t.ends_with(pat);
      else hit = t.find(pat) != std::string_view::npos;
      return c.op == ConditionOperator::NotContains ? !hit : hit;
    }
    case ConditionOperator::IsBlank: return blank;
    case ConditionOperator::IsNotBlank: return !blank;
  }
  return false;
}

std::vector<std::uint8_t> evaluate_conditions(const ConditionFilter& f, std::span<const CellValue> column) {
  std::vector<std::uint8_t> out(column.size(), 1);
  if (f.conditions.empty()) return out;
  std::vector<PreparedTest> tests;
  tests.reserve(f.conditions.size());
  for (const ConditionTest& c : f.conditions) tests.push_back({&c, lower_display(c.value)});
  const bool all = f.logic == model::FilterLogic::And;
  for (std::size_t i = 0; i < column.size(); ++i) {
    bool pass = all;
    for (const PreparedTest& t : tests) {
      if (matches_condition(column[i], t) != all) {
        pass = !all;
        break;
      }
    }
    out[i] = pass;
  }
  return out;
}

// The typed value keys of a values filter: numbers by their exact float
// (0 and -0 apart), texts by their full lower-case mapping, booleans, error
// kinds (messages aside; a circular reference is #REF!), and the empty key
// that null and arrays share.
struct ValueKeys {
  boost::unordered_flat_set<std::uint64_t> numbers;
  boost::unordered_flat_set<std::string> texts;
  bool booleans[2] = {false, false};
  bool errors[values::kErrorKindCount] = {};
  bool empty = false;

  static CellErrorKind error_key(CellErrorKind k) { return k == CellErrorKind::Circ ? CellErrorKind::Ref : k; }
  void add(const CellValue& v) {
    switch (v.tag()) {
      case ValueTag::Number: numbers.insert(std::bit_cast<std::uint64_t>(v.as_number())); break;
      case ValueTag::Text: texts.insert(base::to_lower(v.text_view())); break;
      case ValueTag::Boolean: booleans[v.as_boolean()] = true; break;
      case ValueTag::Error: errors[static_cast<int>(error_key(v.error_kind()))] = true; break;
      default: empty = true;
    }
  }
  bool contains(const CellValue& v) const {
    switch (v.tag()) {
      case ValueTag::Number: return numbers.contains(std::bit_cast<std::uint64_t>(v.as_number()));
      case ValueTag::Text: return !texts.empty() && texts.contains(base::to_lower(v.text_view()));
      case ValueTag::Boolean: return booleans[v.as_boolean()];
      case ValueTag::Error: return errors[static_cast<int>(error_key(v.error_kind()))];
      default: return empty;
    }
  }
};

std::vector<std::uint8_t> evaluate_values(const ValueFilter& f, std::span<const CellValue> column) {
  ValueKeys keys;
  for (const CellValue& v : f.values) keys.add(v);
  std::vector<std::uint8_t> out(column.size(), 0);
  for (std::size_t i = 0; i < column.size(); ++i)
    out[i] = is_blank(column[i]) ? f.include_blanks : keys.contains(column[i]);
  return out;
}

std::vector<std::uint8_t> evaluate_top_bottom(const TopBottomFilter& f, std::span<const CellValue> column) {
  std::vector<std::uint8_t> out(column.size(), 0);
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < column.size(); ++i)
    if (column[i].is_number()) candidates.push_back(static_cast<std::uint32_t>(i));
  if (candidates.empty()) return out;
  const double k = std::isfinite(f.count) && f.count >= 0 ? std::trunc(f.count) : 0.0;
  const bool top = f.direction == model::TopBottomDirection::Top;
  auto value = [&](std::uint32_t i) { return column[i].as_number(); };
  // Stable: at a tie the earlier row wins the cut.
  auto before = [&](std::uint32_t a, std::uint32_t b) { return top ? value(a) > value(b) : value(a) < value(b); };
  const std::size_t m = candidates.size();
  std::size_t n = 0;
  switch (f.by) {
    case model::TopBottomBy::Items:
      n = static_cast<std::size_t>(std::min<double>(k, static_cast<double>(m)));
      if (n < m) std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n),
                                   candidates.end(), [&](std::uint32_t a, std::uint32_t b) {
                                     return before(a, b) || (!before(b, a) && a < b);
                                   });
      break;
    case model::TopBottomBy::Percent: {
      const double wanted = std::ceil(k / 100.0 * static_cast<double>(m));
      n = static_cast<std::size_t>(std::clamp(wanted, 1.0, static_cast<double>(m)));
      std::stable_sort(candidates.begin(), candidates.end(), before);
      break;
    }
    case model::TopBottomBy::Sum: {
      std::stable_sort(candidates.begin(), candidates.end(), before);
      double total = 0;
      for (std::uint32_t i : candidates) total += std::fabs(value(i));
      if (total == 0) {
        n = m;
        break;
      }
      const double target = k / 100.0 * total;
      double running = 0;
      n = m;
      for (std::size_t j = 0; j < m; ++j) {
        running += std::fabs(value(candidates[j]));
        if (running >= target) {
          n = j + 1;
          break;
        }
      }
      break;
    }
  }
  for (std::size_t j = 0; j < n; ++j) out[candidates[j]] = 1;
  return out;
}

double serial_of_days(std::int64_t days) { return values::naive_date_to_serial(values::civil_from_days(days)); }

// First and last day (days since 1970-01-01) of a date rule's window.
std::pair<std::int64_t, std::int64_t> date_window(model::DynamicFilterRule rule, values::NaiveDate today) {
  using R = model::DynamicFilterRule;
  const std::int64_t t = values::days_from_civil(today.year, today.month, today.day);
  auto week_of = [](std::int64_t day) {
    // 1970-01-01 was a Thursday; Sunday is 0.
    const std::int64_t weekday = ((day + 4) % 7 + 7) % 7;
    return std::pair{day - weekday, day - weekday + 6};
  };
  // Month `offset` months from today's: its first and last day.
  auto month_of = [&](std::int64_t offset, std::int64_t length) {
    std::int64_t index = static_cast<std::int64_t>(today.year) * 12 + (today.month - 1) + offset;
    if (length == 3) index -= ((today.month - 1) % 3);  // the quarter's first month
    const auto first = [](std::int64_t i) {
      const std::int64_t y = i >= 0 ? i / 12 : (i - 11) / 12;
      return values::days_from_civil(y, static_cast<std::uint32_t>(i - y * 12 + 1), 1);
    };
    return std::pair{first(index), first(index + length) - 1};
  };
  switch (rule) {
    case R::Yesterday: return {t - 1, t - 1};
    case R::Tomorrow: return {t + 1, t + 1};
    case R::ThisWeek: return week_of(t);
    case R::LastWeek: return week_of(t - 7);
    case R::NextWeek: return week_of(t + 7);
    case R::ThisMonth: return month_of(0, 1);
    case R::LastMonth: return month_of(-1, 1);
    case R::NextMonth: return month_of(1, 1);
    case R::ThisQuarter: return month_of(0, 3);
    case R::LastQuarter: return month_of(-3, 3);
    case R::NextQuarter: return month_of(3, 3);
    case R::ThisYear:
    case R::LastYear:
    case R::NextYear: {
      const std::int64_t y = today.year + (rule == R::LastYear ? -1 : rule == R::NextYear ? 1 : 0);
      return {values::days_from_civil(y, 1, 1), values::days_from_civil(y + 1, 1, 1) - 1};
    }
    default: return {t, t};
  }
}

std::vector<std::uint8_t> evaluate_dynamic(const DynamicFilter& f, std::span<const CellValue> column,
                                           values::NaiveDate today) {
  using R = model::DynamicFilterRule;
  ConditionFilter as_condition;
  if (f.rule == R::AboveAverage || f.rule == R::BelowAverage) {
    double sum = 0;
    std::size_t count = 0;
    for (const CellValue& v : column)
      if (v.is_number()) {
        sum += v.as_number();
        ++count;
      }
    double average = count == 0 ? NAN : sum / static_cast<double>(count);
    if (average == 0) average = 0;  // -0 as 0
    const CellValue reference =
        std::isfinite(average) ? CellValue::number(average) : CellValue::error(CellErrorKind::Num);
    as_condition.conditions.push_back(
        {reference, std::nullopt,
         f.rule == R::AboveAverage ? ConditionOperator::GreaterThanOrEqual : ConditionOperator::LessThanOrEqual});
  } else {
    const auto [first, last] = date_window(f.rule, today);
    // The window ends one millisecond before the next day starts.
    as_condition.conditions.push_back({CellValue::number(serial_of_days(first)),
                                       CellValue::number(serial_of_days(last + 1) - 1.0 / 86400000.0),
                                       ConditionOperator::Between});
  }
  return evaluate_conditions(as_condition, column);
}

}  // namespace

CellValue json_value_to_cell_value(const json::Value& value) {
  switch (value.type()) {
    case json::Value::Type::String: return CellValue::text(value.as_string());
    case json::Value::Type::UInt:
    case json::Value::Type::Int:
    case json::Value::Type::Float: {
      const double d = value.as_double();
      if (!std::isfinite(d)) return CellValue::error(CellErrorKind::Num);
      return CellValue::number(d == 0 ? 0.0 : d);
    }
    case json::Value::Type::Bool: return CellValue::boolean(value.as_bool());
    default: return CellValue::null();
  }
}

TableColumnFilter column_filter_to_criteria(const model::ColumnFilter& filter) {
  return std::visit(
      [](const auto& f) -> TableColumnFilter {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, model::ValuesCriterion>) {
          ValueFilter out{{}, f.include_blanks};
          out.values.reserve(f.values.size());
          for (const json::Value& v : f.values) out.values.push_back(json_value_to_cell_value(v));
          return out;
        } else if constexpr (std::is_same_v<F, model::ConditionCriterion>) {
          using Op = model::FilterOperator;
          if (f.conditions.size() == 1 && f.conditions[0].op == Op::AboveAverage)
            return DynamicFilter{model::DynamicFilterRule::AboveAverage};
          if (f.conditions.size() == 1 && f.conditions[0].op == Op::BelowAverage)
            return DynamicFilter{model::DynamicFilterRule::BelowAverage};
          ConditionFilter out{{}, f.logic};
          for (const model::FilterCondition& c : f.conditions) {
            ConditionTest t;
            t.value = c.value ? json_value_to_cell_value(*c.value) : CellValue::null();
            if (c.value2) t.value2 = json_value_to_cell_value(*c.value2);
            // A list of conditions cannot hold an average test.
            t.op = c.op == Op::AboveAverage || c.op == Op::BelowAverage ? ConditionOperator::IsNotBlank
                                                                         : static_cast<ConditionOperator>(c.op);
            out.conditions.push_back(std::move(t));
          }
          return out;
        } else if constexpr (std::is_same_v<F, model::TopBottomCriterion>) {
          return TopBottomFilter{f.count, f.by, f.direction};
        } else if constexpr (std::is_same_v<F, model::DynamicCriterion>) {
          return DynamicFilter{f.rule};
        } else {
          return ColorFilter{};
        }
      },
      static_cast<const model::ColumnFilter::variant&>(filter));
}

std::vector<std::uint8_t> evaluate_column_filter(const TableColumnFilter& filter, std::span<const CellValue> column,
                                                 values::NaiveDate today) {
  return std::visit(
      [&](const auto& f) -> std::vector<std::uint8_t> {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, ValueFilter>) return evaluate_values(f, column);
        else if constexpr (std::is_same_v<F, ConditionFilter>) return evaluate_conditions(f, column);
        else if constexpr (std::is_same_v<F, TopBottomFilter>) return evaluate_top_bottom(f, column);
        else if constexpr (std::is_same_v<F, DynamicFilter>) return evaluate_dynamic(f, column, today);
        else return std::vector<std::uint8_t>(column.size(), 1);
      },
      filter);
}

values::NaiveDate local_today() {
  const double serial = std::floor(values::now_serial());
  return values::serial_to_naive_date(serial).value_or(values::NaiveDate{1970, 1, 1});
}

}  // namespace table
