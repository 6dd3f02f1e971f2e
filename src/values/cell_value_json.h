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
// Records hold a CellValue member, or a map of previous values, through the
// codecs declared here: include this header wherever such a record's spec is
// built, so that the engine finds them.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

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

void write_cell_value(json::Sink& sink, const CellValue& value);
void write_cell_value_map(json::Sink& sink, const CellValueMap& map);
std::string cell_value_to_json(const CellValue& value);

}  // namespace values

namespace json {
struct Codec;
template <class T>
const Codec& codec_for();
// Writers of the members above; reading them through a record is not
// offered here yet (such a read fails with an error value).
template <>
const Codec& codec_for<values::CellValue>();
template <>
const Codec& codec_for<values::CellValueMap>();
}  // namespace json
