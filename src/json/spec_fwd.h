// Light forward declarations for headers that declare a record, enum or union
// and its spec accessor without pulling in the engine:
//
//   struct Viewport { std::uint32_t start_row = 0; ... };
//   const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>);
//
// The accessor is found by argument-dependent lookup; define it in a .cpp
// with a function-local static spec (see json/spec.h). A type read or
// written elsewhere through json/record_io.h has its codec compiled once,
// in that .cpp:
//
//   ZUV_JSON_EXTERN_CODEC(model::Viewport);  // in the header, after the accessor
//   ZUV_JSON_CODEC(model::Viewport);         // in the .cpp, after its accessor
#pragma once

namespace json {
template <class T>
struct Tag {};
template <class T>
class RecordSpec;
template <class E>
class EnumSpec;
template <class U>
class UnionSpec;
struct Codec;
// The codec of a member type (json/spec.h defines it).
template <class T>
const Codec& codec_for();
}  // namespace json

#define ZUV_JSON_EXTERN_CODEC(...) extern template const ::json::Codec& ::json::codec_for<__VA_ARGS__>()
#define ZUV_JSON_CODEC(...) template const ::json::Codec& ::json::codec_for<__VA_ARGS__>()
