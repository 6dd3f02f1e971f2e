// Text measurement, extraction and search through the registry. Expected
// values are the published edge cases; the rest are counted by hand.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "functions/internal/text_common.h"
#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(TextExtract, LenLeftRightMid) {
  run_cases({
      {"LEN", {null()}, num(0)},
      {"LEN", {boolean(true)}, num(4)},
      {"LEN", {num(12.5)}, num(4)},
      {"LEN", {txt("\xC3\xA9")}, num(1)},
      {"LENB", {txt("\xC3\xA9")}, num(1)},
      {"LEN", {err(K::Ref, "kept")}, err(K::Ref, "kept")},
      {"LEFT", {txt("abc")}, txt("a")},
      {"LEFT", {txt("abc"), num(0)}, txt("")},
      {"LEFT", {txt("abc"), num(2.9)}, txt("ab")},
      {"LEFT", {txt("abc"), num(-0.5)}, err(K::Value, "LEFT: num_chars must be >= 0, got -0.5")},
      {"LEFT", {txt("abc"), boolean(true)}, txt("a")},
      {"LEFT", {txt("abcd"), txt(" 3 ")}, txt("abc")},
      {"LEFT", {txt("abc"), txt("abc")}, err(K::Value)},
      {"LEFT", {err(K::Na, "first"), err(K::Div0)}, err(K::Na, "first")},
      {"LEFT", {txt("\xC3\xA9z"), num(1)}, txt("\xC3\xA9")},
      {"LEFTB", {txt("abc")}, txt("a")},
      {"RIGHT", {txt("abc"), num(10)}, txt("abc")},
      {"RIGHT", {txt("abc")}, txt("c")},
      {"RIGHT", {txt("abc"), num(-1)}, err(K::Value, "RIGHT: num_chars must be >= 0, got -1")},
      {"RIGHTB", {txt("x\xC3\xA9"), num(1)}, txt("\xC3\xA9")},
      {"MID", {txt("abcdef"), num(2), num(3)}, txt("bcd")},
      {"MID", {txt("abc"), num(0), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), boolean(false), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), null(), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), num(0), num(-1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), num(2), num(-1)}, err(K::Value, "MID: num_chars must be >= 0, got -1")},
      {"MID", {txt("abc"), num(5), num(1)}, txt("")},
      {"MID", {txt("abcdef"), num(3), num(1e300)}, txt("cdef")},
      {"MIDB", {txt("abc"), num(0), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
  });
}

TEST(TextExtract, FindAndSearch) {
  run_cases({
      {"FIND", {txt(""), txt("abc")}, num(1)},
      {"FIND", {txt(""), txt("abc"), num(10)}, num(10)},
      {"FIND", {txt("b"), txt("abc"), num(10)}, err(K::Value, "FIND: 'b' not found in 'abc'")},
      {"FIND", {txt("B"), txt("abc")}, err(K::Value, "FIND: 'B' not found in 'abc'")},
      {"FIND", {txt("c"), txt("\xC3\xA9" "c")}, num(2)},
      {"FIND", {txt("a"), txt("banana"), num(3)}, num(4)},
      {"FIND", {txt("ana"), txt("bananas"), num(3)}, num(4)},
      {"FIND", {txt("a"), txt("abc"), num(0)}, err(K::Value, "FIND: start_num must be >= 1, got 0")},
      {"FINDB", {txt("c"), txt("abc")}, num(3)},
      {"FIND", {txt("a"), txt("abc"), err(K::Num, "s")}, err(K::Num, "s")},
      {"SEARCH", {txt("B"), txt("abc")}, num(2)},
      {"SEARCH", {txt("ABC"), txt("xyz")}, err(K::Value, "SEARCH: 'abc' not found in 'xyz'")},
      {"SEARCH", {txt("b*d"), txt("abcde")}, num(2)},
      {"SEARCH", {txt("?"), txt("")}, err(K::Value, "SEARCH: '?' not found in ''")},
      {"SEARCH", {txt("*"), txt("")}, num(1)},
      {"SEARCH", {txt("*"), txt("abc"), num(7)}, num(7)},
      {"SEARCH", {txt("~*"), txt("a*b")}, num(2)},
      {"SEARCH", {txt("~"), txt("a~b")}, num(2)},
      {"SEARCH", {txt("?c"), txt("ABCABC"), num(4)}, num(5)},
      {"SEARCH", {txt("b?d"), txt("abxd")}, num(2)},
      {"SEARCH", {txt("z*"), txt("abc")}, err(K::Value, "SEARCH: 'z*' not found in 'abc'")},
      {"SEARCH", {txt("a"), txt("abc"), num(0.5)}, err(K::Value, "SEARCH: start_num must be >= 1, got 0.5")},
      // Lower-casing the Greek word gives a final sigma, so the plain sigma
      // is found only at the word's inside.
      {"SEARCH", {txt("\xCF\x83"), txt("\xCE\xA3\xCE\x91\xCE\xA3")}, num(1)},
      {"SEARCHB", {txt("C"), txt("abc")}, num(3)},
  });
}

TEST(TextExtract, LongRepetitiveNeedles) {
  // Long runs of one letter, as needle and text: found at the first place
  // they fit, or not at all when the needle is the longer.
  const std::string run(20000, 'x');
  const std::string text = "y" + run + "z";
  EXPECT_EQ(show(call("FIND", {CellValue::text(run), CellValue::text(text)})), "2");
  EXPECT_EQ(show(call("FIND", {CellValue::text(run + "z"), CellValue::text(text), num(3)})).substr(0, 7), "#VALUE!");
  EXPECT_EQ(show(call("FIND", {CellValue::text(run.substr(1) + "z"), CellValue::text(text)})), "3");
  EXPECT_EQ(show(call("SEARCH", {CellValue::text(run + "X"), CellValue::text(run)})).substr(0, 7), "#VALUE!");
  EXPECT_EQ(show(call("SUBSTITUTE", {CellValue::text(text), CellValue::text(run), txt("-")})), "\"y-z\"");
}

TEST(TextExtract, ReplaceSubstituteExact) {
  run_cases({
      {"REPLACE", {txt("abcdef"), num(3), num(2), txt("X")}, txt("abXef")},
      {"REPLACE", {txt("abc"), num(10), num(1), txt("X")}, txt("abcX")},
      {"REPLACE", {txt("abc"), num(2), num(0), txt("X")}, txt("aXbc")},
      {"REPLACE", {txt("abcdef"), num(2), num(1e300), txt("X")}, txt("aX")},
      {"REPLACE", {txt("abc"), num(0), num(1), txt("X")}, err(K::Value, "REPLACE: start_num must be >= 1, got 0")},
      {"REPLACE", {txt("abc"), num(1), num(-2), txt("X")}, err(K::Value, "REPLACE: num_chars must be >= 0, got -2")},
      {"REPLACEB", {txt("\xC3\xA9" "b"), num(1), num(1), txt("e")}, txt("eb")},
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("b")}, txt("ba")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+")}, txt("a+b+c")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), num(2)}, txt("a-b+c")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), num(5)}, txt("a-b-c")},
      {"SUBSTITUTE", {txt("abc"), txt(""), txt("x"), num(0)}, txt("abc")},
      {"SUBSTITUTE", {txt("abc"), txt(""), txt("x"), err(K::Na)}, txt("abc")},
      {"SUBSTITUTE", {txt("abc"), txt("b"), txt("x"), num(0)},
       err(K::Value, "SUBSTITUTE: instance_num must be >= 1, got 0")},
      {"SUBSTITUTE", {txt("abc"), txt("b"), txt("x"), txt("q")}, err(K::Value)},
      {"SUBSTITUTE", {txt("abab"), txt("ab"), txt("X"), num(2)}, txt("abX")},
      {"EXACT", {txt("a"), txt("A")}, boolean(false)},
      {"EXACT", {null(), txt("")}, boolean(true)},
      {"EXACT", {num(1), txt("1")}, boolean(true)},
  });
}

TEST(TextExtract, ArraysBroadcastAndArrayValues) {
  EXPECT_EQ(show(call("LEN", {arr({{txt("ab"), num(100)}, {null(), boolean(false)}})})), "{2x2:2,3,0,5}");
  EXPECT_EQ(show(call("LEFT", {txt("abc"), arr({{num(1), num(2)}})})), "{1x2:\"a\",\"ab\"}");
}

}  // namespace

namespace {

// A direct reading of the matching rule: "*" any run, "?" one character.
bool full_match(const std::u32string& pat, std::size_t i, const std::u32string& s, std::size_t j) {
  if (i == pat.size()) return j == s.size();
  if (pat[i] == U'*') {
    for (std::size_t k = j; k <= s.size(); ++k)
      if (full_match(pat, i + 1, s, k)) return true;
    return false;
  }
  return j < s.size() && (pat[i] == U'?' || pat[i] == s[j]) && full_match(pat, i + 1, s, j + 1);
}

TEST(TextExtract, WildcardSearchAgreesWithTryingEveryRun) {
  std::mt19937 rng(20261217);
  const char32_t text_alphabet[] = {U'a', U'b'};
  const char32_t pattern_alphabet[] = {U'a', U'b', U'*', U'?'};
  for (int round = 0; round < 3000; ++round) {
    std::u32string text, pat;
    for (int n = static_cast<int>(rng() % 9); n > 0; --n) text += text_alphabet[rng() % 2];
    for (int n = 1 + static_cast<int>(rng() % 5); n > 0; --n) pat += pattern_alphabet[rng() % 4];
    std::optional<std::size_t> want;
    for (std::size_t p = 0; p <= text.size() && !want; ++p)
      for (std::size_t e = p; e <= text.size() && !want; ++e)
        if (full_match(pat, 0, text.substr(p, e - p), 0)) want = p;
    std::string pat8;
    for (char32_t c : pat) pat8.push_back(static_cast<char>(c));
    auto got = functions::internal::wildcard_search(functions::internal::compile_search_pattern(pat8),
                                                    std::span<const char32_t>(text.data(), text.size()));
    ASSERT_EQ(got, want) << "pattern " << pat8 << " round " << round;
  }
}

}  // namespace
