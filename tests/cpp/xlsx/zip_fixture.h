// Hand-built zip archives for the reader's edge cases: every field settable,
// so damaged and unusual packages are spelled out byte for byte.
#pragma once
#include <libdeflate.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip_fixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes deflate_raw(const Bytes& in, int level = 6) {
  auto* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, in.size()));
  out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

inline std::uint32_t crc(const Bytes& b) { return libdeflate_crc32(0, b.data(), b.size()); }

struct Entry {
  std::string name;
  Bytes data;  // as stored in the archive
  std::uint16_t method = 0;
  std::optional<std::uint32_t> usize;  // default: data size
  std::uint32_t crc = 0;
  bool descriptor = false;            // flag bit 3: local sizes zero, descriptor after the data
  Bytes local_extra;                  // local header only
  std::optional<std::string> local_name;
  std::optional<std::uint32_t> offset;  // overrides the local header offset in the directory
  bool skip_local = false;              // directory record only
};

inline void put16(Bytes& o, std::uint32_t v) {
  o.push_back(std::uint8_t(v));
  o.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& o, std::uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
inline void append(Bytes& o, std::string_view s) { o.insert(o.end(), s.begin(), s.end()); }

struct Options {
  std::optional<std::uint16_t> count;  // end-record entry count
  Bytes comment;                       // with its length in the record
  Bytes trailing;                      // after the record, not counted
  std::optional<std::uint32_t> dir_offset;
  std::optional<std::uint32_t> dir_size;
};

inline Bytes build(const std::vector<Entry>& entries, const Options& opt = {}) {
  Bytes o;
  std::vector<std::uint32_t> offsets;
  for (const auto& e : entries) {
    offsets.push_back(std::uint32_t(o.size()));
    if (e.skip_local) continue;
    const std::string& lname = e.local_name ? *e.local_name : e.name;
    put32(o, 0x04034b50);
    put16(o, 20);
    put16(o, e.descriptor ? 8 : 0);
    put16(o, e.method);
    put16(o, 0);
    put16(o, 0);
    put32(o, e.descriptor ? 0 : e.crc);
    put32(o, e.descriptor ? 0 : std::uint32_t(e.data.size()));
    put32(o, e.descriptor ? 0 : e.usize.value_or(std::uint32_t(e.data.size())));
    put16(o, std::uint32_t(lname.size()));
    put16(o, std::uint32_t(e.local_extra.size()));
    append(o, lname);
    o.insert(o.end(), e.local_extra.begin(), e.local_extra.end());
    o.insert(o.end(), e.data.begin(), e.data.end());
    if (e.descriptor) {
      put32(o, 0x08074b50);
      put32(o, e.crc);
      put32(o, std::uint32_t(e.data.size()));
      put32(o, e.usize.value_or(std::uint32_t(e.data.size())));
    }
  }
  const std::uint32_t dir = std::uint32_t(o.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    put32(o, 0x02014b50);
    put16(o, 0x031E);
    put16(o, 20);
    put16(o, e.descriptor ? 8 : 0);
    put16(o, e.method);
    put16(o, 0);
    put16(o, 0);
    put32(o, e.crc);
    put32(o, std::uint32_t(e.data.size()));
    put32(o, e.usize.value_or(std::uint32_t(e.data.size())));
    put16(o, std::uint32_t(e.name.size()));
    put16(o, 0);
    put16(o, 0);
    put16(o, 0);
    put16(o, 0);
    put32(o, 0);
    put32(o, e.offset.value_or(offsets[i]));
    append(o, e.name);
  }
  const std::uint32_t dir_size = std::uint32_t(o.size()) - dir;
  put32(o, 0x06054b50);
  put16(o, 0);
  put16(o, 0);
  put16(o, opt.count.value_or(std::uint16_t(entries.size())));
  put16(o, opt.count.value_or(std::uint16_t(entries.size())));
  put32(o, opt.dir_size.value_or(dir_size));
  put32(o, opt.dir_offset.value_or(dir));
  put16(o, std::uint32_t(opt.comment.size()));
  o.insert(o.end(), opt.comment.begin(), opt.comment.end());
  o.insert(o.end(), opt.trailing.begin(), opt.trailing.end());
  return o;
}

}  // namespace zip_fixture
