// json::Error: the reader's failure text and, for text input, its place.
//
//   Error e = ...;  e.message  -> "expected `:`"
//                   e.text()   -> "expected `:` at line 1 column 5"
//
// Lines count from 1; the column is the number of bytes from the start of
// the line up to and including the byte where the fault was seen (0 when the
// text ends at the start of a line). Errors of value-tree reads carry no place.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

struct Position {
  std::uint32_t line = 1;
  std::uint32_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Error {
  std::string message;
  std::optional<Position> position;

  // The message with " at line <L> column <C>" when a place is known.
  std::string text() const;
};

// Line and column of a byte offset (offset = bytes before the place).
Position position_of(std::string_view text, std::size_t offset);

// Found texts of data faults ("integer `7`", "string \"a\"", "map" ...).
std::string found_integer(std::int64_t v);
std::string found_unsigned(std::uint64_t v);
std::string found_float(double v);
std::string found_string(std::string_view s);

// "unknown variant `x`, expected one of `a`, `b`, `c`" and its list forms.
std::string unknown_variant_message(std::string_view given, const std::string_view* names, std::size_t count);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

}  // namespace json
