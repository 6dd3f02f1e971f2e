#include "base/id.h"

#include <fmt/format.h>

namespace base {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void write_hex64(std::uint64_t v, char* out) {
  for (int i = 15; i >= 0; --i) {
    out[i] = kHexDigits[v & 0xF];
    v >>= 4;
  }
}

// The character at a 0-based byte index, decoded from UTF-8 for the message.
std::string char_at(std::string_view text, std::size_t index) {
  unsigned char c = static_cast<unsigned char>(text[index]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (index + len > text.size()) len = 1;
  return std::string(text.substr(index, len));
}

// Positions in messages are 1-based and count from the start of the whole text.
std::string invalid_char(std::string_view text, std::size_t index, std::size_t offset) {
  return fmt::format("invalid character: found `{}` at {}", char_at(text, index), index + 1 + offset);
}

}  // namespace

IdHexBuf encode_id_hex(Id128 id) {
  IdHexBuf buf;
  write_hex64(id.hi, buf.data());
  write_hex64(id.lo, buf.data() + 16);
  return buf;
}

std::string id_hex(Id128 id) {
  IdHexBuf buf = encode_id_hex(id);
  return std::string(buf.data(), buf.size());
}

std::optional<Id128> parse_id_hex(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  Id128 v;
  for (char c : text) {
    int d = hex_value(c);
    if (d < 0) return std::nullopt;
    if (v.hi >> 60) return std::nullopt;  // shifting in a digit would overflow 128 bits
    v.hi = (v.hi << 4) | (v.lo >> 60);
    v.lo = (v.lo << 4) | static_cast<std::uint64_t>(d);
  }
  return v;
}

std::expected<Id128, std::string> parse_uuid(std::string_view text) {
  std::size_t offset = 0;
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.size() >= kUrn.size() && text.substr(0, kUrn.size()) == kUrn) {
    text.remove_prefix(kUrn.size());
    offset = kUrn.size();
  } else if (!text.empty() && text.front() == '{') {
    if (text.back() != '}') {
      return std::unexpected(invalid_char(text, text.size() - 1, 0));
    }
    text = text.substr(1, text.size() - 2);
    offset = 1;
  }
  std::uint8_t bytes[16] = {};
  int nibbles = 0;
  if (text.find('-') == std::string_view::npos) {
    if (text.size() != 32) {
      for (std::size_t i = 0; i < text.size(); ++i)
        if (hex_value(text[i]) < 0) return std::unexpected(invalid_char(text, i, offset));
      return std::unexpected(fmt::format("invalid length: expected length 32 for simple format, found {}", text.size()));
    }
    for (std::size_t i = 0; i < 32; ++i) {
      int d = hex_value(text[i]);
      if (d < 0) return std::unexpected(invalid_char(text, i, offset));
      bytes[i / 2] = static_cast<std::uint8_t>((bytes[i / 2] << 4) | d);
    }
  } else {
    static constexpr std::size_t kGroupLen[5] = {8, 4, 4, 4, 12};
    std::size_t groups = 1;
    for (char c : text) groups += c == '-';
    if (groups != 5) return std::unexpected(fmt::format("invalid group count: expected 5, found {}", groups));
    std::size_t pos = 0;
    for (std::size_t g = 0; g < 5; ++g) {
      std::size_t end = text.find('-', pos);
      if (end == std::string_view::npos) end = text.size();
      for (std::size_t i = pos; i < end; ++i) {
        int d = hex_value(text[i]);
        if (d < 0) return std::unexpected(invalid_char(text, i, offset));
      }
      if (end - pos != kGroupLen[g]) {
        return std::unexpected(fmt::format("invalid group length in group {}: expected {}, found {}", g, kGroupLen[g], end - pos));
      }
      for (std::size_t i = pos; i < end; ++i) {
        bytes[nibbles / 2] = static_cast<std::uint8_t>((bytes[nibbles / 2] << 4) | hex_value(text[i]));
        ++nibbles;
      }
      pos = end + 1;
    }
  }
  Id128 v;
  for (int i = 0; i < 8; ++i) v.hi = (v.hi << 8) | bytes[i];
  for (int i = 8; i < 16; ++i) v.lo = (v.lo << 8) | bytes[i];
  return v;
}

std::string uuid_hyphenated(Id128 id) {
  IdHexBuf h = encode_id_hex(id);
  std::string_view s(h.data(), h.size());
  std::string out;
  out.reserve(36);
  out.append(s.substr(0, 8)).append("-").append(s.substr(8, 4)).append("-").append(s.substr(12, 4));
  out.append("-").append(s.substr(16, 4)).append("-").append(s.substr(20, 12));
  return out;
}

std::string debug_text(CellId id) { return "CellId(" + uuid_hyphenated(id.v) + ")"; }
std::string debug_text(SheetId id) { return "SheetId(" + uuid_hyphenated(id.v) + ")"; }

GridKeyBuf encode_grid_key(RowId row, ColId col) {
  GridKeyBuf buf;
  IdHexBuf r = encode_id_hex(row.v);
  IdHexBuf c = encode_id_hex(col.v);
  std::copy(r.begin(), r.end(), buf.begin());
  buf[32] = ':';
  std::copy(c.begin(), c.end(), buf.begin() + 33);
  return buf;
}

}  // namespace base
