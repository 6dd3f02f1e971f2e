// Case, cleaning, joining and character codes through the registry. Expected
// values are the published edge cases; the Mac OS Roman codes were checked
// against an independent codec table.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(TextCase, CaseMappings) {
  run_cases({
      {"UPPER", {txt("stra\xC3\x9F" "e")}, txt("STRASSE")},
      {"LOWER", {txt("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3")}, txt("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82")},
      {"UPPER", {boolean(true)}, txt("TRUE")},
      {"UPPER", {null()}, txt("")},
      {"UPPER", {arr({{txt("a"), err(K::Na, "m")}, {num(1), null()}})},
       arr({{txt("A"), err(K::Na, "m")}, {txt("1"), txt("")}})},
      {"LOWER", {arr({{arr({{num(1)}})}})}, arr({{err(K::Value)}})},
      {"PROPER", {txt("hello WORLD")}, txt("Hello World")},
      {"PROPER", {txt("2nd place")}, txt("2Nd Place")},
      {"PROPER", {txt("o'neil")}, txt("O'Neil")},
      {"PROPER", {txt("\xC3\x9F" "a")}, txt("SSa")},
      // No final-sigma form inside PROPER: letters are lowered one by one.
      {"PROPER", {txt("\xCE\xBF\xCE\xA3")}, txt("\xCE\x9F\xCF\x83")},
      {"UPPER", {err(K::Div0, "kept")}, err(K::Div0, "kept")},
  });
}

TEST(TextCase, TrimCleanT) {
  run_cases({
      {"TRIM", {txt("  a   b  ")}, txt("a b")},
      {"TRIM", {txt("a\tb")}, txt("a\tb")},
      {"TRIM", {txt("    ")}, txt("")},
      {"TRIM", {txt("\xC2\xA0x ")}, txt("\xC2\xA0x")},
      {"CLEAN", {txt("a\tb\nc\x7F")}, txt("abc\x7F")},
      {"T", {num(5)}, txt("")},
      {"T", {txt("x")}, txt("x")},
      {"T", {err(K::Na, "m")}, err(K::Na, "m")},
  });
}

TEST(TextCase, Joining) {
  CellValue abc = arr({{txt("a"), null(), txt("c")}});
  run_cases({
      {"CONCATENATE", {txt("a"), null(), num(1)}, txt("a1")},
      {"CONCATENATE", {txt("a"), err(K::Ref, "m")}, err(K::Ref, "m")},
      {"CONCATENATE", {arr({{txt("x"), txt("y")}}), txt("!")}, arr({{txt("x!"), txt("y!")}})},
      {"CONCAT", {arr({{txt("a"), txt("b")}, {txt("c"), num(1)}})}, txt("abc1")},
      {"CONCAT", {txt("a"), arr({{err(K::Na, "m")}})}, err(K::Na)},
      {"TEXTJOIN", {txt(","), boolean(true), abc}, txt("a,c")},
      {"TEXTJOIN", {txt(","), boolean(false), abc}, txt("a,,c")},
      {"TEXTJOIN", {txt(","), boolean(true), txt("a"), txt(""), txt("b")}, txt("a,b")},
      {"TEXTJOIN", {txt(","), boolean(false), txt("a"), txt(""), txt("b")}, txt("a,,b")},
      {"TEXTJOIN", {txt(","), txt("yes"), txt("a")}, err(K::Value)},
      {"TEXTJOIN", {arr({{txt(","), txt(";")}}), boolean(true), txt("a")}, err(K::Value)},
      {"TEXTJOIN", {txt(","), boolean(true), null(), txt("")}, txt("")},
      {"TEXTJOIN", {txt(","), boolean(true), txt("a"), err(K::Div0, "m")}, err(K::Div0)},
      {"TEXTJOIN", {err(K::Name, "d"), boolean(true), txt("a")}, err(K::Name, "d")},
  });
}

TEST(TextCase, LengthLimits) {
  const std::string max(32767, 'x');
  EXPECT_TRUE(call("CONCAT", {txt(max.c_str())}).is_text());
  EXPECT_TRUE(is_error(call("CONCAT", {txt(max.c_str()), txt("y"), err(K::Na)}), K::Value,
                       "CONCAT: result exceeds 32767 character limit"));
  EXPECT_TRUE(call("TEXTJOIN", {txt(","), boolean(true), txt(max.c_str()), txt("")}).is_text());
  EXPECT_TRUE(is_error(call("TEXTJOIN", {txt(","), boolean(true), txt(max.c_str()), txt("a")}), K::Value,
                       "TEXTJOIN: result exceeds 32767 character limit"));
  run_cases({
      {"REPT", {txt("ab"), num(3.9)}, txt("ababab")},
      {"REPT", {txt("ab"), num(-1)}, err(K::Value, "REPT: number_times must be >= 0, got -1")},
      {"REPT", {txt("ab"), num(16384)}, err(K::Value, "REPT: result would exceed 32767 character limit (2 x 16384)")},
      {"REPT", {txt(""), num(1e300)}, txt("")},
      {"REPT", {txt("ab"), num(1e19)},
       err(K::Value, "REPT: result would exceed 32767 character limit (2 x 10000000000000000000)")},
  });
  EXPECT_EQ(call("REPT", {txt("ab"), num(16383)}).text_view().size(), 32766u);
}

TEST(TextCase, CharacterCodes) {
  run_cases({
      {"CHAR", {num(65)}, txt("A")},
      {"CHAR", {num(65.9)}, txt("A")},
      {"CHAR", {num(0)}, err(K::Value, "CHAR: code 0 out of range, must be 1-255")},
      {"CHAR", {num(-3)}, err(K::Value, "CHAR: code 0 out of range, must be 1-255")},
      {"CHAR", {num(256)}, err(K::Value, "CHAR: code 256 out of range, must be 1-255")},
      {"CHAR", {num(1e10)}, err(K::Value, "CHAR: code 4294967295 out of range, must be 1-255")},
      {"CHAR", {num(128)}, txt("\xC3\x84")},
      {"CHAR", {num(202)}, txt("\xC2\xA0")},
      {"CHAR", {num(219)}, txt("\xE2\x82\xAC")},
      {"CHAR", {num(240)}, txt("\xEF\xA3\xBF")},
      {"CHAR", {num(255)}, txt("\xCB\x87")},
      {"CHAR", {txt("x")}, err(K::Value)},
      {"CODE", {txt("A")}, num(65)},
      {"CODE", {txt("\xC3\xA9")}, num(233)},
      {"CODE", {null()}, err(K::Value, "CODE: text must not be empty")},
      {"CODE", {num(12)}, num(49)},
      {"CODE", {boolean(true)}, num(84)},
      {"CODE", {txt("\xC3\x84")}, num(196)},
      {"UNICODE", {txt("")}, err(K::Value, "UNICODE: text must not be empty")},
      {"UNICODE", {txt("\xF0\x9F\x98\x80")}, num(0x1F600)},
      {"UNICHAR", {num(1114111)}, txt("\xF4\x8F\xBF\xBF")},
      {"UNICHAR", {num(1114112)}, err(K::Value, "UNICHAR: code 1114112 out of range, must be 1-1114111")},
      {"UNICHAR", {num(0)}, err(K::Value, "UNICHAR: code 0 out of range, must be 1-1114111")},
      {"UNICHAR", {num(0.5)}, err(K::Value, "UNICHAR: code 0 out of range, must be 1-1114111")},
      {"UNICHAR", {num(55296)},
       err(K::Value, "UNICHAR: code 55296 is in surrogate pair range (U+D800-U+DFFF)")},
      {"DBCS", {txt("A 1")}, txt("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBC\x91")},
      {"JIS", {txt("A 1")}, txt("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBC\x91")},
      {"ASC", {txt("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBC\x91")}, txt("A 1")},
      {"DBCS", {txt("\x7F\xC3\xA9")}, txt("\x7F\xC3\xA9")},
      {"PHONETIC", {num(1.5)}, txt("1.5")},
  });
}

}  // namespace
