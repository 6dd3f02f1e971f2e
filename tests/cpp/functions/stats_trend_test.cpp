// TREND, GROWTH, LINEST and LOGEST: one-row array results. Edge values are
// hand computations; the reference rows were computed with mpmath at 60
// digits by stats_regression_reference.py (beside this file).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue column(std::vector<CellValue> values) { return CellValue::column_array(std::move(values)); }
CellValue row(std::vector<CellValue> values) {
  const auto cols = static_cast<std::uint32_t>(values.size());
  return CellValue::array(std::move(values), cols);
}

// A one-row array of numbers, each within `rel` of its expected value.
::testing::AssertionResult is_row_near(const CellValue& v, const std::vector<double>& want, double rel) {
  if (!v.is_array() || v.as_array().rows() != (want.empty() ? 0u : 1u) || v.as_array().size() != want.size())
    return ::testing::AssertionFailure() << "got " << show(v) << ", expected a row of " << want.size();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const CellValue& e = v.as_array().data()[i];
    if (!e.is_number() || std::fabs(e.as_number() - want[i]) > rel * std::fabs(want[i]))
      return ::testing::AssertionFailure() << "element " << i << " of " << show(v) << ", expected about " << want[i];
  }
  return ::testing::AssertionSuccess();
}

TEST(Trend, EdgeTable) {
  CellValue y246 = column({num(2), num(4), num(6)});
  CellValue x123 = column({num(1), num(2), num(3)});
  CellValue y248 = column({num(2), num(4), num(8)});
  const char* len23 = "TREND: known_xs length (2) must match known_ys length (3) and be >= 2";
  run_cases({
      // x and new x default to 1..n.
      {"TREND", {y246}, row({num(2), num(4), num(6)})},
      {"TREND", {y246, x123}, row({num(2), num(4), num(6)})},
      // A column of new x values still answers a row.
      {"TREND", {y246, x123, column({num(4), num(5)})}, row({num(8), num(10)})},
      {"TREND", {y246, x123, column({num(4), num(5)}), boolean(false)}, row({num(8), num(10)})},
      {"TREND", {y246, x123, column({num(4), num(5)}), boolean(true)}, row({num(8), num(10)})},
      {"LINEST", {y246, x123}, row({num(2), num(0)})},
      {"LINEST", {y246, x123, boolean(true), boolean(true)}, row({num(2), num(0)})},
      {"LINEST", {y246}, row({num(2), num(0)})},
      // A text among known_xs leaves two x values against three y values.
      {"TREND", {y246, column({num(1), txt("a"), num(3)})}, err(K::Na, len23)},
      // Two columns of x are one list of six, not two regressors.
      {"TREND",
       {y246, arr({{num(1), num(4)}, {num(2), num(5)}, {num(3), num(7)}})},
       err(K::Na, "TREND: known_xs length (6) must match known_ys length (3) and be >= 2")},
      {"LINEST",
       {column({num(5)})},
       err(K::Na, "LINEST: known_xs length (1) must match known_ys length (1) and be >= 2")},
      {"TREND", {column({txt("1"), boolean(true)})}, err(K::Na, "TREND: known_ys array is empty")},
      {"GROWTH", {txt("abc")}, err(K::Na, "GROWTH: known_ys array is empty")},
      {"LINEST", {null()}, err(K::Na, "LINEST: known_ys array is empty")},
      {"LOGEST", {CellValue::array({}, 0)}, err(K::Na, "LOGEST: known_ys array is empty")},
      // Positivity is checked before known_xs is read.
      {"GROWTH",
       {column({num(2), num(0), num(8)}), column({num(1)})},
       err(K::Num, "GROWTH: all known_ys values must be positive")},
      {"LOGEST", {column({num(2), num(-4)}), err(K::Ref)}, err(K::Num, "LOGEST: all known_ys values must be positive")},
      {"TREND", {y246, column({num(3), num(3), num(3)})}, err(K::Div0, "TREND: all x values are identical")},
      {"GROWTH", {y248, column({num(3), num(3), num(3)})}, err(K::Div0, "GROWTH: all x values are identical")},
      {"LINEST", {y246, column({num(3), num(3), num(3)})}, err(K::Div0, "LINEST: all x values are identical")},
      {"LOGEST", {y248, column({num(3), num(3), num(3)})}, err(K::Div0, "LOGEST: all x values are identical")},
      // New x without numbers gives an array without elements.
      {"TREND", {y246, x123, column({txt("a"), txt("b")})}, CellValue::array({}, 0)},
      // Errors come back bare, in argument order; one in new_xs beats the
      // length check.
      {"TREND", {column({num(2), err(K::Div0, "m")}), x123}, err(K::Div0)},
      {"TREND", {y246, column({num(1), txt("a"), num(3)}), column({err(K::Na, "m")})}, err(K::Na)},
      {"LINEST", {y246, column({err(K::Ref), num(2)}), err(K::Na)}, err(K::Ref)},
      // LINEST does not read its third argument as new x.
      {"LINEST", {y246, x123, err(K::Na)}, row({num(2), num(0)})},
      {"TREND", {y246, x123, num(7)}, row({num(14)})},
      {"TREND", {y246, num(1)}, err(K::Na, "TREND: known_xs length (1) must match known_ys length (3) and be >= 2")},
  });
}

TEST(Trend, ExponentialFits) {
  CellValue y248 = column({num(2), num(4), num(8)});
  CellValue x123 = column({num(1), num(2), num(3)});
  // ln y = x ln 2 exactly in real numbers: base 2, factor 1; 16 at x = 4.
  EXPECT_TRUE(is_row_near(call("LOGEST", {y248, x123}), {2, 1}, 1e-14));
  EXPECT_TRUE(is_row_near(call("GROWTH", {y248, x123, num(4)}), {16}, 1e-14));
  EXPECT_TRUE(is_row_near(call("GROWTH", {y248}), {2, 4, 8}, 1e-14));
  // An overflowing element is #NUM! while its neighbours keep their numbers.
  CellValue over = call("GROWTH", {y248, x123, column({num(5), num(2000)})});
  ASSERT_TRUE(over.is_array());
  EXPECT_EQ(over.as_array().rows(), 1u);
  ASSERT_EQ(over.as_array().cols(), 2u);
  EXPECT_TRUE(is_near(over.as_array().data()[0], 32, 1e-14));
  EXPECT_TRUE(is_error(over.as_array().data()[1], K::Num));
  CellValue huge =
      call("TREND", {column({num(1e300), num(-1e300)}), column({num(0), num(1)}), column({num(1e10), num(0)})});
  EXPECT_EQ(show(huge), show(row({err(K::Num), num(1e300)})));
}

// Reference rows: mpmath, 60 digits (stats_regression_reference.py).
TEST(Trend, AgreesWithReference) {
  CellValue xs = numbers_column({1.5, 2.25, 3.75, 4.5, 6.125, 7.5, 8.875});
  // known_ys as a row: only the flattened order counts.
  const std::vector<double> ys_values = {2.3, 4.1, 5.9, 8.2, 12.7, 14.1, 17.6};
  std::vector<CellValue> ys_cells;
  for (double y : ys_values) ys_cells.push_back(num(y));
  CellValue ys = row(std::move(ys_cells));
  CellValue new_xs = row({num(9), num(10.5), num(-1)});
  EXPECT_TRUE(is_row_near(call("LINEST", {ys, xs}), {2.0755236264292220161, -0.95793787311545144123}, 1e-9));
  EXPECT_TRUE(is_row_near(call("TREND", {ys, xs, new_xs}),
                          {17.721774764747546704, 20.835060204391379728, -3.0334614995446734573}, 1e-9));
  EXPECT_TRUE(is_row_near(call("GROWTH", {ys, xs, new_xs}),
                          {21.975283724097214886, 32.526793142674907078, 1.6090002534011179087}, 1e-9));
  EXPECT_TRUE(is_row_near(call("LOGEST", {ys, xs}), {1.2987867155186520796, 2.0897481543835168335}, 1e-9));
  EXPECT_TRUE(is_row_near(call("GROWTH", {ys, xs}),
                          {3.0931480472028247458, 3.7631721456908783352, 5.5700724268210492136, 6.7766369686214039773,
                           10.363661204947396308, 14.846624831299265789, 21.268764437815368344},
                          1e-9));

  CellValue xs2 = numbers_column({0.1, 0.9, 2.7, 3.3, 5.2, 6.4});
  CellValue ys2 = numbers_column({10.5, 8.25, 7.1, 4.4, 2.9, 1.05});
  EXPECT_TRUE(is_row_near(call("LINEST", {ys2, xs2}), {-1.4333674164962507661, 10.143438991138377501}, 1e-9));
  EXPECT_TRUE(is_row_near(call("TREND", {ys2, xs2, new_xs}),
                          {-2.7568677573278793932, -4.9069188820722555423, 11.576806407634628267}, 1e-9));
  EXPECT_TRUE(is_row_near(call("GROWTH", {ys2, xs2, new_xs}),
                          {0.62790965642446862988, 0.38070217411632045346, 17.64584778425552252}, 1e-9));
  EXPECT_TRUE(is_row_near(call("LOGEST", {ys2, xs2}), {0.71635032677615720153, 12.64060882649377306}, 1e-9));
}

}  // namespace
