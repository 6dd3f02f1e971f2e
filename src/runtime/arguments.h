// Decoding of text arguments that carry structure: identity texts and a
// method's own JSON records. Errors are the finished value-error texts.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "json/argument.h"
#include "json/cursor.h"
#include "json/value.h"

namespace runtime {

// A JSON string holding UUID text in any of its four forms.
std::expected<base::Id128, std::string> parse_id_argument(std::string_view text);

// A record argument. Its type provides, found by argument-dependent lookup,
//   std::expected<T, json::Error> read_argument_record(std::type_identity<T>, json::Cursor&);
// An optional text given as JSON: a JSON string, or null for none.
struct OptionalTextArgument {
  std::optional<std::string> text;
};
std::expected<OptionalTextArgument, json::Error> read_argument_record(std::type_identity<OptionalTextArgument>,
                                                                      json::Cursor& c);

// An optional number given as JSON: any JSON number as a 64-bit float, or
// null for none.
struct OptionalNumberArgument {
  std::optional<double> value;
};
std::expected<OptionalNumberArgument, json::Error> read_argument_record(std::type_identity<OptionalNumberArgument>,
                                                                        json::Cursor& c);

// An optional unsigned 32-bit integer given as JSON: an integer from 0 to
// 4294967295, or null for none.
struct OptionalU32Argument {
  std::optional<std::uint32_t> value;
};
std::expected<OptionalU32Argument, json::Error> read_argument_record(std::type_identity<OptionalU32Argument>,
                                                                     json::Cursor& c);

// Any one JSON value (a repeated object key keeps its last value).
struct JsonValueArgument {
  json::Value value;
};
std::expected<JsonValueArgument, json::Error> read_argument_record(std::type_identity<JsonValueArgument>,
                                                                   json::Cursor& c);
// A JSON array of strings.
struct TextListArgument {
  std::vector<std::string> items;
};
std::expected<TextListArgument, json::Error> read_argument_record(std::type_identity<TextListArgument>, json::Cursor& c);

template <class T>
std::expected<T, std::string> decode_record_argument(std::string_view text) {
  return json::read_argument<T>(text, [](json::Cursor& c) { return read_argument_record(std::type_identity<T>{}, c); });
}

}  // namespace runtime
