// Random and awkward texts through every reader of outside text: no crash, no
// undefined behaviour (run under the sanitizers), and results that hold their
// invariants.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "values/coerce.h"
#include "values/colors.h"
#include "values/compare.h"
#include "values/dates.h"
#include "values/number_display.h"
#include "values/validation.h"

using namespace values;

namespace {

std::string random_text(std::mt19937& rng) {
  static constexpr std::string_view kAlphabet = "0123456789/-:, .+eEaApPmMjJnN$#~*?\xc3\xa4\xff\xe2\x80";
  std::uniform_int_distribution<std::size_t> len(0, 24), pick(0, kAlphabet.size() - 1);
  std::string s;
  for (std::size_t n = len(rng); n > 0; --n) s.push_back(kAlphabet[pick(rng)]);
  return s;
}

}  // namespace

TEST(HostileInput, ReadersNeverCrash) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 20000; ++i) {
    std::string s = random_text(rng);
    SCOPED_TRACE(s);
    (void)parse_number_text(s);
    if (auto t = parse_time_text(s)) {
      EXPECT_GE(*t, 0);
      EXPECT_LT(*t, 1);
    }
    if (auto d = parse_date_text(s)) {
      EXPECT_GE(*d, 1);
      EXPECT_LE(*d, ymd_to_serial(9999, 12, 31));
    }
    (void)parse_date_or_time_text(s);
    (void)parse_hex_color(s);
    EXPECT_FALSE(apply_theme_tint(s, 0.3).empty() && !s.empty());
    (void)parse_validation_cell(s);
    CellValue v = CellValue::text(s);
    (void)coerce_to_number(v);
    (void)coerce_to_bool(v);
    (void)has_unescaped_wildcards(v);
    CellValue w = CellValue::text(random_text(rng));
    EXPECT_EQ(lookup_order_compare(v, w), 0 <=> (lookup_order_compare(w, v) <=> 0));
    EXPECT_EQ(compare_for_equality(v, w) == 0, compare_for_equality(w, v) == 0);
    EXPECT_EQ(values_equal(v, w), values_equal(w, v));
  }
}

TEST(HostileInput, ExtremeNumbers) {
  const double xs[] = {0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                       -1.7976931348623157e308, 9.999999999999999e-5, 9.2233720368547758e18, 1e22, 0.1};
  for (double x : xs) {
    std::string s = format_number_display(x);
    ASSERT_TRUE(parse_number_text(s) || s.find('E') != std::string::npos) << s;
    (void)serial_to_ymd(x);
    (void)serial_to_naive_date(x);
    (void)days360(0, x, -x);
    (void)year_fraction(1, x, -x);
    (void)apply_theme_tint("#4472C4", x);
  }
  EXPECT_EQ(format_number_display(1.7976931348623157e308).size(), 309u);
  EXPECT_EQ(format_number_display(5e-324), "4.94065645841247E-324");
}
