// The options of text to columns: how each text of a source column is cut
// into pieces. The preview reads them strictly from its argument (every key
// required, names exact); the writing methods read any JSON value leniently,
// a missing or ill-typed member taking its default.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"

namespace json {
class Value;
}

namespace model {

enum class SplitType : std::uint8_t { Delimited, FixedWidth };
enum class TextQualifier : std::uint8_t { DoubleQuote, SingleQuote, None };

struct Delimiters {
  bool tab = false;
  bool semicolon = false;
  bool comma = true;
  bool space = false;
  std::optional<std::string> other;
};

struct TextToColumnsOptions {
  SplitType split_type = SplitType::Delimited;
  Delimiters delimiters;
  bool treat_consecutive_as_one = false;
  TextQualifier text_qualifier = TextQualifier::DoubleQuote;
  // Byte positions in the text's UTF-8 form, in the order given.
  std::vector<std::uint64_t> fixed_width_breaks;
};

// The lenient reading: never fails; anything that is not an object (null
// included) gives delimited, comma only, double quote, no breaks.
TextToColumnsOptions read_text_to_columns_options(const json::Value& options);

const json::EnumSpec<SplitType>& json_spec(json::Tag<SplitType>);
const json::EnumSpec<TextQualifier>& json_spec(json::Tag<TextQualifier>);
const json::RecordSpec<Delimiters>& json_spec(json::Tag<Delimiters>);
const json::RecordSpec<TextToColumnsOptions>& json_spec(json::Tag<TextToColumnsOptions>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::TextToColumnsOptions);
