// Compensated (Kahan) summation: one loop for every compensated sum, so a
// fast path that adds the same numbers in the same order gets the same bits.
#pragma once

namespace values {

// One compensated step on a sum and its compensation; hot loops keep the
// two in local variables (registers) and call this.
inline void kahan_add(double& s, double& c, double x) {
  const double y = x - c;
  const double t = s + y;
  c = (t - s) - y;
  s = t;
}

struct KahanSum {
  double s = 0, c = 0;
  void add(double x) { kahan_add(s, c, x); }
};

}  // namespace values
