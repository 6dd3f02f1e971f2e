// json::Value: an ordered JSON value tree.
//
//   auto v = json::parse_value(text);                  // expected<Value, Error>
//   auto raw = json::parse_value(text, json::Duplicates::Keep);
//   Value o = Value::object();
//   o.insert("a", Value::number(1.5));                 // keeps first position on replace
//   o.insert("b", Value::array()).push_back(Value::string("x"));
//   if (const Value* a = o.find("a")) a->as_double();
//   for (const Member& m : o.members()) use(m.key.view(), m.value);
//   for (const Value& item : o.find("b")->items()) ...
//
// A Value is 16 bytes; arrays and objects hold their elements in one heap
// block (none while empty); keys of up to 15 bytes are stored inline.
// Objects keep their members in insertion order. Two parse modes: LastWins
// (a repeated key keeps its first position and takes the last value) and
// Keep (every member as given, for readers that must see repeats). Integers
// stay integers (UInt non-negative, Int negative) and floats stay floats; a
// non-finite float becomes null. Parsing never recurses; trees from text are
// at most 127 levels deep.
#pragma once
#include <cstdint>
#include <cstring>
#include <expected>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_str.h"
#include "json/cursor.h"
#include "json/error.h"

namespace json {

enum class Duplicates : std::uint8_t { LastWins, Keep };

// An object key: up to 15 bytes inline, longer ones in a heap copy.
class Key {
 public:
  // Inline keys keep the bytes past their length zero, so two of them compare
  // as one 16-byte block.
  Key() noexcept { std::memset(buf_, 0, sizeof buf_); }
  explicit Key(std::string_view s) {
    const std::size_t n = s.size();
    if (n > kLen) {
      set_heap(s);
      return;
    }
    std::memset(buf_, 0, sizeof buf_);
    // Short keys by fixed-size (overlapping) moves rather than a call.
    const char* p = s.data();
    if (n >= 8) {
      std::memcpy(buf_, p, 8);
      std::memcpy(buf_ + n - 8, p + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(buf_, p, 4);
      std::memcpy(buf_ + n - 4, p + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) buf_[i] = p[i];
    }
    buf_[kLen] = static_cast<char>(n);
  }
  Key(const char* s) : Key(std::string_view(s)) {}  // NOLINT
  Key(const Key& o) : Key(o.view()) {}
  Key(Key&& o) noexcept {
    std::memcpy(buf_, o.buf_, sizeof buf_);
    std::memset(o.buf_, 0, sizeof o.buf_);
  }
  Key& operator=(const Key& o) {
    if (this != &o) *this = Key(o.view());
    return *this;
  }
  Key& operator=(Key&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(buf_, o.buf_, sizeof buf_);
      std::memset(o.buf_, 0, sizeof o.buf_);
    }
    return *this;
  }
  ~Key() { release(); }

  std::string_view view() const {
    if (is_heap()) {
      const char* p;
      std::uint32_t n;
      std::memcpy(&p, buf_, sizeof p);
      std::memcpy(&n, buf_ + sizeof p, sizeof n);
      return {p, n};
    }
    return {buf_, static_cast<std::size_t>(static_cast<unsigned char>(buf_[kLen]))};
  }
  operator std::string_view() const { return view(); }  // NOLINT
  friend bool operator==(const Key& a, const Key& b) {
    if (!a.is_heap() && !b.is_heap()) return std::memcmp(a.buf_, b.buf_, sizeof a.buf_) == 0;
    return a.view() == b.view();
  }
  friend bool operator==(const Key& a, std::string_view b) { return a.view() == b; }

 private:
  static constexpr int kLen = 15;
  static constexpr unsigned char kHeap = 0xFF;
  bool is_heap() const { return static_cast<unsigned char>(buf_[kLen]) == kHeap; }
  void set_heap(std::string_view s);
  void release() noexcept;
  char buf_[16];
};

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
  static Value string(const char* s) { return string(std::string_view(s)); }
  static Value string(const std::string& s) { return string(std::string_view(s)); }
  static Value array(std::vector<Value> items = {});
  static Value object(std::vector<Member> members = {});

  Value(const Value& o);
  Value(Value&& o) noexcept : type_(o.type_) {
    if (type_ == Type::String) {
      new (&s_) base::SharedStr(std::move(o.s_));
    } else {
      u_ = o.u_;
      if (type_ >= Type::Array) {
        o.type_ = Type::Null;
        o.u_ = 0;
      }
    }
  }
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept {
    // Nothing to free (and nothing o could live in): construct in place.
    if (type_ < Type::String) return *new (this) Value(std::move(o));
    return move_assign(std::move(o));
  }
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
  std::span<const Value> items() const;
  std::span<Value> items();
  std::span<const Member> members() const;
  std::span<Member> members();
  // Elements of an array or members of an object.
  std::size_t size() const;

  // Arrays.
  Value& push_back(Value v);
  // Objects: replaces the value of an existing key in place, else appends.
  Value& insert(std::string_view key, Value v);
  // Objects: appends, also a key already present.
  Value& append(std::string_view key, Value v);
  const Value* find(std::string_view key) const;

  // "null", "boolean `true`", "integer `3`", "floating point `1.5`",
  // "string \"x\"", "sequence", "map".
  std::string found() const;

  friend bool operator==(const Value& a, const Value& b);

  // A block of elements: header, then the elements (internal).
  struct Block {
    std::uint32_t size;
    std::uint32_t cap;
    std::uint64_t pad_;
  };

 private:
  friend std::expected<Value, Error> parse_value(Cursor& cursor, Duplicates mode);
  void destroy() noexcept;
  Value& move_assign(Value&& o) noexcept;
  Type type_;
  union {
    bool b_;
    std::uint64_t u_;
    std::int64_t i_;
    double d_;
    base::SharedStr s_;
    Block* block_;
  };
};

struct Member {
  Key key;
  Value value;
  Member() = default;
  Member(std::string_view k, Value v) : key(k), value(std::move(v)) {}
  Member(Key k, Value v) noexcept : key(std::move(k)), value(std::move(v)) {}
  friend bool operator==(const Member&, const Member&) = default;
};


// One whole text: one value, then only white space.
std::expected<Value, Error> parse_value(std::string_view text, Duplicates mode = Duplicates::LastWins);
// One value at the cursor (nothing after it is looked at).
std::expected<Value, Error> parse_value(Cursor& cursor, Duplicates mode = Duplicates::LastWins);

}  // namespace json
