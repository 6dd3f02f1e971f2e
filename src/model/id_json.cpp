#include "model/id_json.h"

#include "json/custom_codec.h"
#include "json/spec.h"

namespace {

template <class Id>
std::expected<void, json::Error> read_id(json::Source& src, void* out) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != json::Kind::String) return std::unexpected(src.invalid_type_next("a string"));
  auto s = src.read_string();
  if (!s) return std::unexpected(std::move(s.error()));
  auto id = base::parse_uuid(*s);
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
}  // namespace json
