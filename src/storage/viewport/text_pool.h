// The text tables of the viewport wire formats: each distinct text stored
// once, referred to by (offset, length). Lengths are 16 bits, so a longer text
// is stored cut to its longest prefix that ends on a character boundary.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirror/name_index.h"

namespace storage::wire {

struct TextRef {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
};

// The longest prefix of at most `max_bytes` bytes that does not split a
// UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

class TextPool {
 public:
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  TextRef intern(std::string_view text);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  boost::unordered_flat_map<std::string, std::uint32_t, mirror::TransparentStringHash, mirror::TransparentStringEq>
      offsets_;
};

}  // namespace storage::wire
