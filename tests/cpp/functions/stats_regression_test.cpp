// Correlation, covariance and the least-squares line. Edge values are hand
// computations noted beside them; the reference tables were computed with
// mpmath at 60 digits by stats_regression_reference.py (beside this file).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue column(std::initializer_list<CellValue> values) {
  std::vector<std::vector<CellValue>> rows;
  for (const CellValue& v : values) rows.push_back({v});
  return CellValue::array_from_rows(std::move(rows));
}

::testing::AssertionResult near_rel(const CellValue& v, double expected, double rel = 1e-9) {
  if (v.is_number() && std::fabs(v.as_number() - expected) <= rel * std::fabs(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(v) << ", expected about " << expected;
}

TEST(Correlation, EdgeTable) {
  CellValue c123 = column({num(1), num(2), num(3)});
  CellValue c246 = column({num(2), num(4), num(6)});
  CellValue c555 = column({num(5), num(5), num(5)});
  const char* zero_var = "CORREL: one or both arrays have zero variance";
  // The formula divides by sqrt(Sxx)·sqrt(Syy), so a perfect fit lands
  // within an ulp or two of 1.
  run_cases({
      {"CORREL", {c123, c246}, num(1), 1e-15},
      {"PEARSON", {c123, c246}, num(1), 1e-15},
      {"CORREL", {c123, c555}, err(K::Div0, zero_var)},
      {"RSQ", {c123, c555}, err(K::Div0, zero_var)},
      {"PEARSON", {c123, c555}, err(K::Div0, zero_var)},
      // Different lengths are #N/A in every paired function, whatever the overlap holds.
      {"CORREL", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"PEARSON", {c246, column({num(1), num(2), num(3), num(4)})}, err(K::Na)},
      {"RSQ", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"COVARIANCE.P", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"COVARIANCE.S", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"SLOPE", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"INTERCEPT", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"STEYX", {column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      {"FORECAST", {num(1), column({num(1), num(2), num(3), num(4)}), c246}, err(K::Na)},
      // Equal lengths in other shapes pair in row-major order.
      {"CORREL", {arr({{num(1), num(2), num(3)}}), c246}, num(1), 1e-15},
      // A text or a Boolean drops the whole position: pairs (1,2), (3,6), (4,8).
      {"CORREL",
       {column({num(1), txt("x"), num(3), num(4)}), column({num(2), num(100), num(6), num(8)})},
       num(1),
       1e-15},
      {"CORREL",
       {column({num(1), boolean(true), num(3), num(4)}), column({num(2), num(100), num(6), num(8)})},
       num(1),
       1e-15},
      {"CORREL",
       {column({num(1), num(3)}), column({num(2), txt("7")})},
       err(K::Div0, "CORREL: need at least 2 paired data points")},
      // A bare error ends the collection, also opposite a text; one with a
      // message is passed over; one beyond the shorter length is never seen,
      // the lengths decide.
      {"CORREL", {column({num(1), txt("t"), num(3)}), column({num(2), err(K::Na), num(6)})}, err(K::Na)},
      {"CORREL", {column({num(1), err(K::Ref, "msg"), num(3)}), column({num(2), num(4), num(6)})}, num(1), 1e-15},
      {"CORREL", {column({num(1), num(2), num(3), err(K::Ref)}), c246}, err(K::Na)},
      // The first list is examined first at a position.
      {"CORREL", {column({num(1), err(K::Ref)}), column({num(2), err(K::Na)})}, err(K::Ref)},
      {"RSQ", {column({num(1), txt("a")}), column({num(2), num(3)})},
       err(K::Div0, "CORREL: need at least 2 paired data points")},
      {"CORREL", {num(1), num(2)}, err(K::Div0, "CORREL: need at least 2 paired data points")},
      {"COVARIANCE.P", {txt("a"), num(2)}, err(K::Div0, "COVARIANCE.P: need at least 1 paired data point")},
      {"COVAR", {column({txt("a")}), column({num(1)})}, err(K::Div0, "COVARIANCE.P: need at least 1 paired data point")},
      {"COVARIANCE.P", {num(3), num(4)}, num(0)},
      {"COVARIANCE.S", {num(3), num(4)}, err(K::Div0, "COVARIANCE.S: need at least 2 paired data points")},
      // 1,2,3 against 2,4,6: centred cross sum 4.
      {"COVARIANCE.P", {c123, c246}, num(4.0 / 3.0)},
      {"COVAR", {c123, c246}, num(4.0 / 3.0)},
      {"COVARIANCE.S", {c123, c246}, num(2)},
      {"COVARIANCE.S", {err(K::Value, "kept?"), num(2)},
       err(K::Div0, "COVARIANCE.S: need at least 2 paired data points")},
      {"COVARIANCE.S", {err(K::Value, "kept?"), c246}, err(K::Na)},
      {"COVARIANCE.S", {c123, err(K::Name)}, err(K::Name)},
  });
  // known_ys 1, 3, 2, 5 against known_xs 1..4, by hand: Sxy = 5.5, Sxx = 5,
  // Syy = 8.75, so r = 5.5 / sqrt(43.75) and r² = 30.25 / 43.75 (about 0.6914).
  CellValue r2 = call("RSQ", {column({num(1), num(3), num(2), num(5)}), column({num(1), num(2), num(3), num(4)})});
  EXPECT_TRUE(near_rel(r2, 30.25 / 43.75, 1e-15));
  EXPECT_TRUE(
      near_rel(call("CORREL", {column({num(1), num(3), num(2), num(5)}), column({num(1), num(2), num(3), num(4)})}),
               5.5 / std::sqrt(43.75), 1e-15));
}

TEST(Correlation, OverflowIsNum) {
  CellValue big = column({num(1e200), num(-1e200), num(3e200)});
  EXPECT_TRUE(is_error(call("COVARIANCE.P", {big, big}), K::Num));
  EXPECT_TRUE(is_error(call("CORREL", {big, big}), K::Num));
}

TEST(LeastSquares, EdgeTable) {
  CellValue ys = column({num(2), num(4), num(6)});
  CellValue xs = column({num(1), num(2), num(3)});
  CellValue same = column({num(3), num(3), num(3)});
  run_cases({
      {"SLOPE", {ys, xs}, num(2)},
      {"INTERCEPT", {ys, xs}, num(0)},
      {"INTERCEPT", {column({num(5), num(7), num(9)}), xs}, num(3)},
      {"SLOPE", {ys, same}, err(K::Div0, "SLOPE: all x values are identical")},
      {"INTERCEPT", {ys, same}, err(K::Div0, "INTERCEPT: all x values are identical")},
      {"STEYX", {ys, same}, err(K::Div0, "STEYX: all x values are identical")},
      {"FORECAST.LINEAR", {num(4), ys, same}, err(K::Div0, "FORECAST.LINEAR: all x values are identical")},
      {"SLOPE", {num(2), num(1)}, err(K::Div0, "SLOPE: need at least 2 data points, got 1")},
      {"INTERCEPT", {txt("2"), num(1)}, err(K::Div0, "INTERCEPT: need at least 2 data points, got 0")},
      {"STEYX",
       {column({num(1), num(2)}), column({num(1), num(2)})},
       err(K::Div0, "STEYX: need at least 3 data points, got 2")},
      // Points on a line leave no residual.
      {"STEYX", {ys, xs}, num(0)},
      // Residuals of (1,1), (2,3), (3,2) about y = 1 + 0.5x: -0.5, 1, -0.5.
      {"STEYX", {column({num(1), num(3), num(2)}), xs}, num(std::sqrt(1.5))},
      {"FORECAST.LINEAR", {num(4), ys, xs}, num(8)},
      {"FORECAST", {num(4), ys, xs}, num(8)},
      {"FORECAST",
       {num(4), column({num(2)}), column({num(1)})},
       err(K::Na, "FORECAST.LINEAR: need at least 2 data points, got 1")},
      // x is converted before the data are read, as a scalar number.
      {"FORECAST.LINEAR", {txt(" 4 "), ys, xs}, num(8)},
      {"FORECAST.LINEAR", {boolean(true), ys, xs}, num(2)},
      {"FORECAST.LINEAR", {null(), ys, xs}, num(0)},
      {"FORECAST.LINEAR", {txt("abc"), ys, column({err(K::Na)})}, err(K::Value)},
      {"FORECAST.LINEAR", {txt(""), ys, xs}, err(K::Value)},
      {"FORECAST.LINEAR", {arr({{num(4)}}), ys, xs}, err(K::Value)},
      {"FORECAST.LINEAR", {err(K::Ref, "with message"), ys, xs}, err(K::Ref)},
      {"FORECAST.LINEAR", {num(4), ys, column({num(1), err(K::Null)})}, err(K::Null)},
  });
}

TEST(Fisher, EdgeTable) {
  run_cases({
      {"FISHER", {num(1)}, err(K::Num, "FISHER: x must be strictly between -1 and 1, got 1")},
      {"FISHER", {num(-1.5)}, err(K::Num, "FISHER: x must be strictly between -1 and 1, got -1.5")},
      {"FISHER", {num(2.25)}, err(K::Num, "FISHER: x must be strictly between -1 and 1, got 2.25")},
      {"FISHER", {num(0)}, num(0)},
      {"FISHER", {txt("abc")}, err(K::Value)},
      {"FISHER", {err(K::Na, "m")}, err(K::Na)},
      {"FISHERINV", {num(0)}, num(0)},
      {"FISHERINV", {num(354.8)}, num(1)},
      {"FISHERINV", {num(355)}, err(K::Num)},
      {"FISHERINV", {num(-800)}, num(-1)},
      {"FISHERINV", {boolean(false)}, num(0)},
      // The parameter is scalar: an array is applied element by element.
      {"FISHER",
       {arr({{num(0), num(1)}})},
       arr({{num(0), err(K::Num, "FISHER: x must be strictly between -1 and 1, got 1")}})},
  });
}

TEST(ExponentialSmoothing, NamesAnswerNotImplemented) {
  CellValue d = column({num(1), num(2), num(3)});
  run_cases({
      {"FORECAST.ETS", {num(4), d, d}, err(K::Na, "FORECAST.ETS: not yet implemented")},
      {"FORECAST.ETS.CONFINT", {err(K::Ref), d, d}, err(K::Na, "FORECAST.ETS.CONFINT: not yet implemented")},
      {"FORECAST.ETS.SEASONALITY", {d, d}, err(K::Na, "FORECAST.ETS.SEASONALITY: not yet implemented")},
      {"FORECAST.ETS.STAT", {d, d, num(1)}, err(K::Na, "FORECAST.ETS.STAT: not yet implemented")},
  });
}

// Reference values: mpmath, 60 digits (stats_regression_reference.py).
struct Reference {
  const char* name;
  double want;
};

void check_references(const std::vector<double>& xs, const std::vector<double>& ys,
                      const std::vector<Reference>& table) {
  // known_ys as a column, known_xs as a row: only the flattened order counts.
  CellValue y = numbers_column(ys), x = numbers_row(xs);
  for (const Reference& r : table) {
    // CORREL and the covariances take (x, y); the line functions (known_ys, known_xs).
    const std::string name = r.name;
    const bool paired = name == "CORREL" || name == "RSQ" || name.starts_with("COVARIANCE");
    CellValue got = paired ? call(r.name, {x, y}) : call(r.name, {y, x});
    EXPECT_TRUE(near_rel(got, r.want)) << r.name;
  }
}

TEST(Correlation, AgreesWithReference) {
  const std::vector<double> xs = {1.5, 2.25, 3.75, 4.5, 6.125, 7.5, 8.875};
  const std::vector<double> ys = {2.3, 4.1, 5.9, 8.2, 12.7, 14.1, 17.6};
  check_references(xs, ys,
                   {
                       {"CORREL", 0.9941796759529150601},
                       {"RSQ", 0.98839322807784319542},
                       {"COVARIANCE.P", 13.081887755102041572},
                       {"COVARIANCE.S", 15.262202380952381834},
                       {"SLOPE", 2.0755236264292220161},
                       {"INTERCEPT", -0.95793787311545144123},
                       {"STEYX", 0.66811913851045608371},
                   });
  CellValue y = numbers_column(ys), x = numbers_row(xs);
  EXPECT_TRUE(near_rel(call("FORECAST.LINEAR", {num(10), y, x}), 19.79729839117676872));
  EXPECT_TRUE(near_rel(call("FORECAST", {num(-3.5), y, x}), -8.2222705656177284976));

  const std::vector<double> xs2 = {0.1, 0.9, 2.7, 3.3, 5.2, 6.4};
  const std::vector<double> ys2 = {10.5, 8.25, 7.1, 4.4, 2.9, 1.05};
  check_references(xs2, ys2,
                   {
                       {"CORREL", -0.98086607827902350539},
                       {"RSQ", 0.96209826351847146688},
                       {"COVARIANCE.P", -7.0091666666666669022},
                       {"COVARIANCE.S", -8.4110000000000002827},
                       {"SLOPE", -1.4333674164962507661},
                       {"INTERCEPT", 10.143438991138377501},
                       {"STEYX", 0.77050848458180039909},
                   });
  CellValue y2 = numbers_column(ys2), x2 = numbers_row(xs2);
  EXPECT_TRUE(near_rel(call("FORECAST.LINEAR", {num(10), y2, x2}), -4.1902351738241301593));
  EXPECT_TRUE(near_rel(call("FORECAST.LINEAR", {num(-3.5), y2, x2}), 15.160224948875255183));
}

TEST(Fisher, AgreesWithReference) {
  const std::vector<Reference> fisher = {{"0.3", 0.30951960420311170327},
                                         {"-0.75", -0.97295507452765665255},
                                         {"0.999", 3.8002011672501995875},
                                         {"0.05", 0.050041729278491271028}};
  for (const Reference& r : fisher) EXPECT_TRUE(near_rel(call("FISHER", {num(std::stod(r.name))}), r.want)) << r.name;
  const std::vector<Reference> inverse = {{"0.5", 0.4621171572600097585},
                                          {"-2", -0.96402758007581688395},
                                          {"20", 0.9999999999999999915},
                                          {"0.01", 0.0099996666799994605475}};
  for (const Reference& r : inverse)
    EXPECT_TRUE(near_rel(call("FISHERINV", {num(std::stod(r.name))}), r.want)) << r.name;
}

}  // namespace
