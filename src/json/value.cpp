// The ordered value tree and its iterative parser.
#include "json/value.h"

#include <cmath>
#include <new>
#include <utility>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/fault.h"

namespace json {

Value Value::integer(std::int64_t i) {
  Value v;
  if (i >= 0) {
    v.type_ = Type::UInt;
    v.u_ = static_cast<std::uint64_t>(i);
  } else {
    v.type_ = Type::Int;
    v.i_ = i;
  }
  return v;
}

Value Value::number(double d) {
  Value v;
  if (std::isfinite(d)) {
    v.type_ = Type::Float;
    v.d_ = d;
  }
  return v;
}

Value Value::of(const Number& n) {
  switch (n.form) {
    case Number::Form::UInt: return uinteger(n.u);
    case Number::Form::Int: return integer(n.i);
    case Number::Form::Float: return number(n.d);
  }
  return {};
}

Value Value::string(std::string_view s) { return string(base::SharedStr(s)); }

Value Value::string(base::SharedStr s) {
  Value v;
  v.type_ = Type::String;
  new (&v.s_) base::SharedStr(std::move(s));
  return v;
}

Value Value::array(std::vector<Value> items) {
  Value v;
  v.type_ = Type::Array;
  new (&v.a_) std::vector<Value>(std::move(items));
  return v;
}

Value Value::object(std::vector<Member> members) {
  Value v;
  v.type_ = Type::Object;
  new (&v.o_) std::vector<Member>(std::move(members));
  return v;
}

Value::Value(const Value& o) : type_(o.type_) {
  switch (type_) {
    case Type::String: new (&s_) base::SharedStr(o.s_); break;
    case Type::Array: new (&a_) std::vector<Value>(o.a_); break;
    case Type::Object: new (&o_) std::vector<Member>(o.o_); break;
    default: u_ = o.u_; break;
  }
}

void Value::move_from(Value&& o) noexcept {
  switch (type_) {
    case Type::String: new (&s_) base::SharedStr(std::move(o.s_)); break;
    case Type::Array: new (&a_) std::vector<Value>(std::move(o.a_)); break;
    case Type::Object: new (&o_) std::vector<Member>(std::move(o.o_)); break;
    default: u_ = o.u_; break;
  }
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    // o may live inside this value: move it out before destroying.
    Value tmp(std::move(o));
    destroy();
    new (this) Value(std::move(tmp));
  }
  return *this;
}

void Value::destroy() noexcept {
  switch (type_) {
    case Type::String: s_.~SharedStr(); break;
    case Type::Array: a_.~vector(); break;
    case Type::Object: o_.~vector(); break;
    default: break;
  }
  type_ = Type::Null;
  u_ = 0;
}

bool Value::as_bool() const {
  ZUV_ASSERT(type_ == Type::Bool, "json::Value: not a boolean");
  return b_;
}
std::uint64_t Value::as_uint() const {
  ZUV_ASSERT(type_ == Type::UInt, "json::Value: not an unsigned integer");
  return u_;
}
std::int64_t Value::as_int() const {
  ZUV_ASSERT(type_ == Type::Int || (type_ == Type::UInt && u_ <= INT64_MAX), "json::Value: not a signed integer");
  return type_ == Type::Int ? i_ : static_cast<std::int64_t>(u_);
}
double Value::as_double() const { return as_number().as_double(); }
Number Value::as_number() const {
  switch (type_) {
    case Type::UInt: return Number::of_unsigned(u_);
    case Type::Int: return Number::of_signed(i_);
    case Type::Float: return Number::of_double(d_);
    default: base::fault("json::Value: not a number");
  }
}
std::string_view Value::as_string() const { return shared_string().view(); }
const base::SharedStr& Value::shared_string() const {
  ZUV_ASSERT(type_ == Type::String, "json::Value: not a string");
  return s_;
}
const std::vector<Value>& Value::items() const {
  ZUV_ASSERT(type_ == Type::Array, "json::Value: not an array");
  return a_;
}
std::vector<Value>& Value::items() {
  ZUV_ASSERT(type_ == Type::Array, "json::Value: not an array");
  return a_;
}
const std::vector<Member>& Value::members() const {
  ZUV_ASSERT(type_ == Type::Object, "json::Value: not an object");
  return o_;
}
std::vector<Member>& Value::members() {
  ZUV_ASSERT(type_ == Type::Object, "json::Value: not an object");
  return o_;
}

Value& Value::push_back(Value v) {
  items().push_back(std::move(v));
  return a_.back();
}

Value& Value::insert(std::string_view key, Value v) {
  for (auto& m : members()) {
    if (m.key == key) {
      m.value = std::move(v);
      return m.value;
    }
  }
  o_.push_back(Member{std::string(key), std::move(v)});
  return o_.back().value;
}

const Value* Value::find(std::string_view key) const {
  for (const auto& m : members())
    if (m.key == key) return &m.value;
  return nullptr;
}

std::string Value::found() const {
  switch (type_) {
    case Type::Null: return "null";
    case Type::Bool: return b_ ? "boolean `true`" : "boolean `false`";
    case Type::UInt: return found_unsigned(u_);
    case Type::Int: return found_integer(i_);
    case Type::Float: return found_float(d_);
    case Type::String: return found_string(s_.view());
    case Type::Array: return "sequence";
    case Type::Object: return "map";
  }
  return {};
}

bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.b_ == b.b_;
    case Value::Type::UInt: return a.u_ == b.u_;
    case Value::Type::Int: return a.i_ == b.i_;
    case Value::Type::Float: return a.d_ == b.d_;
    case Value::Type::String: return a.s_ == b.s_;
    case Value::Type::Array: return a.a_ == b.a_;
    case Value::Type::Object: return a.o_ == b.o_;
  }
  return false;
}

namespace {

std::vector<Member> close_object(std::vector<std::string>& keys, std::vector<Value>& values, std::size_t kstart,
                                 std::size_t vstart, Duplicates mode) {
  const std::size_t n = keys.size() - kstart;
  std::vector<Member> members;
  members.reserve(n);
  if (mode == Duplicates::Keep || n < 2) {
    for (std::size_t i = 0; i < n; ++i) members.emplace_back(std::move(keys[kstart + i]), std::move(values[vstart + i]));
  } else if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i) {
      auto& key = keys[kstart + i];
      bool replaced = false;
      for (auto& m : members) {
        if (m.key == key) {
          m.value = std::move(values[vstart + i]);
          replaced = true;
          break;
        }
      }
      if (!replaced) members.emplace_back(std::move(key), std::move(values[vstart + i]));
    }
  } else {
    boost::unordered_flat_map<std::string_view, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto& key = keys[kstart + i];
      // Views into members' own keys: `members` never reallocates here.
      auto it = index.find(std::string_view(key));
      if (it == index.end()) {
        members.push_back(Member{std::move(key), std::move(values[vstart + i])});
        index.emplace(std::string_view(members.back().key), members.size() - 1);
      } else {
        members[it->second].value = std::move(values[vstart + i]);
      }
    }
  }
  keys.resize(kstart);
  values.resize(vstart);
  return members;
}

}  // namespace

std::expected<Value, Error> parse_value(Cursor& c, Duplicates mode) {
  struct Frame {
    bool object;
    std::size_t vstart;
    std::size_t kstart;
  };
  std::vector<Value> values;
  std::vector<std::string> keys;
  std::vector<Frame> frames;
  for (;;) {
    auto k = c.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    switch (*k) {
      case Kind::Null: {
        if (auto r = c.read_null(); !r) return std::unexpected(std::move(r.error()));
        values.emplace_back();
        break;
      }
      case Kind::Bool: {
        auto b = c.read_bool();
        if (!b) return std::unexpected(std::move(b.error()));
        values.push_back(Value::boolean(*b));
        break;
      }
      case Kind::Number: {
        auto n = c.read_number();
        if (!n) return std::unexpected(std::move(n.error()));
        values.push_back(Value::of(*n));
        break;
      }
      case Kind::String: {
        auto s = c.read_string();
        if (!s) return std::unexpected(std::move(s.error()));
        values.push_back(Value::string(*s));
        break;
      }
      case Kind::Array: {
        if (auto r = c.begin_array(); !r) return std::unexpected(std::move(r.error()));
        frames.push_back({false, values.size(), keys.size()});
        break;
      }
      case Kind::Object: {
        if (auto r = c.begin_object(); !r) return std::unexpected(std::move(r.error()));
        frames.push_back({true, values.size(), keys.size()});
        break;
      }
      case Kind::End: return std::unexpected(c.error_here("EOF while parsing a value"));
      case Kind::Other: return std::unexpected(c.error_at_peek("expected value"));
    }
    for (;;) {
      if (frames.empty()) return std::move(values.back());
      const Frame f = frames.back();
      if (f.object) {
        auto key = c.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (*key) {
          keys.emplace_back(**key);
          break;
        }
        frames.pop_back();
        Value obj = Value::object(close_object(keys, values, f.kstart, f.vstart, mode));
        values.push_back(std::move(obj));
      } else {
        auto more = c.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (*more) break;
        frames.pop_back();
        std::vector<Value> items(std::make_move_iterator(values.begin() + static_cast<std::ptrdiff_t>(f.vstart)),
                                 std::make_move_iterator(values.end()));
        values.resize(f.vstart);
        values.push_back(Value::array(std::move(items)));
      }
    }
  }
}

std::expected<Value, Error> parse_value(std::string_view text, Duplicates mode) {
  Cursor c(text);
  auto v = parse_value(c, mode);
  if (!v) return v;
  if (auto r = c.finish(); !r) return std::unexpected(std::move(r.error()));
  return v;
}

}  // namespace json
