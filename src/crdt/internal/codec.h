// Primitive readers and writers of the v1 update format: varints, strings,
// Any values. Every read is checked against the bytes that remain.
#pragma once
#include <cstdint>
#include <cstring>
#include <expected>
#include <string>
#include <string_view>

#include "crdt/any.h"

namespace crdt::internal {

class Encoder {
 public:
  std::string buf;

  void u8(std::uint8_t v) { buf.push_back(static_cast<char>(v)); }
  void var_uint(std::uint64_t v) {
    while (v >= 0x80) {
      buf.push_back(static_cast<char>(0x80 | (v & 0x7f)));
      v >>= 7;
    }
    buf.push_back(static_cast<char>(v));
  }
  // Sign-and-magnitude varint: 6 bits in the first byte beside the sign bit.
  void var_int(std::uint64_t magnitude, bool negative);
  void bytes(std::string_view b) { buf.append(b); }
  void var_string(std::string_view s) {
    var_uint(s.size());
    buf.append(s);
  }
  void be64(std::uint64_t v) {
    for (int i = 7; i >= 0; --i) u8(static_cast<std::uint8_t>(v >> (i * 8)));
  }
  void be32(std::uint32_t v) {
    for (int i = 3; i >= 0; --i) u8(static_cast<std::uint8_t>(v >> (i * 8)));
  }
  void any(const Any& v);
};

class Decoder {
 public:
  explicit Decoder(std::string_view data) : data_(data) {}

  std::size_t left() const { return data_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= data_.size(); }

  std::expected<std::uint8_t, std::string> u8();
  std::expected<std::uint64_t, std::string> var_uint();
  // A varuint that must fit in 32 bits (clocks, lengths, counts).
  std::expected<std::uint32_t, std::string> var_u32();
  std::expected<std::string_view, std::string> raw(std::size_t n);
  // Strict UTF-8, as the peer's decoder is.
  std::expected<std::string_view, std::string> var_string();
  std::expected<std::string_view, std::string> var_bytes();
  std::expected<Any, std::string> any(int depth = 0);
  // Checks that a count of items of at least min_bytes each fits in what is left.
  std::expected<void, std::string> check_count(std::uint64_t count, std::size_t min_bytes = 1) const;

 private:
  std::expected<double, std::string> var_int();
  std::string_view data_;
  std::size_t pos_ = 0;
};

bool valid_utf8(std::string_view s);
// JSON text as the peer would parse it (also accepts "undefined" where the
// legacy JSON content kind writes it).
bool valid_json(std::string_view s, bool allow_undefined);

inline constexpr int kMaxAnyDepth = 256;

}  // namespace crdt::internal
