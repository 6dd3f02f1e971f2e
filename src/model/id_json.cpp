#include "model/id_json.h"

#include <array>
#include <cstdint>
#include <optional>

#include "json/custom_codec.h"
#include "json/spec.h"

namespace {

// Hex digit values, 0xff for every other byte: random ids would defeat a
// branch per digit.
constexpr std::array<std::uint8_t, 256> kHex = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(0xff);
  for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 6; ++c) {
    t['a' + c] = static_cast<std::uint8_t>(10 + c);
    t['A' + c] = static_cast<std::uint8_t>(10 + c);
  }
  return t;
}();

// The engine's own form, 32 hex digits, decoded without the general parser:
// snapshots carry one per cell.
std::optional<base::Id128> simple_hex(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  std::uint64_t half[2] = {0, 0};
  unsigned bad = 0;
  for (std::size_t h = 0; h < 2; ++h) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint8_t d = kHex[static_cast<unsigned char>(text[h * 16 + i])];
      bad |= d;
      v = (v << 4) | (d & 0xf);
    }
    half[h] = v;
  }
  if (bad & 0xf0) return std::nullopt;
  return base::Id128{half[0], half[1]};
}

std::expected<base::Id128, std::string> parse_id(std::string_view text) {
  if (auto fast = simple_hex(text)) return *fast;
  return base::parse_uuid(text);
}

std::expected<std::string_view, json::Error> read_text(json::Source& src) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != json::Kind::String) return std::unexpected(src.invalid_type_next("a string"));
  return src.read_string();
}

}  // namespace

namespace model {

IdText::IdText(std::string_view text) {
  if (auto id = parse_id(text)) {
    id_ = *id;
    valid_ = true;
  } else {
    bad_ = base::SharedStr(text);
  }
}

std::expected<base::Id128, std::string> IdText::get() const {
  if (valid_) return id_;
  return parse_id(bad_.view());
}

std::string IdText::text() const { return valid_ ? base::id_hex(id_) : bad_.str(); }

}  // namespace model

namespace {

template <class Id>
std::expected<void, json::Error> read_id(json::Source& src, void* out) {
  auto s = read_text(src);
  if (!s) return std::unexpected(std::move(s.error()));
  auto id = parse_id(*s);
  if (!id) return std::unexpected(src.error(std::move(id.error())));
  *static_cast<Id*>(out) = Id(*id);
  return {};
}

template <class Id>
void write_id(json::Sink& sink, const void* in) {
  const auto hex = base::encode_id_hex(static_cast<const Id*>(in)->v);
  sink.string(std::string_view(hex.data(), hex.size()));
}

template <class Id>
const json::Codec& id_codec() {
  static const json::Codec c{.shape = json::Codec::Shape::Custom,
                             .custom_read = &read_id<Id>,
                             .custom_write = &write_id<Id>,
                             .custom_name = "UUID"};
  return c;
}

std::expected<void, json::Error> read_id_text(json::Source& src, void* out) {
  auto s = read_text(src);
  if (!s) return std::unexpected(std::move(s.error()));
  *static_cast<model::IdText*>(out) = model::IdText(*s);
  return {};
}

}  // namespace

namespace json {
template <>
const Codec& codec_for<base::SheetId>() { return id_codec<base::SheetId>(); }
template <>
const Codec& codec_for<base::RowId>() { return id_codec<base::RowId>(); }
template <>
const Codec& codec_for<base::ColId>() { return id_codec<base::ColId>(); }
template <>
const Codec& codec_for<base::CellId>() { return id_codec<base::CellId>(); }
template <>
const Codec& codec_for<model::IdText>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &read_id_text,
                       .custom_write = [](Sink& sink, const void* in) {
                         sink.string(static_cast<const model::IdText*>(in)->text());
                       },
                       .custom_name = "a string"};
  return c;
}
}  // namespace json
