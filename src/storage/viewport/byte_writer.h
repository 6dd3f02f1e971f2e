// Little-endian appends to a byte buffer, for the viewport wire formats.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace storage::wire {

template <class T>
void put(std::vector<std::uint8_t>& out, T v) {
  static_assert(std::endian::native == std::endian::little);
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}
inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) { put(out, v); }
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) { put(out, v); }
inline void put_f32(std::vector<std::uint8_t>& out, float v) { put(out, v); }
inline void put_f64(std::vector<std::uint8_t>& out, double v) { put(out, v); }
inline void put_bytes(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// Overwrites `v` at `at`, a place reserved earlier.
template <class T>
void patch(std::vector<std::uint8_t>& out, std::size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof(T));
}

}  // namespace storage::wire
