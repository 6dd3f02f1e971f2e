// Random numbers: RAND, RANDBETWEEN and RANDARRAY. Each thread draws from its
// own generator, seeded from the operating system on first use.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>  // base/saturating_cast.h needs std::cmp_less
#include <vector>

#include "base/saturating_cast.h"
#include "functions/internal/common.h"
#include "functions/registry.h"

namespace functions::internal {
namespace {

std::mt19937_64& generator() {
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

// 52 random bits as the fraction of a number in [1, 2), minus 1.
double uniform_unit() {
  const std::uint64_t bits = (generator()() >> 12) | 0x3FF0000000000000ULL;
  return std::bit_cast<double>(bits) - 1.0;
}

double uniform_integer(std::int64_t lo, std::int64_t hi) {
  return static_cast<double>(std::uniform_int_distribution<std::int64_t>(lo, hi)(generator()));
}

}  // namespace

CellValue fn_rand(Args) { return CellValue::number(uniform_unit()); }

CellValue fn_randbetween(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const std::int64_t lo = base::saturating_cast<std::int64_t>(std::ceil(p->a));
  const std::int64_t hi = base::saturating_cast<std::int64_t>(std::floor(p->b));
  if (lo > hi) return fail(CellErrorKind::Num, "RANDBETWEEN: bottom ({}) must be <= top ({})", lo, hi);
  return CellValue::number(uniform_integer(lo, hi));
}

CellValue fn_randarray(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  double given[5] = {1, 1, 0, 1, 0};
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto x = to_number(args[i]);
    if (!x) return x.error();
    given[i] = *x;
  }
  const std::int64_t rows = base::saturating_cast<std::int64_t>(given[0]);
  const std::int64_t cols = base::saturating_cast<std::int64_t>(given[1]);
  const double min = given[2], max = given[3];
  const bool whole = args.size() > 4 && given[4] != 0;
  if (rows < 1 || cols < 1)
    return fail(CellErrorKind::Value, "RANDARRAY: rows ({}) and cols ({}) must be >= 1", rows, cols);
  if (min > max)
    return fail(CellErrorKind::Value, "RANDARRAY: min ({}) must be <= max ({})", plain_number_text(min),
                plain_number_text(max));
  if (rows > 1048576 || cols > 16384 || static_cast<std::uint64_t>(rows * cols) > kMaxArrayCells)
    return fail(CellErrorKind::Calc, "RANDARRAY: dimensions {}x{} too large", rows, cols);
  const auto count = static_cast<std::size_t>(rows * cols);
  std::vector<CellValue> out;
  out.reserve(count);
  if (whole) {
    const std::int64_t lo = base::saturating_cast<std::int64_t>(std::ceil(min));
    const std::int64_t hi = base::saturating_cast<std::int64_t>(std::floor(max));
    if (hi < lo) {
      const CellValue none = fail(CellErrorKind::Value, "RANDARRAY: no integers between {} and {}",
                                  plain_number_text(min), plain_number_text(max));
      out.assign(count, none);
    } else {
      for (std::size_t i = 0; i < count; ++i) out.push_back(CellValue::number(uniform_integer(lo, hi)));
    }
  } else {
    const double span = max - min;
    // Equal bounds have one possible value; an unbounded span has none.
    if (!std::isfinite(span))
      return fail(CellErrorKind::Num, "RANDARRAY: span between min ({}) and max ({}) is not finite",
                  plain_number_text(min), plain_number_text(max));
    for (std::size_t i = 0; i < count; ++i) {
      double v = min;
      if (span > 0) {
        do v = min + span * uniform_unit();
        while (!(v < max));
      }
      out.push_back(number_result(v));
    }
  }
  if (count == 1) return std::move(out[0]);
  return CellValue::array(std::move(out), static_cast<std::uint32_t>(cols));
}

}  // namespace functions::internal
