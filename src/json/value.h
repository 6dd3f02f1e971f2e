// json::Value: an ordered JSON value tree.
//
//   auto v = json::parse_value(text);                  // expected<Value, Error>
//   auto raw = json::parse_value(text, json::Duplicates::Keep);
//   Value o = Value::object();
//   o.insert("a", Value::number(1.5));                 // keeps first position on replace
//   o.insert("b", Value::array()).push_back(Value::string("x"));
//   if (const Value* a = o.find("a")) a->as_double();
//
// Objects keep their members in insertion order. Two parse modes: LastWins
// (a repeated key keeps its first position and takes the last value) and
// Keep (every member as given, for readers that must see repeats). Integers
// stay integers (UInt non-negative, Int negative) and floats stay floats; a
// non-finite float becomes null. Parsing never recurses; trees from text are
// at most 127 levels deep.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_str.h"
#include "json/cursor.h"
#include "json/error.h"

namespace json {

struct Member;

class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

  Value() noexcept : type_(Type::Null), u_(0) {}
  Value(std::nullptr_t) noexcept : Value() {}  // NOLINT
  static Value boolean(bool b) { Value v; v.type_ = Type::Bool; v.b_ = b; return v; }
  static Value integer(std::int64_t i);
  static Value uinteger(std::uint64_t u) { Value v; v.type_ = Type::UInt; v.u_ = u; return v; }
  // A NaN or an infinity becomes null.
  static Value number(double d);
  static Value of(const Number& n);
  static Value string(std::string_view s);
  static Value string(base::SharedStr s);
  static Value array(std::vector<Value> items = {});
  static Value object(std::vector<Member> members = {});

  Value(const Value& o);
  Value(Value&& o) noexcept : type_(o.type_) {
    if (type_ < Type::String) u_ = o.u_;
    else move_from(std::move(o));
  }
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  ~Value() {
    if (type_ >= Type::String) destroy();
  }

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_bool() const { return type_ == Type::Bool; }
  bool is_integer() const { return type_ == Type::UInt || type_ == Type::Int; }
  bool is_number() const { return type_ == Type::UInt || type_ == Type::Int || type_ == Type::Float; }
  bool is_string() const { return type_ == Type::String; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_object() const { return type_ == Type::Object; }

  // Accessors for the matching type (a Fault otherwise).
  bool as_bool() const;
  std::uint64_t as_uint() const;
  std::int64_t as_int() const;
  double as_double() const;  // any number
  Number as_number() const;  // any number, by form
  std::string_view as_string() const;
  const base::SharedStr& shared_string() const;
  const std::vector<Value>& items() const;
  std::vector<Value>& items();
  const std::vector<Member>& members() const;
  std::vector<Member>& members();

  // Arrays.
  Value& push_back(Value v);
  // Objects: replaces the value of an existing key in place, else appends.
  Value& insert(std::string_view key, Value v);
  const Value* find(std::string_view key) const;

  // "null", "boolean `true`", "integer `3`", "floating point `1.5`",
  // "string \"x\"", "sequence", "map".
  std::string found() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  void destroy() noexcept;
  void move_from(Value&& o) noexcept;
  Type type_;
  union {
    bool b_;
    std::uint64_t u_;
    std::int64_t i_;
    double d_;
    base::SharedStr s_;
    std::vector<Value> a_;
    std::vector<Member> o_;
  };
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

enum class Duplicates : std::uint8_t { LastWins, Keep };

// One whole text: one value, then only white space.
std::expected<Value, Error> parse_value(std::string_view text, Duplicates mode = Duplicates::LastWins);
// One value at the cursor (nothing after it is looked at).
std::expected<Value, Error> parse_value(Cursor& cursor, Duplicates mode = Duplicates::LastWins);

}  // namespace json
