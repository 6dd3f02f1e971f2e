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
