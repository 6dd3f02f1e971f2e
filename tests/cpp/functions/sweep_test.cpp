// One sweep of awkward inputs over every registered function at the arities
// it allows: nothing may crash, and every error message must either be passed
// through from an input or begin with a function's name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

std::vector<CellValue> awkward_values() {
  std::vector<CellValue> v = {
      null(),
      txt(""),
      txt("   "),
      num(0),
      num(-0.0),
      num(1),
      num(-1),
      num(2.5),
      num(1e308),
      num(-1e308),
      num(5e-324),
      num(std::numeric_limits<double>::infinity()),
      num(std::nan("")),
      txt("nan"),
      txt("12"),
      txt("2024-01-15"),
      txt("abc"),
      txt("Straße ß"),
      boolean(true),
      boolean(false),
      arr({{num(7)}}),
      arr({{num(1), txt("x"), null()}, {boolean(true), err(K::Na), num(-2)}}),
      arr({{arr({{num(1), num(2)}})}}),
      CellValue::array({}, 3),
      CellValue::array({}, 0),
      err(K::Div0, "input"),
  };
  for (int k = 0; k < values::kErrorKindCount; ++k) v.push_back(err(static_cast<K>(k)));
  return v;
}

void check_result(const CellValue& r, const std::string& what) {
  // A message may name two functions ("AVERAGEIF/AVERAGEIFS: ...").
  static const std::regex own_message(R"(^[A-Z0-9./]+:? .*)");
  if (r.is_error() && r.has_error_message()) {
    std::string m(r.error_message());
    // The database functions' frame messages are specified without a name.
    const bool database_frame = m == "invalid database range" || m == "field not found in database headers" ||
                                m == "invalid criteria range";
    // So is the shared check of the coupon functions.
    static const std::regex coupon_check(R"(^(settlement must be before maturity|frequency must be 1, 2, or 4, got -?\d+|basis must be 0\.\.4, got -?\d+)$)");
    const bool coupon_frame = std::regex_match(m, coupon_check);
    // And the places check of the base conversions.
    static const std::regex places_check(R"(^(places must be between 0 and 10, got -?\d+|result '[0-9A-F]+' has \d+ digits which exceeds places=\d+)$)");
    const bool places_frame = std::regex_match(m, places_check);
    // And XLOOKUP's positions past its return value.
    static const std::regex return_check(R"(^return (array (row|column)|value) index \(\d+\) out of range.*)");
    const bool places_frame_or_return = places_frame || std::regex_match(m, return_check);
    EXPECT_TRUE(m == "input" || database_frame || coupon_frame || places_frame_or_return || std::regex_match(m, own_message))
        << what << ": message \"" << m << "\"";
  }
  if (r.is_array()) {
    for (const CellValue& e : r.as_array().data()) check_result(e, what);
  }
}

TEST(Sweep, AwkwardInputsNeverCrash) {
  const auto values = awkward_values();
  std::size_t calls = 0;
  for (const auto& entry : functions::FunctionRegistry::instance().entries()) {
    const std::size_t min = entry.min_args();
    const std::size_t max = std::min<std::size_t>(entry.max_args().value_or(min + 3), min + 3);
    for (std::size_t arity = min; arity <= max; ++arity) {
      if (arity == 0) {
        check_result(functions::call_function_by_name(entry.name, {}), std::string(entry.name));
        continue;
      }
      for (std::size_t vi = 0; vi < values.size(); ++vi) {
        // The value in every position, then in one position beside plain 1s.
        std::vector<CellValue> same(arity, values[vi]);
        const std::string what = std::string(entry.name) + "/" + std::to_string(arity) + " value " + std::to_string(vi);
        check_result(functions::call_function_by_name(entry.name, same), what);
        ++calls;
        for (std::size_t pos = 0; pos < arity; ++pos) {
          std::vector<CellValue> one(arity, num(1));
          one[pos] = values[vi];
          check_result(functions::call_function_by_name(entry.name, one), what + " at " + std::to_string(pos));
          ++calls;
        }
      }
    }
  }
  EXPECT_GT(calls, 100000u);
}

}  // namespace
