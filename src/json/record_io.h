// Reading and writing records, enumerations and unions whose specs are built
// elsewhere: the light header for code that only reads or writes them (host
// jobs, document stores). Building a spec takes json/spec.h.
//
// Readers here never instantiate the engine's templates: a type's codec is
// compiled once, in the .cpp that builds its spec (ZUV_JSON_CODEC, see
// json/spec_fwd.h), and a type read through this header without its codec
// compiled anywhere fails to link.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "json/writer.h"

namespace json {

struct WriteProfile {
  // What the Auto rule does with an absent optional member.
  bool absent_as_null = false;
};

// ---- Reading and writing --------------------------------------------------

// The engine over one codec; `out` and `in` point at the codec's C++ type.
std::expected<void, Error> read_from_text(const Codec& codec, Cursor& cursor, void* out);
// Buffered content: a value already read from text, errors placed at `position`.
std::expected<void, Error> read_from_buffer(const Codec& codec, const Value& value, std::optional<Position> position, void* out);
// A value tree: errors carry no place.
std::expected<void, Error> read_from_tree(const Codec& codec, const Value& value, void* out);
void write_to(const Codec& codec, Sink& sink, const void* in, const WriteProfile& profile = {});

template <class T>
std::expected<T, Error> read(Cursor& cursor) {
  T out{};
  if (auto r = read_from_text(codec_for<T>(), cursor, &out); !r) return std::unexpected(std::move(r.error()));
  return out;
}
// A whole text: one value, then only white space.
template <class T>
std::expected<T, Error> read_text(std::string_view text) {
  Cursor c(text);
  auto v = read<T>(c);
  if (!v) return v;
  if (auto r = c.finish(); !r) return std::unexpected(std::move(r.error()));
  return v;
}
template <class T>
std::expected<T, Error> read_tree(const Value& value) {
  T out{};
  if (auto r = read_from_tree(codec_for<T>(), value, &out); !r) return std::unexpected(std::move(r.error()));
  return out;
}
template <class T>
std::expected<T, Error> read_buffer(const Value& value, std::optional<Position> position = std::nullopt) {
  T out{};
  if (auto r = read_from_buffer(codec_for<T>(), value, position, &out); !r) return std::unexpected(std::move(r.error()));
  return out;
}
// A host argument: the failure is the host's message (place and provided fields added).
template <class T>
std::expected<T, std::string> read_argument_as(std::string_view text);

template <class T>
void write(Sink& sink, const T& value, const WriteProfile& profile = {}) {
  write_to(codec_for<T>(), sink, &value, profile);
}
template <class T>
std::string to_json(const T& value, const WriteProfile& profile = {}, ExponentForm form = ExponentForm::Plus) {
  std::string out;
  TextWriter w(out, form);
  write(w, value, profile);
  return out;
}
template <class T>
Value to_tree(const T& value, const WriteProfile& profile = {}) {
  TreeWriter w;
  write(w, value, profile);
  return w.take();
}

std::string argument_message(const Error& e, std::string_view text);

template <class T>
std::expected<T, std::string> read_argument_as(std::string_view text) {
  auto v = read_text<T>(text);
  if (!v) return std::unexpected(argument_message(v.error(), text));
  return std::move(*v);
}

}  // namespace json
