// The zip writer: local sections, central directory, end record.
#include "xlsx/zip/writer.h"

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "xlsx/internal/le_bytes.h"

namespace xlsx {

namespace {

using internal::put16;
using internal::put32;

constexpr std::uint16_t kDosDate = 0x5821;  // 1 January 2024
constexpr std::uint16_t kMadeByUnix30 = 0x031E;
constexpr std::uint32_t kRegularFileRwRR = 0x81A40000;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr std::size_t kMaxEntries = 65'535;

struct CentralRecord {
  std::string_view name;
  std::uint32_t offset, crc, stored_size, size;
  bool deflated;
};

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Shared by the local and the central header: version, flags, method, time,
// date, CRC-32, sizes and the name length.
void put_entry_fields(std::vector<std::uint8_t>& out, const CentralRecord& r) {
  put16(out, r.deflated ? 20 : 10);
  put16(out, 0);
  put16(out, r.deflated ? 8 : 0);
  put16(out, 0);
  put16(out, kDosDate);
  put32(out, r.crc);
  put32(out, r.stored_size);
  put32(out, r.size);
  put16(out, static_cast<std::uint16_t>(r.name.size()));
}

void put_name(std::vector<std::uint8_t>& out, std::string_view name) {
  out.insert(out.end(), name.begin(), name.end());
}

// Deflates `content` straight into `out` after its current end when that is
// strictly smaller; returns the compressed size, 0 when the part is stored.
std::expected<std::size_t, ZipWriteError> try_deflate(std::vector<std::uint8_t>& out, const PackagePart& part) {
  const auto& content = part.content;
  if (!(part.compress & 1) || content.empty()) return 0;
  std::unique_ptr<libdeflate_compressor, CompressorFree> comp(libdeflate_alloc_compressor(part.level));
  if (!comp) return std::unexpected(ZipWriteError::CompressionFailed);
  const std::size_t at = out.size();
  const std::size_t room = content.size() - 1;
  out.resize(at + room);
  // libdeflate answers 0 when the result does not fit in `room`: not smaller, so stored.
  const std::size_t n = libdeflate_deflate_compress(comp.get(), content.data(), content.size(), out.data() + at, room);
  out.resize(at + n);
  return n;
}

}  // namespace

std::string_view zip_write_error_text(ZipWriteError error) {
  switch (error) {
    case ZipWriteError::CompressionFailed: return "Compression failed";
    case ZipWriteError::EntryTooLarge: return "File exceeds 4GB limit";
    case ZipWriteError::InvalidFilename: return "Invalid filename";
    case ZipWriteError::ArchiveTooLarge: return "Archive would exceed 4GB";
    case ZipWriteError::TooManyEntries: return "Too many entries (max 65535)";
  }
  return "Compression failed";
}

PackagePartList& add_package_part(PackagePartList& list, std::string_view name, std::vector<std::uint8_t> content) {
  list.parts.push_back(PackagePart{std::string(name), std::move(content),
                                   static_cast<std::uint8_t>(list.default_options & 0xFF),
                                   static_cast<std::uint8_t>(list.default_options >> 8)});
  return list;
}

std::expected<std::vector<std::uint8_t>, ZipWriteError> write_zip_package(PackagePartList list) {
  std::vector<PackagePart> parts;
  {
    // Decide first, move after: the set views the names in place.
    std::vector<bool> keep(list.parts.size());
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < list.parts.size(); ++i) keep[i] = seen.insert(list.parts[i].name).second;
    parts.reserve(seen.size());
    for (std::size_t i = 0; i < list.parts.size(); ++i) {
      if (keep[i]) parts.push_back(std::move(list.parts[i]));
    }
  }
  if (parts.size() > kMaxEntries) return std::unexpected(ZipWriteError::TooManyEntries);

  std::uint64_t reserve = internal::kEndRecordSize;
  for (const auto& p : parts) reserve += 76 + p.name.size() + p.content.size();
  std::vector<std::uint8_t> out;
  out.reserve(reserve);
  std::vector<CentralRecord> records;
  records.reserve(parts.size());

  for (const auto& part : parts) {
    if (part.name.empty() || part.name.size() > 65'535) return std::unexpected(ZipWriteError::InvalidFilename);
    if (part.content.size() >= k4GiB) return std::unexpected(ZipWriteError::EntryTooLarge);
    const std::uint64_t offset = out.size();
    if (offset >= k4GiB) return std::unexpected(ZipWriteError::ArchiveTooLarge);

    CentralRecord r{part.name, static_cast<std::uint32_t>(offset),
                    static_cast<std::uint32_t>(libdeflate_crc32(0, part.content.data(), part.content.size())), 0,
                    static_cast<std::uint32_t>(part.content.size()), false};
    // The header goes first with placeholder sizes, patched once the data is known.
    put32(out, internal::kLocalHeaderSig);
    put_entry_fields(out, r);
    put16(out, 0);
    put_name(out, part.name);
    const auto deflated = try_deflate(out, part);
    if (!deflated) return std::unexpected(deflated.error());
    r.deflated = *deflated > 0;
    r.stored_size = r.deflated ? static_cast<std::uint32_t>(*deflated) : r.size;
    if (!r.deflated) out.insert(out.end(), part.content.begin(), part.content.end());
    std::vector<std::uint8_t> header;
    put_entry_fields(header, r);
    std::memcpy(out.data() + offset + 4, header.data(), header.size());
    records.push_back(r);
  }

  const std::uint64_t dir_start = out.size();
  if (dir_start >= k4GiB) return std::unexpected(ZipWriteError::ArchiveTooLarge);
  for (const auto& r : records) {
    put32(out, internal::kCentralHeaderSig);
    put16(out, kMadeByUnix30);
    put_entry_fields(out, r);
    put16(out, 0);  // extra
    put16(out, 0);  // comment
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    put32(out, kRegularFileRwRR);
    put32(out, r.offset);
    put_name(out, r.name);
  }
  const std::uint64_t dir_size = out.size() - dir_start;
  if (dir_size >= k4GiB) return std::unexpected(ZipWriteError::ArchiveTooLarge);
  put32(out, internal::kEndRecordSig);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(records.size()));
  put16(out, static_cast<std::uint16_t>(records.size()));
  put32(out, static_cast<std::uint32_t>(dir_size));
  put32(out, static_cast<std::uint32_t>(dir_start));
  put16(out, 0);
  return out;
}

}  // namespace xlsx
