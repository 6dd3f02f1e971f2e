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
// Reading takes every JSON value: null, booleans, numbers (-0 as 0, an
// infinity as #NUM!), strings (never interpreted), arrays of rows (padded
// with Null to the longest row) and objects as errors (kind named by "value"
// when "type" is "error", else Calc; "message" kept). An array value, nested
// arrays included, may hold at most kMaxReadArrayCells cells once padded.
//
// Records that hold a cell value read and write it through its custom codec
// (`.codec(values::cell_value_codec())`; optional values and lists of values
// find it by themselves).
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "json/writer.h"
#include "values/cell_value.h"

namespace json {
struct Codec;
}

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

// Padded cells one read may build, over all its nested arrays: a short text
// of one long row and many empty rows must not ask for billions of cells.
inline constexpr std::uint64_t kMaxReadArrayCells = 2'000'000;

// One value from the reader's place (the reader stops behind it).
std::expected<CellValue, json::Error> read_cell_value(json::Cursor& cursor);
// A whole text: one value, then only white space.
std::expected<CellValue, json::Error> read_cell_value_text(std::string_view text);
// A member the reader has already buffered; errors are placed at `position`.
std::expected<CellValue, json::Error> read_cell_value_content(const json::Value& value,
                                                             std::optional<json::Position> position = std::nullopt);
// One row: a JSON array of values (null refused).
std::expected<std::vector<CellValue>, json::Error> read_cell_value_vec(json::Cursor& cursor);
// A row or none: null gives none.
std::expected<std::optional<std::vector<CellValue>>, json::Error> read_option_cell_value_vec(json::Cursor& cursor);

// The custom codecs of a cell value and of a map of previous values (the
// map reads as an object of cell values, the last of a repeated key wins,
// and counts as empty for WriteRule::OmitIfEmpty).
const json::Codec& cell_value_codec();
const json::Codec& cell_value_map_codec();

}  // namespace values

namespace json {
struct Codec;
template <class T>
const Codec& codec_for();
template <>
const Codec& codec_for<values::CellValue>();
}  // namespace json
