// Error texts shared by the cursor, the value tree and the record engine.
#include "json/error.h"

#include <algorithm>

#include "json/writer.h"

namespace json {

std::string Error::text() const {
  if (!position) return message;
  return message + " at line " + std::to_string(position->line) + " column " + std::to_string(position->column);
}

Position position_of(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  Position p;
  p.line = static_cast<std::uint32_t>(1 + std::count(before.begin(), before.end(), '\n'));
  const auto nl = before.rfind('\n');
  p.column = static_cast<std::uint32_t>(nl == std::string_view::npos ? offset : offset - nl - 1);
  return p;
}

std::string found_integer(std::int64_t v) { return "integer `" + std::to_string(v) + "`"; }
std::string found_unsigned(std::uint64_t v) { return "integer `" + std::to_string(v) + "`"; }
std::string found_float(double v) { return "floating point `" + format_double(v) + "`"; }

std::string found_string(std::string_view s) {
  std::string out = "string ";
  append_escaped(out, s);
  return out;
}

std::string unknown_variant_message(std::string_view given, const std::string_view* names, std::size_t count) {
  std::string out = "unknown variant `";
  out.append(given);
  out.append("`, expected ");
  auto tick = [&](std::string_view n) {
    out.push_back('`');
    out.append(n);
    out.push_back('`');
  };
  if (count == 0) {
    out.append("nothing");
  } else if (count == 1) {
    tick(names[0]);
  } else if (count == 2) {
    tick(names[0]);
    out.append(" or ");
    tick(names[1]);
  } else {
    out.append("one of ");
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out.append(", ");
      tick(names[i]);
    }
  }
  return out;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}
std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}
std::string invalid_length(std::size_t n, std::string_view expected) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}
std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }
std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

}  // namespace json
