// The reading interface that custom codecs (Codec::Shape::Custom) of other
// areas read through: one Source serves JSON text, buffered content and value
// trees, so a hand-written reader keeps the engine's messages and places.
#pragma once
#include "json/internal/source.h"  // IWYU pragma: export

namespace json {

// The engine's reader of any codec at the source's place, for custom codecs
// that hold a record or list in a form of their own.
std::expected<void, Error> read_with(const Codec& codec, Source& src, void* out);

}  // namespace json
