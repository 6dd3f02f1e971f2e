#include <gtest/gtest.h>

#include "formats/number_format.h"
#include "formats/render_cases.h"

using namespace formats;

namespace {

using Case = formats::testing::RenderCase;

void check(const std::vector<Case>& cases, const LocaleInfo& loc) { formats::testing::check_renderings(cases, loc); }

}  // namespace

// Expected texts are the documented renderings; the calendar facts (weekdays of
// 1900 and 2023) are checked against a printed calendar.
TEST(DateTimeFormat, DocumentedRenderings) {
  check({
            {45000, "yyyy-mm-dd", "2023-03-15"},
            {45000, "dddd, mmmm d, yyyy", "Wednesday, March 15, 2023"},
            {45000, "ddd mmm yy", "Wed Mar 23"},
            {45000, "mmmmm", "M"},
            {0, "yyyy-mm-dd dddd", "1900-01-00 Saturday"},
            {1, "d mmm yyyy dddd", "1 Jan 1900 Monday"},
            {59, "yyyy-mm-dd", "1900-02-28"},
            {60, "yyyy-mm-dd dddd", "1900-02-29 Thursday"},
            {61, "yyyy-mm-dd dddd", "1900-03-01 Thursday"},
            {0.75, "h:mm AM/PM", "6:00 PM"},
            {0.75, "hh:mm a/p", "06:00 P"},
            {0, "h AM/PM", "12 AM"},
            {0.5, "h AM/PM", "12 PM"},
            {0.5, "h:mm:ss", "12:00:00"},
            {45000.5, "m/d/yyyy h:mm", "3/15/2023 12:00"},
            {1.5, "[h]:mm:ss", "36:00:00"},
            {1.5, "[mm]:ss", "2160:00"},
            {0.01, "[ss]", "864"},
            {0.000011574, "ss", "01"},
            {0.5, "hh:mm:ss.000", "12:00:00."},
            {-1, "yyyy-mm-dd", "9999-12-31"},
            {-1.25, "yyyy-mm-dd hh:mm dddd", "9999-12-31 06:00 Monday"},
            {45000.25, "yyyy mm hh mm", "2023 03 06 00"},
            {2958465, "yyyy-mm-dd dddd", "9999-12-31 Friday"},
            {2958466, "yyyy-mm-dd", "10000-01-01"},
            {3000001, "yyyy-mm-dd", "9999-12-31"},
            {45000, "[Red]yyyy", "2023", FormatColor{FormatColor::Kind::Red, 0}},
            {45000, "d-mmm-yy;@", "15-Mar-23"},
        },
        en_us_locale());
}

TEST(DateTimeFormat, TimeRoundingToMidnightAdvancesTheDate) {
  // Chosen behaviour: half a second before midnight shows the next midnight,
  // and the date moves with it.
  check({
            {45000.9999999, "yyyy-mm-dd hh:mm:ss", "2023-03-16 00:00:00"},
            {0.9999999, "yyyy-mm-dd hh:mm:ss", "1900-01-01 00:00:00"},
            {45000.9999999, "[h]:mm", "1080024:00"},
        },
        en_us_locale());
}

TEST(DateTimeFormat, LocaleNamesAndDesignators) {
  auto de = locale_for_culture("de-DE");
  check({{45000, "dddd, d. mmmm yyyy", "Mittwoch, 15. M\u00e4rz 2023"}, {0.75, "h:mm AM/PM", "6:00 "}}, de);
  auto ja = locale_for_culture("ja-JP");
  check({{0.75, "h:mm AM/PM", "6:00 午後"}, {0.75, "h:mm A/P", "6:00 午"}, {45000, "mmm ddd", "3月 水"}}, ja);
  check({{45000, "mmmmm", "三"}}, locale_for_culture("zh-CN"));
}

TEST(FractionFormat, DocumentedRenderings) {
  // "??" "/??" is split so the compiler never sees a trigraph.
  check({
            {1.25, "# ?/?", "1 1/4"},
            {3.14159, "# ?/?", "3 1/7"},
            {3.14159, "# ??" "/??", "3 14/99"},
            {3.14159, "# ???" "/???", "3  16/113"},
            {0.5, "# ?/?", "  1/2"},
            {0.5, "# ??" "/??", "   1/2 "},
            {-1.25, "# ?/?", "-1 1/4"},
            {-1.25, "# ?/?;(# ?/?)", "(1 1/4)"},
            {2.71828, "0 ???" "/???", "2 334/465"},
            {0.1, "0 ?/?", "0 1/9"},
            {0.5, "# ?/? %", "  1/2 %"},
            {0.75, "0 ?/4", "01 /4"},  // the slash before 4 is a literal: fixed-point form
            {1e20, "# ?/?", "1E20"},
        },
        en_us_locale());
}

TEST(FractionFormat, ZeroFractionIsBlankedWithItsBar) {
  // Chosen behaviour: a zero fraction beside a whole part shows spaces only.
  check({
            {0.97, "# ?/?", "1    "},
            {5.01, "# ?/?", "5    "},
            {0.05, "0 ?/?", "0    "},
            {0, "# ?/?", "     "},
            {-0.001, "# ?/?", "     "},
        },
        en_us_locale());
}

TEST(FractionFormat, WithoutWholePlaceholdersTheWholePartJoinsTheNumerator) {
  // Chosen behaviour: ?/? keeps the whole part (1.5 is 3/2, not 1/2).
  check({
            {1.5, "?/?", "3/2"},
            {2, "?/?", "2/1"},
            {-2.25, "?/?", "-9/4"},
            {0.5, "?/?", "1/2"},
            {0, "?/?", "0/ "},
            {1e20, "?/?", "1E20"},
        },
        en_us_locale());
}
