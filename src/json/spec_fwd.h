// Light forward declarations for headers that declare a record, enum or union
// and its spec accessor without pulling in the engine:
//
//   struct Viewport { std::uint32_t start_row = 0; ... };
//   const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>);
//
// The accessor is found by argument-dependent lookup; define it in a .cpp
// with a function-local static spec (see json/spec.h).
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
}  // namespace json
