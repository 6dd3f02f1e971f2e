// Cutting texts into pieces for text to columns: delimiters, consecutive
// delimiters, qualifiers, fixed widths; and the lenient options reading of
// the writing methods. Expected pieces are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.h"
#include "model/text_to_columns_options.h"
#include "storage/text_to_columns.h"

namespace {

using model::TextQualifier;
using model::TextToColumnsOptions;
using Pieces = std::vector<std::string>;

TextToColumnsOptions delimited(bool comma, bool semicolon = false, std::optional<std::string> other = std::nullopt,
                               bool merge = false, TextQualifier q = TextQualifier::DoubleQuote) {
  TextToColumnsOptions o;
  o.delimiters.comma = comma;
  o.delimiters.semicolon = semicolon;
  o.delimiters.other = std::move(other);
  o.treat_consecutive_as_one = merge;
  o.text_qualifier = q;
  return o;
}

TextToColumnsOptions fixed(std::vector<std::uint64_t> breaks) {
  TextToColumnsOptions o;
  o.split_type = model::SplitType::FixedWidth;
  o.fixed_width_breaks = std::move(breaks);
  return o;
}

Pieces split_one(const std::string& text, const TextToColumnsOptions& o) {
  const std::vector<std::string> texts{text};
  return storage::split_texts_to_columns(texts, o).at(0);
}

struct Case {
  const char* name;
  TextToColumnsOptions options;
  std::string text;
  Pieces pieces;
};

TEST(SplitTextsToColumns, CasesByRule) {
  const auto none = TextQualifier::None;
  const auto single = TextQualifier::SingleQuote;
  const std::vector<Case> cases = {
      {"commas", delimited(true), "a,b,c", {"a", "b", "c"}},
      {"two commas give an empty piece", delimited(true), "a,,b", {"a", "", "b"}},
      {"merged commas", delimited(true, false, {}, true), "a,,b", {"a", "b"}},
      {"leading and trailing delimiters", delimited(true), ",a,", {"", "a", ""}},
      {"a semicolon then a comma merge", delimited(true, true, {}, true), "a;,b", {"a", "b"}},
      {"other letters each delimit", delimited(false, false, "xy"), "1x2y3xy4", {"1", "2", "3", "", "4"}},
      {"other is literal", delimited(false, false, "."), "a.b,c", {"a", "b,c"}},
      {"a regex character is literal", delimited(false, false, "|"), "a|b|c", {"a", "b", "c"}},
      {"no delimiter means comma", delimited(false), "a,b c", {"a", "b c"}},
      {"an empty other means comma", delimited(false, false, ""), "a,b", {"a", "b"}},
      {"pieces are not trimmed", delimited(true), " a , b ", {" a ", " b "}},
      {"quoted comma stays", delimited(true), "\"a,b\",c", {"a,b", "c"}},
      {"doubled quote inside quotes", delimited(true), "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a final quote is dropped", delimited(true), "a,b\"", {"a", "b"}},
      {"letters around quotes join", delimited(true), "x\"a,b\"y,z", {"xa,by", "z"}},
      {"an unclosed quote runs to the end", delimited(true), "a,\"b,c", {"a", "b,c"}},
      {"qualifier none keeps quotes", delimited(true, false, {}, false, none), "\"a,b\",c", {"\"a", "b\"", "c"}},
      {"the qualifier never delimits", delimited(true, false, "\""), "\"a,b\",c", {"a,b", "c"}},
      {"single quotes qualify", delimited(true, false, {}, false, single), "'a,b',\"c,d\"", {"a,b", "\"c", "d\""}},
      {"multi-byte delimiter", delimited(false, false, "é"), "aébéc", {"a", "b", "c"}},
      {"empty text, delimited", delimited(true), "", {""}},
      {"breaks sorted, repeats skipped, trimmed", fixed({5, 3, 3}), "abc  def", {"abc", "", "def"}},
      {"no breaks keep the text whole", fixed({}), "  ab  ", {"  ab  "}},
      {"a break past the end trims the whole", fixed({40}), "  ab  ", {"ab"}},
      {"a break at the end adds nothing", fixed({2, 4}), "abcd", {"ab", "cd"}},
      {"a break at 0 is skipped", fixed({0, 2}), "abcd", {"ab", "cd"}},
      {"a break inside a character moves on", fixed({2}), "aéb", {"aé", "b"}},
      {"empty text, fixed", fixed({1}), "", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_one(c.text, c.options), c.pieces) << c.name;
  EXPECT_TRUE(storage::split_texts_to_columns({}, delimited(true)).empty());
}

TEST(SplitTextsToColumns, SimpleFormNamesOneDelimiterByExactWord) {
  auto o = storage::simple_text_to_columns_options("semicolon", "x", true, "'");
  EXPECT_TRUE(o.delimiters.semicolon && !o.delimiters.comma && !o.delimiters.other);
  EXPECT_TRUE(o.treat_consecutive_as_one);
  EXPECT_EQ(o.text_qualifier, TextQualifier::SingleQuote);
  o = storage::simple_text_to_columns_options("Tab", std::nullopt, false, "None");
  EXPECT_FALSE(o.delimiters.tab || o.delimiters.comma || o.delimiters.semicolon || o.delimiters.space);
  EXPECT_EQ(o.text_qualifier, TextQualifier::DoubleQuote);
  o = storage::simple_text_to_columns_options("custom", "ab", false, "none");
  EXPECT_EQ(o.delimiters.other, "ab");
  EXPECT_EQ(o.text_qualifier, TextQualifier::None);
  EXPECT_EQ(split_one("1a2b3", o), (Pieces{"1", "2", "3"}));
}

TEST(TextToColumnsOptions, LenientReadingTakesDefaultsForWhatDoesNotFit) {
  for (const char* text : {"null", "[1]", "{}", R"({"splitType":5,"delimiters":[],"textQualifier":null})"}) {
    auto o = model::read_text_to_columns_options(*json::parse_value(text));
    EXPECT_EQ(o.split_type, model::SplitType::Delimited) << text;
    EXPECT_TRUE(o.delimiters.comma && !o.delimiters.tab && !o.delimiters.other) << text;
    EXPECT_EQ(o.text_qualifier, TextQualifier::DoubleQuote) << text;
  }
  auto o = model::read_text_to_columns_options(*json::parse_value(
      R"({"splitType":"FixedWidth","fixedWidthBreaks":[3,-1,5.0,1e1,"4",7],"textQualifier":"None",)"
      R"("delimiters":{"comma":false,"tab":1,"other":"|"},"treatConsecutiveAsOne":true})"));
  EXPECT_EQ(o.split_type, model::SplitType::FixedWidth);
  EXPECT_EQ(o.fixed_width_breaks, (std::vector<std::uint64_t>{3, 7}));
  EXPECT_EQ(o.text_qualifier, TextQualifier::None);
  EXPECT_TRUE(!o.delimiters.comma && !o.delimiters.tab && o.delimiters.other == "|");
  EXPECT_TRUE(o.treat_consecutive_as_one);
  EXPECT_EQ(model::read_text_to_columns_options(*json::parse_value(R"({"textQualifier":"'"})")).text_qualifier,
            TextQualifier::SingleQuote);
}

}  // namespace
