// BESSELI, BESSELJ, BESSELK and BESSELY of integer order 0 to 200: power
// series for the first kind; for the second kind the polynomial and
// modulus-phase approximations of Abramowitz and Stegun (9.4.3, 9.4.6,
// 9.8.5 to 9.8.8) at orders 0 and 1, then the upward recurrence.
#include <cmath>
#include <cstdint>

#include "functions/internal/common.h"
#include "functions/internal/engineering.h"

namespace functions::internal {
namespace {

constexpr double kGamma = 0.5772156649015329;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kThreeQuarterPi = 2.356194490192345;
constexpr double kTwoPi = 6.283185307179586;

double ln_factorial(int n) {
  if (n <= 170) {
    double product = 1;
    for (int k = 2; k <= n; ++k) product *= k;
    return std::log(product);
  }
  const double m = n;
  return m * std::log(m) - m + 0.5 * std::log(kTwoPi * m) + 1 / (12 * m) - 1 / (360 * m * m * m);
}

// x^n by repeated squaring.
double power_int(double x, int n) {
  double result = 1;
  while (n > 0) {
    if (n & 1) result *= x;
    x *= x;
    n >>= 1;
  }
  return result;
}

// Σ (x/2)^(n+2k) / (k! (n+k)!) with sign +1 (I) or -1 (J) on x².
double bessel_power_series(double x, int n, double sign) {
  double t0 = 1;
  if (n > 0) {
    const double e = n * std::log(std::fabs(x / 2)) - ln_factorial(n);
    if (e < -700) return 0;
    t0 = std::exp(e);
    if (x < 0 && n % 2 == 1) t0 = -t0;
  }
  double sum = t0, term = t0;
  for (int k = 1; k <= 99; ++k) {
    term = term * (sign * x * x) / (4.0 * k * (n + k));
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-12) break;
  }
  return sum;
}

double poly6(double t, const double (&c)[7]) {
  return c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * (c[5] + t * c[6])))));
}

double bessel_k0(double x) {
  if (x > 2) {
    static constexpr double c[7] = {1.25331414, -0.07832358, 0.02189568, -0.01062446, 0.00587872, -0.0025154,
                                    0.00053208};
    return std::exp(-x) / std::sqrt(x) * poly6(2 / x, c);
  }
  static constexpr double c[7] = {-0.57721566, 0.4227842, 0.23069756, 0.0348859, 0.00262698, 0.0001075, 0.0000074};
  const double t = (x / 2) * (x / 2);
  return -std::log(x / 2) * bessel_power_series(x, 0, 1) + poly6(t, c);
}

double bessel_k1(double x) {
  if (x > 2) {
    static constexpr double c[7] = {1.25331414, 0.23498619, -0.0365562, 0.01504268, -0.00780353, 0.00325614,
                                    -0.00068245};
    return std::exp(-x) / std::sqrt(x) * poly6(2 / x, c);
  }
  static constexpr double c[7] = {1, 0.15443144, -0.67278579, -0.18156897, -0.01919402, -0.00110404, -0.00004686};
  const double t = (x / 2) * (x / 2);
  return std::log(x / 2) * bessel_power_series(x, 1, 1) + (1 / x) * poly6(t, c);
}

double bessel_y0(double x) {
  if (x <= 5) {
    double s = 0, harmonic = 0, factorial = 1;
    for (int k = 1; k <= 25; ++k) {
      harmonic += 1.0 / k;
      factorial *= k;
      const double term = power_int(x / 2, 2 * k) * harmonic / (factorial * factorial);
      s += k % 2 == 1 ? term : -term;
    }
    return kTwoOverPi * (std::log(x / 2) + kGamma) * bessel_power_series(x, 0, -1) + kTwoOverPi * s;
  }
  const double t = 3 / x;
  static constexpr double f[7] = {0.7978845608028654, -0.00000077, -0.0055274, -0.00009512, 0.00137237, -0.00072805,
                                  0.00014476};
  static constexpr double th[7] = {0, -0.04166397, -0.00003954, 0.00262573, -0.00054125, -0.00029333, 0.00013558};
  const double theta = x - kQuarterPi + poly6(t, th);
  return poly6(t, f) * std::sin(theta) / std::sqrt(x);
}

double bessel_y1(double x) {
  if (x <= 5) {
    double s = 0, h_k = 0, k_fact = 1;
    for (int k = 0; k <= 30; ++k) {
      if (k > 0) {
        h_k += 1.0 / k;
        k_fact *= k;
      }
      const double h_next = h_k + 1.0 / (k + 1);
      const double term = power_int(x / 2, 2 * k + 1) * (h_k + h_next - 2 * kGamma) / (k_fact * k_fact * (k + 1));
      s += k % 2 == 0 ? term : -term;
      if (k >= 3 && std::fabs(term) < std::fabs(s) * 1e-12) break;
    }
    return kTwoOverPi * std::log(x / 2) * bessel_power_series(x, 1, -1) - 2 / (kPi * x) - kOneOverPi * s;
  }
  const double t = 3 / x;
  static constexpr double f[7] = {0.7978845608028654, 0.00000156, 0.01659667, 0.00017105, -0.00249511, 0.00113653,
                                  -0.00020033};
  static constexpr double th[7] = {0, 0.12499612, 0.0000565, -0.00637879, 0.00074348, 0.00079824, -0.00029166};
  const double theta = x - kThreeQuarterPi + poly6(t, th);
  return poly6(t, f) * std::sin(theta) / std::sqrt(x);
}

enum class Kind { I, J, K, Y };

CellValue bessel(Args args, Kind kind, std::string_view name) {
  auto x = engineering_number_arg(args, 0);
  if (!x) return x.error();
  auto n = engineering_number_arg(args, 1);
  if (!n) return n.error();
  if ((kind == Kind::K || kind == Kind::Y) && *x <= 0)
    return fail(CellErrorKind::Num, "{}: x must be positive, got {}", name, plain_number_text(*x));
  const double k = std::trunc(*n);
  if (!(k >= 0 && k <= 200 && std::fabs(*n - k) <= 1e-10))
    return fail(CellErrorKind::Num, "{}: order must be a non-negative integer <= 200, got {}", name,
                plain_number_text(*n));
  const int order = static_cast<int>(k);
  switch (kind) {
    case Kind::I: return number_result(bessel_power_series(*x, order, 1));
    case Kind::J: return number_result(bessel_power_series(*x, order, -1));
    case Kind::K:
    case Kind::Y: {
      const bool is_k = kind == Kind::K;
      double prev = is_k ? bessel_k0(*x) : bessel_y0(*x);
      if (order == 0) return number_result(prev);
      double cur = is_k ? bessel_k1(*x) : bessel_y1(*x);
      for (int m = 1; m < order; ++m) {
        const double next = is_k ? prev + (2 * m / *x) * cur : (2 * m / *x) * cur - prev;
        prev = cur;
        cur = next;
      }
      return number_result(cur);
    }
  }
  return CellValue::error(CellErrorKind::Num);
}

}  // namespace

CellValue fn_besseli(Args args) { return bessel(args, Kind::I, "BESSELI"); }
CellValue fn_besselj(Args args) { return bessel(args, Kind::J, "BESSELJ"); }
CellValue fn_besselk(Args args) { return bessel(args, Kind::K, "BESSELK"); }
CellValue fn_bessely(Args args) { return bessel(args, Kind::Y, "BESSELY"); }

}  // namespace functions::internal
