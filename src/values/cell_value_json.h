// The JSON form of cell values, the one writer every record uses:
//
//   std::string out;
//   json::TextWriter w(out);
//   values::write_cell_value(w, CellValue::error(CellErrorKind::Div0));
//   // out == R"({"type":"error","value":"Div0"})"
//
// Numbers as floats (3 -> 3.0, NaN and the infinities -> null), texts as
// strings, Null as null, arrays as arrays of rows, errors as an object with
// the kind's variant name ("Div0" ... "Circ") and the message only when set.
//
// The record engine has no member codec for cell values, so records that
// hold one write themselves through these functions onto the same Sink.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/writer.h"
#include "values/cell_value.h"

namespace values {

// Previous cell values keyed by text; a hash map, written in its own order.
using CellValueMap = std::unordered_map<std::string, CellValue>;

// The variant name of a kind in this form ("Div0", "Na", ... "Circ").
std::string_view error_kind_json_name(CellErrorKind kind);

// The eleven kinds by their variant names, as a name table.
const json::EnumSpec<CellErrorKind>& json_spec(json::Tag<CellErrorKind>);
// The kind of an error object read from a value tree: the name, or a one-key
// object whose value is null (an empty object there is refused too).
std::expected<CellErrorKind, json::Error> read_error_kind(const json::Value& tree);

void write_cell_value(json::Sink& sink, const CellValue& value);
void write_cell_value_map(json::Sink& sink, const CellValueMap& map);
std::string cell_value_to_json(const CellValue& value);

// The members of a record that writes itself, in order; `*_if` members are
// left out when unset.
//
//   MemberWriter(sink).text("cellId", id).uint("row", row).cell("value", v)
//       .text_if("displayText", shown).end();
class MemberWriter {
 public:
  explicit MemberWriter(json::Sink& sink) : sink_(sink) { sink_.begin_object(); }
  MemberWriter& text(std::string_view key, std::string_view v) {
    sink_.key(key);
    sink_.string(v);
    return *this;
  }
  MemberWriter& uint(std::string_view key, std::uint64_t v) {
    sink_.key(key);
    sink_.uinteger(v);
    return *this;
  }
  MemberWriter& cell(std::string_view key, const CellValue& v) {
    sink_.key(key);
    write_cell_value(sink_, v);
    return *this;
  }
  MemberWriter& tree(std::string_view key, const json::Value& v) {
    sink_.key(key);
    sink_.value(v);
    return *this;
  }
  MemberWriter& text_if(std::string_view key, const std::optional<std::string>& v) { return v ? text(key, *v) : *this; }
  template <class U>
  MemberWriter& uint_if(std::string_view key, const std::optional<U>& v) { return v ? uint(key, *v) : *this; }
  MemberWriter& cell_if(std::string_view key, const std::optional<CellValue>& v) { return v ? cell(key, *v) : *this; }
  MemberWriter& tree_if(std::string_view key, const std::optional<json::Value>& v) { return v ? tree(key, *v) : *this; }
  // Any other member: the key, then `write(sink)` writes its value.
  template <class F>
  MemberWriter& with(std::string_view key, F&& write) {
    sink_.key(key);
    write(sink_);
    return *this;
  }
  void end() { sink_.end_object(); }

 private:
  json::Sink& sink_;
};

}  // namespace values
