// Small builders and matchers for function tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "functions/registry.h"
#include "values/cell_value.h"

namespace test_support {

using values::CellErrorKind;
using values::CellValue;

inline CellValue num(double v) { return CellValue::number(v); }
inline CellValue txt(const char* s) { return CellValue::text(s); }
inline CellValue boolean(bool b) { return CellValue::boolean(b); }
inline CellValue err(CellErrorKind k) { return CellValue::error(k); }
inline CellValue err(CellErrorKind k, std::string_view m) { return CellValue::error(k, m); }
inline CellValue err(CellErrorKind k, const char* m) { return CellValue::error(k, m); }
inline CellValue err(CellErrorKind k, const std::string& m) { return CellValue::error(k, m); }
inline CellValue null() { return CellValue(); }
inline CellValue arr(std::initializer_list<std::initializer_list<CellValue>> rows) {
  std::vector<std::vector<CellValue>> r;
  for (const auto& row : rows) r.emplace_back(row);
  return CellValue::array_from_rows(std::move(r));
}

// Calls by name through the full protocol.
// A one-column (or one-row) array of the numbers.
inline CellValue numbers_column(const std::vector<double>& xs) {
  std::vector<CellValue> v;
  for (double x : xs) v.push_back(num(x));
  return CellValue::column_array(std::move(v));
}
inline CellValue numbers_row(const std::vector<double>& xs) {
  std::vector<CellValue> v;
  for (double x : xs) v.push_back(num(x));
  return CellValue::array(std::move(v), static_cast<std::uint32_t>(xs.size()));
}
inline CellValue call(const char* name, std::vector<CellValue> args) {
  return functions::call_function_by_name(name, args);
}

inline std::string show(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v.as_number());
      return buf;
    }
    case values::ValueTag::Text: return "\"" + std::string(v.text_view()) + "\"";
    case values::ValueTag::Boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case values::ValueTag::Error: {
      std::string s(values::error_text(v.error_kind()));
      if (v.has_error_message()) s += " \"" + std::string(v.error_message()) + "\"";
      return s;
    }
    case values::ValueTag::Null: return "<null>";
    case values::ValueTag::Array: {
      const auto& a = v.as_array();
      std::string s = "{" + std::to_string(a.rows()) + "x" + std::to_string(a.cols()) + ":";
      for (std::size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + show(a.data()[i]);
      return s + "}";
    }
  }
  return "?";
}

// Exact number (0 and -0 distinguished), with the value shown on failure.
inline ::testing::AssertionResult is_number(const CellValue& v, double expected) {
  if (v.is_number() && (v.as_number() == expected || (std::isnan(expected) && std::isnan(v.as_number()))) &&
      std::signbit(v.as_number()) == std::signbit(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(v) << ", expected " << expected;
}

inline ::testing::AssertionResult is_near(const CellValue& v, double expected, double rel = 1e-12) {
  if (v.is_number() && std::fabs(v.as_number() - expected) <= rel * std::max(1.0, std::fabs(expected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(v) << ", expected about " << expected;
}

// Error of a kind; message compared when given (nullptr: must carry none).
inline ::testing::AssertionResult is_error(const CellValue& v, CellErrorKind kind, const char* message = nullptr) {
  if (!v.is_error() || v.error_kind() != kind)
    return ::testing::AssertionFailure() << "got " << show(v) << ", expected " << values::error_text(kind);
  std::string want = message ? message : "";
  if (std::string(v.error_message()) != want)
    return ::testing::AssertionFailure() << "message \"" << v.error_message() << "\", expected \"" << want << "\"";
  return ::testing::AssertionSuccess();
}

// Error of a kind, whatever its message.
inline ::testing::AssertionResult is_error_kind(const CellValue& v, CellErrorKind kind) {
  if (v.is_error() && v.error_kind() == kind) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(v) << ", expected " << values::error_text(kind);
}

// One call through the registry and its expected value: errors compare kind
// and message, numbers exactly unless a relative tolerance is given.
struct Case {
  const char* name;
  std::vector<CellValue> args;
  CellValue want;
  double tolerance = 0;
};

inline void run_cases(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    CellValue got = call(c.name, c.args);
    if (c.tolerance > 0 && c.want.is_number()) {
      EXPECT_TRUE(is_near(got, c.want.as_number(), c.tolerance)) << c.name << " case " << i;
    } else {
      EXPECT_EQ(show(got), show(c.want)) << c.name << " case " << i;
    }
  }
}

}  // namespace test_support
