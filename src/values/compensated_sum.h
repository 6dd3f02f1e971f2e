// Compensated (Kahan) summation: one loop for every compensated sum, so a
// fast path that adds the same numbers in the same order gets the same bits.
#pragma once

namespace values {

struct KahanSum {
  double s = 0, c = 0;
  void add(double x) {
    const double y = x - c;
    const double t = s + y;
    c = (t - s) - y;
    s = t;
  }
};

}  // namespace values
