#include "model/id_json.h"

#include <array>
#include <cstdint>
#include <optional>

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
std::expected<void, std::string> parse_strong(std::string_view text, Id& out) {
  auto id = parse_id(text);
  if (!id) return std::unexpected(std::move(id.error()));
  out = Id(*id);
  return {};
}

template <class Id>
void format_strong(const Id& id, std::string& out) {
  const auto hex = base::encode_id_hex(id.v);
  out.assign(hex.data(), hex.size());
}

// Never refused here: a text that is no UUID is kept for its consumer.
std::expected<void, std::string> parse_id_text(std::string_view text, model::IdText& out) {
  out = model::IdText(text);
  return {};
}

void format_id_text(const model::IdText& id, std::string& out) { out = id.text(); }

template <class Id>
const json::Codec& strong_codec() {
  return json::text_codec<Id, &parse_strong<Id>, &format_strong<Id>>();
}

}  // namespace

namespace json {
template <>
const Codec& codec_for<base::SheetId>() { return strong_codec<base::SheetId>(); }
template <>
const Codec& codec_for<base::RowId>() { return strong_codec<base::RowId>(); }
template <>
const Codec& codec_for<base::ColId>() { return strong_codec<base::ColId>(); }
template <>
const Codec& codec_for<base::CellId>() { return strong_codec<base::CellId>(); }
template <>
const Codec& codec_for<model::IdText>() { return text_codec<model::IdText, &parse_id_text, &format_id_text>(); }
}  // namespace json
