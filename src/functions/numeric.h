// Numeric kernels shared by the math and statistical functions.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace functions {

// Natural log of the gamma function: 0 for x <= 0, the reflection formula
// below 0.5, the Lanczos approximation (g = 7, nine terms) otherwise.
double ln_gamma(double x);

// C(n, k) as a double rounded to an integer: exact products up to n = 20,
// through ln_gamma above; 0 when k > n.
double binomial_coefficient(std::int64_t n, std::int64_t k);

// The whole text as an optional sign and at least one digit of the radix
// (letters in either case); nothing else, and the value must fit 64 bits.
// The radix must be 2..36 (checked by the caller).
std::optional<std::int64_t> parse_int_radix(std::string_view text, std::uint32_t radix);

// Nearest integer, halves away from zero.
inline double round_half_away(double x) { return std::round(x); }

}  // namespace functions
