#include <gtest/gtest.h>

#include <limits>

#include "base/col_letters.h"
#include "base/saturating_cast.h"
#include "base/shared_str.h"
#include "base/unicode.h"

using namespace base;

TEST(ColLetters, BothWays) {
  struct Case {
    std::uint32_t col;
    const char* letters;
  };
  const Case cases[] = {{0, "A"},     {25, "Z"},          {26, "AA"},        {701, "ZZ"},
                        {702, "AAA"}, {16383, "XFD"},     {16384, "XFE"},    {2147483647, "FXSHRXX"},
                        {4294967294, "MWLQKWU"}};
  for (const auto& c : cases) {
    EXPECT_EQ(col_to_letter_string(c.col), c.letters);
    EXPECT_EQ(letter_to_col(c.letters), c.col) << c.letters;
  }
  EXPECT_EQ(col_to_letter_string(4294967295u), "MWLQKWV");
  std::string s = "=";
  col_to_letter(s, 27);
  EXPECT_EQ(s, "=AB");
}

TEST(ColLetters, Rejections) {
  EXPECT_EQ(letter_to_col("xfd"), 16383u);
  for (const char* bad : {"", "A1", "$A", " A", "MWLQKWV", "AAAAAAAAA", "Ä"})
    EXPECT_EQ(letter_to_col(bad), std::nullopt) << bad;
}

TEST(SaturatingCast, ClampsAndTruncates) {
  EXPECT_EQ(saturating_cast<std::int32_t>(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturating_cast<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(saturating_cast<std::uint32_t>(std::nan("")), 0u);
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_cast<std::uint64_t>(1.8446744073709552e19), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
  EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0), 4294967295u);
}

TEST(SharedStr, SharesOnCopyAndComparesByText) {
  SharedStr a("hello");
  SharedStr b = a;
  EXPECT_TRUE(a.same_rep(b));
  EXPECT_EQ(a.use_count(), 2u);
  SharedStr c(std::string("hello"));
  EXPECT_EQ(a, c);
  EXPECT_FALSE(a.same_rep(c));
  SharedStr empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.view(), "");
  EXPECT_EQ(SharedStr(""), empty);
  b = std::move(c);
  EXPECT_EQ(a.use_count(), 1u);
  EXPECT_EQ(sizeof(SharedStr), sizeof(void*));
}

TEST(Unicode, FullCaseMappings) {
  EXPECT_EQ(to_upper("straße"), "STRASSE");
  EXPECT_EQ(to_lower("STRASSE"), "strasse");
  EXPECT_EQ(to_lower("ΟΔΟΣ ΚΑΛΟΣ"), "οδος καλος");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");
  EXPECT_TRUE(equals_ignore_case("STRASSE", "strasse"));
  EXPECT_FALSE(equals_ignore_case("STRASSE", "Straße"));
  EXPECT_TRUE(equals_ignore_case("ÄÖÜ", "äöü"));
  EXPECT_EQ(to_upper("abc"), "ABC");
}

TEST(Unicode, NfcAndWhiteSpace) {
  EXPECT_EQ(nfc("e\xCC\x81"), "\xC3\xA9");  // e + combining acute -> é
  EXPECT_EQ(nfc("plain"), "plain");
  EXPECT_EQ(trim_white_space("\xC2\xA0 a b\t\n\xE3\x80\x80"), "a b");  // NBSP and ideographic space
  EXPECT_EQ(trim_white_space("   "), "");
}

TEST(Unicode, CodePointsAndLengths) {
  const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, é, 😀
  EXPECT_EQ(count_code_points(s), 3u);
  EXPECT_EQ(utf16_length(s), 4u);
  EXPECT_EQ(code_points(s), (std::vector<char32_t>{U'a', U'é', U'😀'}));
  std::string out;
  for (char32_t cp : code_points(s)) append_utf8(out, cp);
  EXPECT_EQ(out, s);
  std::size_t pos = 0;
  EXPECT_EQ(decode_utf8("\xFF", pos), 0xFFFDu);
  EXPECT_EQ(pos, 1u);
}
