#include "crdt/internal/codec.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace crdt::internal {

namespace {
std::string eof(std::size_t need) {
  return fmt::format("unexpected end of buffer (needed {} more bytes)", need);
}
}  // namespace

void Encoder::var_int(std::uint64_t magnitude, bool negative) {
  std::uint8_t first = static_cast<std::uint8_t>(magnitude & 0x3f) | (negative ? 0x40 : 0);
  magnitude >>= 6;
  if (magnitude > 0) first |= 0x80;
  u8(first);
  while (magnitude > 0) {
    std::uint8_t b = magnitude & 0x7f;
    magnitude >>= 7;
    if (magnitude > 0) b |= 0x80;
    u8(b);
  }
}

void Encoder::any(const Any& v) {
  struct Visitor {
    Encoder& e;
    void operator()(const Undefined&) { e.u8(127); }
    void operator()(const Null&) { e.u8(126); }
    void operator()(bool b) { e.u8(b ? 120 : 121); }
    void operator()(double x) {
      // The peer's rule: small integers as varints, then float32 when exact.
      if (std::isfinite(x) && std::floor(x) == x && std::fabs(x) <= 2147483647.0) {
        e.u8(125);
        e.var_int(static_cast<std::uint64_t>(std::fabs(x)), std::signbit(x));
      } else if (static_cast<double>(static_cast<float>(x)) == x) {
        e.u8(124);
        e.be32(std::bit_cast<std::uint32_t>(static_cast<float>(x)));
      } else {
        e.u8(123);
        e.be64(std::bit_cast<std::uint64_t>(x));
      }
    }
    void operator()(const BigInt& b) {
      e.u8(122);
      e.be64(static_cast<std::uint64_t>(b.value));
    }
    void operator()(const std::string& s) {
      e.u8(119);
      e.var_string(s);
    }
    void operator()(const Bytes& b) {
      e.u8(116);
      e.var_uint(b.size());
      e.buf.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void operator()(const AnyList& l) {
      e.u8(117);
      e.var_uint(l.size());
      for (const Any& x : l) e.any(x);
    }
    void operator()(const AnyObject& o) {
      e.u8(118);
      e.var_uint(o.size());
      for (const auto& [k, x] : o) {
        e.var_string(k);
        e.any(x);
      }
    }
  };
  std::visit(Visitor{*this}, v.value);
}

std::expected<std::uint8_t, std::string> Decoder::u8() {
  if (pos_ >= data_.size()) return std::unexpected(eof(1));
  return static_cast<std::uint8_t>(data_[pos_++]);
}

std::expected<std::uint64_t, std::string> Decoder::var_uint() {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    if (pos_ >= data_.size()) return std::unexpected(eof(1));
    const auto b = static_cast<std::uint8_t>(data_[pos_++]);
    if (shift == 63 && (b & 0x7e) != 0) return std::unexpected(std::string("variable length integer out of range"));
    v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) return v;
    if (shift >= 63) return std::unexpected(std::string("variable length integer too long"));
  }
}

std::expected<std::uint32_t, std::string> Decoder::var_u32() {
  auto v = var_uint();
  if (!v) return std::unexpected(v.error());
  if (*v > 0xffffffffULL) return std::unexpected(std::string("integer does not fit 32 bits"));
  return static_cast<std::uint32_t>(*v);
}

std::expected<double, std::string> Decoder::var_int() {
  auto first = u8();
  if (!first) return std::unexpected(first.error());
  const bool negative = (*first & 0x40) != 0;
  std::uint64_t mag = *first & 0x3f;
  if (*first & 0x80) {
    for (int shift = 6;; shift += 7) {
      auto b = u8();
      if (!b) return std::unexpected(b.error());
      if (shift > 53) return std::unexpected(std::string("integer out of range"));
      mag |= static_cast<std::uint64_t>(*b & 0x7f) << shift;
      if ((*b & 0x80) == 0) break;
    }
  }
  if (mag > (1ULL << 53) - 1) return std::unexpected(std::string("integer out of range"));
  const double d = static_cast<double>(mag);
  return negative ? -d : d;
}

std::expected<std::string_view, std::string> Decoder::raw(std::size_t n) {
  if (n > left()) return std::unexpected(eof(n - left()));
  auto r = data_.substr(pos_, n);
  pos_ += n;
  return r;
}

std::expected<std::string_view, std::string> Decoder::var_bytes() {
  auto n = var_uint();
  if (!n) return std::unexpected(n.error());
  if (*n > left()) return std::unexpected(eof(*n - left()));
  return raw(static_cast<std::size_t>(*n));
}

std::expected<std::string_view, std::string> Decoder::var_string() {
  auto s = var_bytes();
  if (s && !valid_utf8(*s)) return std::unexpected(std::string("invalid UTF-8 in string"));
  return s;
}

std::expected<void, std::string> Decoder::check_count(std::uint64_t count, std::size_t min_bytes) const {
  if (count > left() / (min_bytes ? min_bytes : 1)) return std::unexpected(fmt::format("count {} exceeds the bytes left", count));
  return {};
}

std::expected<Any, std::string> Decoder::any(int depth) {
  if (depth > kMaxAnyDepth) return std::unexpected(std::string("value nested too deeply"));
  auto tag = u8();
  if (!tag) return std::unexpected(tag.error());
  switch (*tag) {
    case 127: return Any(Undefined{});
    case 126: return Any(Null{});
    case 125: {
      auto v = var_int();
      if (!v) return std::unexpected(v.error());
      return Any(*v);
    }
    case 124: {
      auto r = raw(4);
      if (!r) return std::unexpected(r.error());
      std::uint32_t bits = 0;
      for (char c : *r) bits = (bits << 8) | static_cast<std::uint8_t>(c);
      return Any(static_cast<double>(std::bit_cast<float>(bits)));
    }
    case 123:
    case 122: {
      auto r = raw(8);
      if (!r) return std::unexpected(r.error());
      std::uint64_t bits = 0;
      for (char c : *r) bits = (bits << 8) | static_cast<std::uint8_t>(c);
      if (*tag == 123) return Any(std::bit_cast<double>(bits));
      return Any(BigInt{static_cast<std::int64_t>(bits)});
    }
    case 121: return Any(false);
    case 120: return Any(true);
    case 119: {
      auto s = var_string();
      if (!s) return std::unexpected(s.error());
      return Any(std::string(*s));
    }
    case 118: {
      auto n = var_uint();
      if (!n) return std::unexpected(n.error());
      if (auto c = check_count(*n, 2); !c) return std::unexpected(c.error());
      AnyObject obj;
      obj.reserve(static_cast<std::size_t>(*n));
      for (std::uint64_t i = 0; i < *n; ++i) {
        auto k = var_string();
        if (!k) return std::unexpected(k.error());
        auto v = any(depth + 1);
        if (!v) return std::unexpected(v.error());
        obj.emplace_back(std::string(*k), std::move(*v));
      }
      return Any(std::move(obj));
    }
    case 117: {
      auto n = var_uint();
      if (!n) return std::unexpected(n.error());
      if (auto c = check_count(*n, 1); !c) return std::unexpected(c.error());
      AnyList list;
      list.reserve(static_cast<std::size_t>(*n));
      for (std::uint64_t i = 0; i < *n; ++i) {
        auto v = any(depth + 1);
        if (!v) return std::unexpected(v.error());
        list.push_back(std::move(*v));
      }
      return Any(std::move(list));
    }
    case 116: {
      auto b = var_bytes();
      if (!b) return std::unexpected(b.error());
      return Any(Bytes(b->begin(), b->end()));
    }
    default:
      return std::unexpected(fmt::format("unknown value tag {}", *tag));
  }
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<std::uint8_t>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += extra + 1;
  }
  return true;
}

namespace {
class JsonCheck {
 public:
  JsonCheck(std::string_view s, bool undef) : s_(s), undef_(undef) {}
  bool run() {
    ws();
    if (!value(0)) return false;
    ws();
    return p_ == s_.size();
  }

 private:
  void ws() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
  }
  bool lit(std::string_view w) {
    if (s_.substr(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  bool string() {
    if (p_ >= s_.size() || s_[p_] != '"') return false;
    ++p_;
    while (p_ < s_.size()) {
      const char c = s_[p_++];
      if (c == '"') return true;
      if (static_cast<std::uint8_t>(c) < 0x20) return false;
      if (c == '\\') {
        if (p_ >= s_.size()) return false;
        const char e = s_[p_++];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k)
            if (p_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[p_++]))) return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  bool digits() {
    const std::size_t b = p_;
    while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
    return p_ > b;
  }
  bool number() {
    if (p_ < s_.size() && s_[p_] == '-') ++p_;
    if (p_ < s_.size() && s_[p_] == '0') {
      ++p_;
    } else if (!digits()) {
      return false;
    }
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      if (!digits()) return false;
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      ++p_;
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
      if (!digits()) return false;
    }
    return true;
  }
  bool value(int depth) {
    if (depth > kMaxAnyDepth || p_ >= s_.size()) return false;
    const char c = s_[p_];
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++p_;
      ws();
      if (p_ < s_.size() && s_[p_] == close) return ++p_, true;
      for (;;) {
        ws();
        if (c == '{') {
          if (!string()) return false;
          ws();
          if (!lit(":")) return false;
          ws();
        }
        if (!value(depth + 1)) return false;
        ws();
        if (p_ < s_.size() && s_[p_] == ',') {
          ++p_;
          continue;
        }
        return lit(std::string_view(&close, 1));
      }
    }
    if (c == '"') return string();
    if (c == 't') return lit("true");
    if (c == 'f') return lit("false");
    if (c == 'n') return lit("null");
    if (c == 'u' && undef_ && depth == 0) return lit("undefined");
    return number();
  }
  std::string_view s_;
  bool undef_;
  std::size_t p_ = 0;
};
}  // namespace

bool valid_json(std::string_view s, bool allow_undefined) { return JsonCheck(s, allow_undefined).run(); }

}  // namespace crdt::internal
