// The codec of Boxed<T>: null is absent, anything else is read as T by the
// engine; written as T, or null when absent.
#pragma once
#include "json/custom_codec.h"
#include "json/spec.h"
#include "model/boxed.h"

namespace model::internal {

template <class T>
const json::Codec& boxed_codec() {
  static const json::Codec c{
      .shape = json::Codec::Shape::Custom,
      .custom_read = [](json::Source& src, void* out) -> std::expected<void, json::Error> {
        auto& box = *static_cast<Boxed<T>*>(out);
        auto k = src.peek();
        if (!k) return std::unexpected(std::move(k.error()));
        if (*k == json::Kind::Null) {
          box.reset();
          return src.read_null();
        }
        return json::read_with(json::codec_for<T>(), src, &box.emplace());
      },
      .custom_write = [](json::Sink& sink, const void* in) {
        const auto& box = *static_cast<const Boxed<T>*>(in);
        if (box) json::write(sink, *box);
        else sink.null();
      },
      .custom_name = "boxed"};
  return c;
}

}  // namespace model::internal
