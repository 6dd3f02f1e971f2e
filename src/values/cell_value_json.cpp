#include "values/cell_value_json.h"

#include <cstdio>

#include "json/spec.h"

namespace values {

namespace {

constexpr std::string_view kErrorKindNames[kErrorKindCount] = {
    "Div0", "Na", "Name", "Null", "Num", "Ref", "Value", "Spill", "Calc", "GettingData", "Circ"};

// Arrays hold arrays only through formulas that build them; past this depth
// a value is written as null rather than exhausting the stack.
constexpr int kMaxArrayDepth = 128;

void write_at(json::Sink& sink, const CellValue& v, int depth) {
  switch (v.tag()) {
    case ValueTag::Number: sink.number(v.as_number()); return;
    case ValueTag::Text: sink.string(v.text_view()); return;
    case ValueTag::Boolean: sink.boolean(v.as_boolean()); return;
    case ValueTag::Null: sink.null(); return;
    case ValueTag::Error:
      sink.begin_object();
      sink.key("type");
      sink.string("error");
      sink.key("value");
      sink.string(error_kind_json_name(v.error_kind()));
      if (v.has_error_message()) {
        sink.key("message");
        sink.string(v.error_message());
      }
      sink.end_object();
      return;
    case ValueTag::Array: {
      if (depth >= kMaxArrayDepth) {
        std::fputs("zuv: a cell value nested deeper than 128 arrays was written as null\n", stderr);
        sink.null();
        return;
      }
      const CellArray& a = v.as_array();
      const auto& data = a.data();
      sink.begin_array();
      // Row by row; a trailing short row (a shape that does not divide) is kept.
      const std::size_t cols = a.cols();
      for (std::size_t start = 0; cols != 0 && start < data.size(); start += cols) {
        sink.begin_array();
        for (std::size_t i = start; i < data.size() && i < start + cols; ++i) write_at(sink, data[i], depth + 1);
        sink.end_array();
      }
      sink.end_array();
      return;
    }
  }
}

std::expected<void, json::Error> no_reader(json::Source&, void*) {
  return std::unexpected(json::Error{"cell values are not read through this record", std::nullopt});
}

}  // namespace

std::string_view error_kind_json_name(CellErrorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < static_cast<std::size_t>(kErrorKindCount) ? kErrorKindNames[i] : std::string_view("Calc");
}

const json::EnumSpec<CellErrorKind>& json_spec(json::Tag<CellErrorKind>) {
  static const json::EnumSpec<CellErrorKind> spec(
      "CellErrorKind", {"Div0", "Na", "Name", "Null", "Num", "Ref", "Value", "Spill", "Calc", "GettingData", "Circ"});
  return spec;
}

void write_cell_value(json::Sink& sink, const CellValue& value) { write_at(sink, value, 0); }

void write_cell_value_map(json::Sink& sink, const CellValueMap& map) {
  sink.begin_object();
  for (const auto& [key, value] : map) {
    sink.key(key);
    write_cell_value(sink, value);
  }
  sink.end_object();
}

std::string cell_value_to_json(const CellValue& value) {
  std::string out;
  json::TextWriter w(out);
  write_cell_value(w, value);
  return out;
}

}  // namespace values

namespace json {

template <>
const Codec& codec_for<values::CellValue>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &values::no_reader,
                       .custom_write = [](Sink& s, const void* p) {
                         values::write_cell_value(s, *static_cast<const values::CellValue*>(p));
                       },
                       .custom_name = "CellValue"};
  return c;
}

template <>
const Codec& codec_for<values::CellValueMap>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &values::no_reader,
                       .custom_write = [](Sink& s, const void* p) {
                         values::write_cell_value_map(s, *static_cast<const values::CellValueMap*>(p));
                       },
                       .custom_name = "map of cell values"};
  return c;
}

}  // namespace json
