// Reading one whole host argument: exactly one JSON value, then only white
// space. The host's message is the reader's text with its place and, when it
// names a missing field, the keys the argument's outermost object gave.
//
//   auto r = json::read_argument<Viewport>(text, [](json::Cursor& c) {
//     return json::read<Viewport>(c);          // any expected<T, Error> reader
//   });
//   if (!r) raise_value_error(r.error());       // the finished host message
//
// For a type with a spec, json::read_argument_as<T>(text) (json/record_io.h) does
// the same in one call.
#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/cursor.h"
#include "json/error.h"

namespace json {

// ". Provided fields: [a, b]" or ". No fields were provided" after a message
// containing "missing field"; any other message, or a text that is no JSON
// object, is returned unchanged.
std::string describe_missing_field_error(std::string message, std::string_view text);

// The host's message for an error of reading `text`.
inline std::string argument_error_text(const Error& e, std::string_view text) {
  return describe_missing_field_error(e.text(), text);
}

// One value read by `read`, then only white space.
template <class T, class F>
std::expected<T, Error> read_whole(std::string_view text, F&& read) {
  Cursor c(text);
  auto v = read(c);
  if (!v) return std::unexpected(std::move(v.error()));
  if (auto r = c.finish(); !r) return std::unexpected(std::move(r.error()));
  if constexpr (std::is_void_v<T>) return {};
  else return std::move(*v);
}

template <class T, class F>
std::expected<T, std::string> read_argument(std::string_view text, F&& read) {
  auto v = read_whole<T>(text, std::forward<F>(read));
  if (!v) return std::unexpected(argument_error_text(v.error(), text));
  if constexpr (std::is_void_v<T>) return {};
  else return std::move(*v);
}

}  // namespace json
