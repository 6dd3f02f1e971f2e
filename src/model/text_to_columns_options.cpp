#include "model/text_to_columns_options.h"

#include "json/spec.h"
#include "json/value.h"

namespace model {

using json::field;

const json::EnumSpec<SplitType>& json_spec(json::Tag<SplitType>) {
  static const json::EnumSpec<SplitType> spec("SplitType", {"delimited", "fixedWidth"});
  return spec;
}

const json::EnumSpec<TextQualifier>& json_spec(json::Tag<TextQualifier>) {
  static const json::EnumSpec<TextQualifier> spec("TextQualifier", {"doubleQuote", "singleQuote", "none"});
  return spec;
}

const json::RecordSpec<Delimiters>& json_spec(json::Tag<Delimiters>) {
  static const json::RecordSpec<Delimiters> spec("Delimiters", {
      field("tab", &Delimiters::tab),
      field("semicolon", &Delimiters::semicolon),
      field("comma", &Delimiters::comma),
      field("space", &Delimiters::space),
      field("other", &Delimiters::other),
  });
  return spec;
}

const json::RecordSpec<TextToColumnsOptions>& json_spec(json::Tag<TextToColumnsOptions>) {
  static const json::RecordSpec<TextToColumnsOptions> spec("TextToColumnsOptions", {
      field("splitType", &TextToColumnsOptions::split_type),
      field("delimiters", &TextToColumnsOptions::delimiters),
      field("treatConsecutiveAsOne", &TextToColumnsOptions::treat_consecutive_as_one),
      field("textQualifier", &TextToColumnsOptions::text_qualifier),
      field("fixedWidthBreaks", &TextToColumnsOptions::fixed_width_breaks),
  });
  return spec;
}

namespace {

// A member of the wrong kind counts as absent.
const json::Value* member(const json::Value* object, std::string_view key, json::Value::Type type) {
  if (!object || !object->is_object()) return nullptr;
  const json::Value* v = object->find(key);
  return v && v->type() == type ? v : nullptr;
}

bool flag(const json::Value* object, std::string_view key, bool absent) {
  const json::Value* v = member(object, key, json::Value::Type::Bool);
  return v ? v->as_bool() : absent;
}

}  // namespace

TextToColumnsOptions read_text_to_columns_options(const json::Value& options) {
  using Type = json::Value::Type;
  TextToColumnsOptions out;
  if (const json::Value* v = member(&options, "splitType", Type::String))
    out.split_type = v->as_string() == "fixedWidth" || v->as_string() == "FixedWidth" ? SplitType::FixedWidth
                                                                                     : SplitType::Delimited;
  const json::Value* delimiters = member(&options, "delimiters", Type::Object);
  out.delimiters.tab = flag(delimiters, "tab", false);
  out.delimiters.semicolon = flag(delimiters, "semicolon", false);
  out.delimiters.comma = flag(delimiters, "comma", true);
  out.delimiters.space = flag(delimiters, "space", false);
  if (const json::Value* v = member(delimiters, "other", Type::String)) out.delimiters.other = std::string(v->as_string());
  out.treat_consecutive_as_one = flag(&options, "treatConsecutiveAsOne", false);
  if (const json::Value* v = member(&options, "textQualifier", Type::String)) {
    const std::string_view q = v->as_string();
    if (q == "'" || q == "singleQuote" || q == "SingleQuote") out.text_qualifier = TextQualifier::SingleQuote;
    else if (q == "none" || q == "None") out.text_qualifier = TextQualifier::None;
  }
  // Unsigned integers only: fractions, exponents and negatives are skipped
  // (-0 reads as 0, a break the split skips anyway).
  if (const json::Value* v = member(&options, "fixedWidthBreaks", Type::Array))
    for (const json::Value& item : v->items())
      if (item.type() == Type::UInt) out.fixed_width_breaks.push_back(item.as_uint());
  return out;
}

}  // namespace model

ZUV_JSON_CODEC(model::TextToColumnsOptions);
