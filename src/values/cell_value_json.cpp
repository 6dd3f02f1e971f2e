#include "values/cell_value_json.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "json/custom_codec.h"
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

using ReadResult = std::expected<void, json::Error>;

#define ZUV_VALUES_TRY(expr)                                                          \
  do {                                                                                \
    if (auto _r = (expr); !_r) return std::unexpected(std::move(_r.error()));         \
  } while (0)

// State of one top-level read: the padded cells its arrays may still build.
struct ReadBudget {
  std::uint64_t cells_left = kMaxReadArrayCells;
};

ReadResult read_value(json::Source& src, CellValue& out, ReadBudget& budget, int depth);

// Error objects: "type", "value" and "message" must be strings; the last of a
// repeated key counts; anything else is skipped.
ReadResult read_error_object(json::Source& src, CellValue& out) {
  ZUV_VALUES_TRY(src.begin_object());
  std::optional<std::string> type, value, message;
  for (;;) {
    auto key = src.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    std::optional<std::string>* slot = **key == "type"    ? &type
                                       : **key == "value"   ? &value
                                       : **key == "message" ? &message
                                                            : nullptr;
    if (slot == nullptr) {
      ZUV_VALUES_TRY(src.skip_value());
      continue;
    }
    auto k = src.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != json::Kind::String) return std::unexpected(src.invalid_type_next("a string"));
    auto s = src.read_string();
    if (!s) return std::unexpected(std::move(s.error()));
    slot->emplace(*s);
  }
  CellErrorKind kind = CellErrorKind::Calc;
  if (type == "error" && value) {
    for (int i = 0; i < kErrorKindCount; ++i)
      if (kErrorKindNames[i] == *value) kind = static_cast<CellErrorKind>(i);
  }
  out = message ? CellValue::error(kind, std::string_view(*message)) : CellValue::error(kind);
  return {};
}

// Arrays of rows: values are gathered flat with each row's length, then
// padded once into a buffer of exactly rows x cols.
ReadResult read_array(json::Source& src, CellValue& out, ReadBudget& budget, int depth) {
  ZUV_VALUES_TRY(src.begin_array());
  std::vector<CellValue> flat;
  std::vector<std::size_t> row_len;
  std::size_t cols = 0;
  for (;;) {
    auto more = src.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    auto k = src.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != json::Kind::Array) return std::unexpected(src.invalid_type_next("a sequence"));
    ZUV_VALUES_TRY(src.begin_array());
    std::size_t n = 0;
    for (;;) {
      auto elem = src.next_element();
      if (!elem) return std::unexpected(std::move(elem.error()));
      if (!*elem) break;
      ZUV_VALUES_TRY(read_value(src, flat.emplace_back(), budget, depth + 1));
      ++n;
    }
    row_len.push_back(n);
    if (n > cols) cols = n;
  }
  if (cols == 0) {
    out = CellValue::from_cell_array(CellArray());
    return {};
  }
  const std::uint64_t rows = row_len.size();
  // rows and cols are each below the text's length, so the product cannot wrap.
  const std::uint64_t cells = rows * cols;
  if (cells > budget.cells_left)
    return std::unexpected(src.error(json::invalid_length(
        cells, "an array value of at most " + std::to_string(kMaxReadArrayCells) + " cells")));
  budget.cells_left -= cells;
  std::vector<CellValue> data;
  if (flat.size() == cells) {
    data = std::move(flat);
  } else {
    data.reserve(cells);
    std::size_t at = 0;
    for (std::size_t len : row_len) {
      for (std::size_t i = 0; i < len; ++i) data.push_back(std::move(flat[at + i]));
      at += len;
      data.resize(data.size() + (cols - len));
    }
  }
  out = CellValue::array(std::move(data), static_cast<std::uint32_t>(cols));
  return {};
}

ReadResult read_value(json::Source& src, CellValue& out, ReadBudget& budget, int depth) {
  // Text and buffered content are depth-limited by the reader already; a tree
  // built in code is held to the same limit here.
  if (depth > json::kMaxDepth) return std::unexpected(src.error("recursion limit exceeded"));
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  switch (*k) {
    case json::Kind::Null:
      ZUV_VALUES_TRY(src.read_null());
      out = CellValue::null();
      return {};
    case json::Kind::Bool: {
      auto b = src.read_bool();
      if (!b) return std::unexpected(std::move(b.error()));
      out = CellValue::boolean(*b);
      return {};
    }
    case json::Kind::Number: {
      auto n = src.read_number();
      if (!n) return std::unexpected(std::move(n.error()));
      const double d = n->as_double();
      if (!std::isfinite(d)) out = CellValue::error(CellErrorKind::Num);
      else out = CellValue::number(d == 0.0 ? 0.0 : d);  // -0 reads as 0
      return {};
    }
    case json::Kind::String: {
      auto s = src.read_string();
      if (!s) return std::unexpected(std::move(s.error()));
      out = CellValue::text(*s);
      return {};
    }
    case json::Kind::Array: return read_array(src, out, budget, depth);
    case json::Kind::Object: return read_error_object(src, out);
    case json::Kind::End:
    case json::Kind::Other: break;
  }
  // The reader's own syntax error ("EOF while parsing a value", "expected value").
  ZUV_VALUES_TRY(src.skip_value());
  return std::unexpected(src.error(json::invalid_type("value", "a JSON primitive, array, or error object")));
}

ReadResult read_cell_value_codec(json::Source& src, void* out) {
  ReadBudget budget;
  return read_value(src, *static_cast<CellValue*>(out), budget, 0);
}

// One budget for the whole map: many short entries must not each pad to the limit.
ReadResult read_cell_value_map_codec(json::Source& src, void* out) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != json::Kind::Object) return std::unexpected(src.invalid_type_next("a map"));
  ZUV_VALUES_TRY(src.begin_object());
  auto& map = *static_cast<CellValueMap*>(out);
  map.clear();
  ReadBudget budget;
  for (;;) {
    auto key = src.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return {};
    CellValue& slot = map[std::string(**key)];
    slot = CellValue::null();
    ZUV_VALUES_TRY(read_value(src, slot, budget, 0));
  }
}

#undef ZUV_VALUES_TRY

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

std::expected<CellErrorKind, json::Error> read_error_kind(const json::Value& tree) {
  // Buffered unions take {"Name": {}} as a unit; a value tree of a kind does not.
  if (tree.is_object() && tree.members().size() == 1 && !tree.members()[0].value.is_null())
    return std::unexpected(json::Error{json::invalid_type(tree.members()[0].value.found(), "unit"), std::nullopt});
  return json::read_tree<CellErrorKind>(tree);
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

std::expected<CellValue, json::Error> read_cell_value(json::Cursor& cursor) { return json::read<CellValue>(cursor); }

std::expected<CellValue, json::Error> read_cell_value_text(std::string_view text) {
  return json::read_text<CellValue>(text);
}

std::expected<CellValue, json::Error> read_cell_value_content(const json::Value& value,
                                                             std::optional<json::Position> position) {
  return json::read_buffer<CellValue>(value, position);
}

std::expected<std::vector<CellValue>, json::Error> read_cell_value_vec(json::Cursor& cursor) {
  return json::read<std::vector<CellValue>>(cursor);
}

std::expected<std::optional<std::vector<CellValue>>, json::Error> read_option_cell_value_vec(json::Cursor& cursor) {
  return json::read<std::optional<std::vector<CellValue>>>(cursor);
}

const json::Codec& cell_value_codec() { return json::codec_for<CellValue>(); }

const json::Codec& cell_value_map_codec() {
  static const json::Codec c{.shape = json::Codec::Shape::Custom,
                             .custom_read = &read_cell_value_map_codec,
                             .custom_write = [](json::Sink& s, const void* p) {
                               write_cell_value_map(s, *static_cast<const CellValueMap*>(p));
                             },
                             .custom_name = "CellValueMap",
                             .custom_empty = [](const void* p) { return static_cast<const CellValueMap*>(p)->empty(); }};
  return c;
}

}  // namespace values

namespace json {

template <>
const Codec& codec_for<values::CellValue>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &values::read_cell_value_codec,
                       .custom_write = [](Sink& s, const void* p) {
                         values::write_cell_value(s, *static_cast<const values::CellValue*>(p));
                       },
                       .custom_name = "CellValue"};
  return c;
}

}  // namespace json
