// Any: the self-describing value kind that documents embed (JSON plus
// undefined, bigint and bytes). Numbers are doubles, as the wire format's
// peers see them; object keys keep their order.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace crdt {

struct Any;
struct Undefined {
  bool operator==(const Undefined&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};
struct BigInt {
  std::int64_t value = 0;
  bool operator==(const BigInt&) const = default;
};
using Bytes = std::vector<std::uint8_t>;
using AnyList = std::vector<Any>;
using AnyObject = std::vector<std::pair<std::string, Any>>;

struct Any {
  using Value = std::variant<Undefined, Null, bool, double, BigInt, std::string, Bytes, AnyList, AnyObject>;
  Value value;

  Any() = default;
  Any(Undefined v) : value(v) {}
  Any(Null v) : value(v) {}
  Any(std::nullptr_t) : value(Null{}) {}
  Any(bool v) : value(v) {}
  Any(double v) : value(v) {}
  Any(int v) : value(static_cast<double>(v)) {}
  Any(BigInt v) : value(v) {}
  Any(std::string v) : value(std::move(v)) {}
  Any(const char* v) : value(std::string(v)) {}
  Any(Bytes v) : value(std::move(v)) {}
  Any(AnyList v) : value(std::move(v)) {}
  Any(AnyObject v) : value(std::move(v)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T& as() const { return std::get<T>(value); }

  // Structural equality; NaN equals NaN and -0 differs from 0, so that a
  // decoded value compares equal to the one encoded.
  bool operator==(const Any& other) const;
};

// Canonical text for tests and diagnostics (sorted object keys, typed tags for
// values JSON cannot hold).
std::string to_canonical_json(const Any& value);

}  // namespace crdt
