// The ordered value tree and its iterative parser.
#include "json/value.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/fault.h"

namespace json {

void Key::set_heap(std::string_view s) {
  ZUV_ASSERT(s.size() <= UINT32_MAX, "json key longer than 4 GiB");
  char* p = new char[s.size()];
  std::memcpy(p, s.data(), s.size());
  const auto n = static_cast<std::uint32_t>(s.size());
  std::memcpy(buf_, &p, sizeof p);
  std::memcpy(buf_ + sizeof p, &n, sizeof n);
  buf_[kLen] = static_cast<char>(kHeap);
}

void Key::release() noexcept {
  if (!is_heap()) return;
  char* p;
  std::memcpy(&p, buf_, sizeof p);
  delete[] p;
  std::memset(buf_, 0, sizeof buf_);
}

namespace {

using Block = Value::Block;

template <class T>
T* elements(Block* b) {
  return reinterpret_cast<T*>(b + 1);
}
template <class T>
const T* elements(const Block* b) {
  return reinterpret_cast<const T*>(b + 1);
}

template <class T>
Block* alloc_block(std::size_t cap) {
  ZUV_ASSERT(cap < UINT32_MAX, "json value: too many elements");
  auto* b = static_cast<Block*>(::operator new(sizeof(Block) + cap * sizeof(T)));
  b->size = 0;
  b->cap = static_cast<std::uint32_t>(cap);
  return b;
}

template <class T>
void free_block(Block* b) noexcept {
  if (!b) return;
  T* e = elements<T>(b);
  for (std::uint32_t i = 0; i < b->size; ++i) e[i].~T();
  ::operator delete(b);
}

// A block with room for one more element.
template <class T>
Block* room_for_one(Block* b) {
  const std::uint32_t size = b ? b->size : 0;
  if (b && size < b->cap) return b;
  Block* nb = alloc_block<T>(b ? std::size_t{b->cap} * 2 : 4);
  T* from = b ? elements<T>(b) : nullptr;
  T* to = elements<T>(nb);
  for (std::uint32_t i = 0; i < size; ++i) new (to + i) T(std::move(from[i]));
  nb->size = size;
  free_block<T>(b);
  return nb;
}

template <class T>
Block* block_of(std::vector<T>&& items) {
  if (items.empty()) return nullptr;
  Block* b = alloc_block<T>(items.size());
  T* e = elements<T>(b);
  for (std::size_t i = 0; i < items.size(); ++i) new (e + i) T(std::move(items[i]));
  b->size = static_cast<std::uint32_t>(items.size());
  return b;
}

template <class T>
Block* copy_block(const Block* from) {
  if (!from) return nullptr;
  Block* b = alloc_block<T>(from->size);
  const T* src = elements<T>(from);
  T* dst = elements<T>(b);
  for (std::uint32_t i = 0; i < from->size; ++i) {
    new (dst + i) T(src[i]);
    b->size = i + 1;  // a throwing copy leaves a block that frees cleanly
  }
  return b;
}

}  // namespace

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
  v.block_ = block_of(std::move(items));
  return v;
}

Value Value::object(std::vector<Member> members) {
  Value v;
  v.type_ = Type::Object;
  v.block_ = block_of(std::move(members));
  return v;
}

Value::Value(const Value& o) : type_(o.type_) {
  switch (type_) {
    case Type::String: new (&s_) base::SharedStr(o.s_); break;
    case Type::Array: block_ = nullptr; block_ = copy_block<Value>(o.block_); break;
    case Type::Object: block_ = nullptr; block_ = copy_block<Member>(o.block_); break;
    default: u_ = o.u_; break;
  }
}

Value& Value::operator=(const Value& o) {
  if (this != &o) *this = Value(o);
  return *this;
}

Value& Value::move_assign(Value&& o) noexcept {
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
    case Type::Array: free_block<Value>(block_); break;
    case Type::Object: free_block<Member>(block_); break;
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
std::span<const Value> Value::items() const {
  ZUV_ASSERT(type_ == Type::Array, "json::Value: not an array");
  return block_ ? std::span<const Value>(elements<Value>(block_), block_->size) : std::span<const Value>();
}
std::span<Value> Value::items() {
  ZUV_ASSERT(type_ == Type::Array, "json::Value: not an array");
  return block_ ? std::span<Value>(elements<Value>(block_), block_->size) : std::span<Value>();
}
std::span<const Member> Value::members() const {
  ZUV_ASSERT(type_ == Type::Object, "json::Value: not an object");
  return block_ ? std::span<const Member>(elements<Member>(block_), block_->size) : std::span<const Member>();
}
std::span<Member> Value::members() {
  ZUV_ASSERT(type_ == Type::Object, "json::Value: not an object");
  return block_ ? std::span<Member>(elements<Member>(block_), block_->size) : std::span<Member>();
}
std::size_t Value::size() const {
  ZUV_ASSERT(type_ == Type::Array || type_ == Type::Object, "json::Value: not an array or object");
  return block_ ? block_->size : 0;
}

Value& Value::push_back(Value v) {
  ZUV_ASSERT(type_ == Type::Array, "json::Value: not an array");
  block_ = room_for_one<Value>(block_);
  Value* slot = new (elements<Value>(block_) + block_->size) Value(std::move(v));
  ++block_->size;
  return *slot;
}

Value& Value::append(std::string_view key, Value v) {
  ZUV_ASSERT(type_ == Type::Object, "json::Value: not an object");
  block_ = room_for_one<Member>(block_);
  Member* slot = new (elements<Member>(block_) + block_->size) Member{Key(key), std::move(v)};
  ++block_->size;
  return slot->value;
}

Value& Value::insert(std::string_view key, Value v) {
  for (auto& m : members()) {
    if (m.key == key) {
      m.value = std::move(v);
      return m.value;
    }
  }
  return append(key, std::move(v));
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
    case Value::Type::Array: return std::ranges::equal(a.items(), b.items());
    case Value::Type::Object: return std::ranges::equal(a.members(), b.members());
  }
  return false;
}

std::expected<Value, Error> parse_value(Cursor& c, Duplicates mode) {
  struct Frame {
    bool object;
    std::size_t start;
  };
  // One stack for both: array elements carry an empty key; an object's member
  // is pushed at its key and takes its value when that is complete.
  std::vector<Member> stack;
  std::vector<Frame> frames;
  auto put = [&](Value&& v) __attribute__((always_inline)) {
    if (!frames.empty() && frames.back().object)
      stack.back().value = std::move(v);
    else
      stack.emplace_back(Key(), std::move(v));
  };
  auto close_array = [&](std::size_t start) {
    Value v;
    v.type_ = Value::Type::Array;
    const std::size_t n = stack.size() - start;
    if (n == 0) return v;
    v.block_ = alloc_block<Value>(n);
    Value* e = elements<Value>(v.block_);
    for (std::size_t i = 0; i < n; ++i) new (e + i) Value(std::move(stack[start + i].value));
    v.block_->size = static_cast<std::uint32_t>(n);
    stack.resize(start);
    return v;
  };
  auto close_object = [&](std::size_t start) {
    Value v;
    v.type_ = Value::Type::Object;
    const std::size_t n = stack.size() - start;
    if (n == 0) return v;
    v.block_ = alloc_block<Member>(n);
    Member* e = elements<Member>(v.block_);
    std::uint32_t& size = v.block_->size;
    if (mode == Duplicates::Keep || n < 2) {
      for (std::size_t i = 0; i < n; ++i) new (e + size++) Member(std::move(stack[start + i]));
    } else if (n <= 16) {
      // Keys are looked for among the earlier ones only when a cheap mark of
      // their length and first byte has been seen before.
      std::uint64_t marks = 0;
      for (std::size_t i = 0; i < n; ++i) {
        Member& m = stack[start + i];
        const std::string_view k = m.key.view();
        const std::uint64_t mark = std::uint64_t{1}
                                   << ((k.size() * 7 + (k.empty() ? 0u : static_cast<unsigned char>(k[0]))) & 63);
        const bool maybe_seen = (marks & mark) != 0;
        marks |= mark;
        Member* same = maybe_seen ? std::find_if(e, e + size, [&](const Member& x) { return x.key == m.key; }) : e + size;
        if (same != e + size)
          same->value = std::move(m.value);
        else
          new (e + size++) Member(std::move(m));
      }
    } else {
      // Views into the block's own keys, which never move here.
      boost::unordered_flat_map<std::string_view, std::uint32_t> index;
      index.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        Member& m = stack[start + i];
        auto found = index.find(m.key.view());
        if (found != index.end()) {
          e[found->second].value = std::move(m.value);
        } else {
          new (e + size) Member(std::move(m));
          index.emplace(e[size].key.view(), size);
          ++size;
        }
      }
    }
    stack.resize(start);
    return v;
  };
  // A lone scalar needs no stacks.
  auto first = c.peek();
  if (!first) return std::unexpected(std::move(first.error()));
  switch (*first) {
    case Kind::Null:
      if (auto r = c.read_null(); !r) return std::unexpected(std::move(r.error()));
      return Value();
    case Kind::Bool: {
      auto b = c.read_bool();
      if (!b) return std::unexpected(std::move(b.error()));
      return Value::boolean(*b);
    }
    case Kind::Number: {
      auto n = c.read_number();
      if (!n) return std::unexpected(std::move(n.error()));
      return Value::of(*n);
    }
    case Kind::String: {
      auto s = c.read_string();
      if (!s) return std::unexpected(std::move(s.error()));
      return Value::string(*s);
    }
    default: break;
  }
  for (;;) {
    auto k = c.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    switch (*k) {
      case Kind::Null: {
        if (auto r = c.read_null(); !r) return std::unexpected(std::move(r.error()));
        put(Value());
        break;
      }
      case Kind::Bool: {
        auto b = c.read_bool();
        if (!b) return std::unexpected(std::move(b.error()));
        put(Value::boolean(*b));
        break;
      }
      case Kind::Number: {
        auto n = c.read_number();
        if (!n) return std::unexpected(std::move(n.error()));
        put(Value::of(*n));
        break;
      }
      case Kind::String: {
        auto s = c.read_string();
        if (!s) return std::unexpected(std::move(s.error()));
        put(Value::string(*s));
        break;
      }
      case Kind::Array: {
        if (auto r = c.begin_array(); !r) return std::unexpected(std::move(r.error()));
        frames.push_back({false, stack.size()});
        break;
      }
      case Kind::Object: {
        if (auto r = c.begin_object(); !r) return std::unexpected(std::move(r.error()));
        frames.push_back({true, stack.size()});
        break;
      }
      case Kind::End: return std::unexpected(c.error_here("EOF while parsing a value"));
      case Kind::Other: return std::unexpected(c.error_at_peek("expected value"));
    }
    for (;;) {
      if (frames.empty()) return std::move(stack.back().value);
      const Frame f = frames.back();
      if (f.object) {
        auto key = c.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (*key) {
          stack.emplace_back(**key, Value());
          break;
        }
        frames.pop_back();
        put(close_object(f.start));
      } else {
        auto more = c.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (*more) break;
        frames.pop_back();
        put(close_array(f.start));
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
