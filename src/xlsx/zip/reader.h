// Reading a .xlsx package: the zip central directory over borrowed bytes and
// the content of one entry by name. Classic zip only (no ZIP64, no encryption).
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

enum class ZipErrorKind : std::uint8_t {
  InvalidArchive,
  FileNotFound,            // carries `name`
  DecompressionFailed,
  UnsupportedCompression,  // carries `method`
  CorruptedArchive,
  FileTooLarge,
  InvalidFormat,
  UnsupportedMethod,
  DataCorruption,
  UnexpectedEof,
};

struct ZipError {
  ZipErrorKind kind;
  std::string name{};        // FileNotFound only
  std::uint16_t method = 0;  // UnsupportedCompression only

  // "File not found: xl/workbook.xml", "Corrupted archive", ...
  std::string text() const;
  friend bool operator==(const ZipError&, const ZipError&) = default;
};

// One central-directory record that names a file (directories are dropped).
struct ZipEntry {
  std::string name;  // lossy UTF-8: invalid bytes become U+FFFD
  std::uint64_t local_header_offset = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t crc32 = 0;  // kept, never checked on reading
  std::uint16_t method = 0;
  // Its local header and data share bytes with another entry's: never read.
  bool overlaps = false;
};

// The entries in directory order over the caller's bytes, which must outlive it.
struct ZipArchive {
  std::vector<ZipEntry> entries;
  std::span<const std::uint8_t> data;
};

// Largest declared uncompressed size that is read (256 MiB).
inline constexpr std::uint64_t kMaxEntrySize = 268'435'456;

// Finds the end record (also with trailing bytes after it) and walks the
// directory; a wrong signature inside it ends the walk quietly.
std::expected<ZipArchive, ZipError> read_central_directory(std::span<const std::uint8_t> data);

// The content of the first entry with exactly this name (byte for byte).
// Names are lookup keys only; nothing here touches the file system.
std::expected<std::vector<std::uint8_t>, ZipError> read_zip_entry(const ZipArchive& archive,
                                                                  std::string_view name);

// The most an entry may inflate to: its declared size raised to 1 KiB, but never
// past 256 MiB nor past what DEFLATE can produce from `compressed_size` bytes.
std::uint64_t inflate_output_limit(std::uint64_t compressed_size, std::uint64_t declared_size);

// Inflates one raw DEFLATE stream into at most `inflate_output_limit` bytes, so
// a lying header never makes us commit memory for output that cannot come.
std::expected<std::vector<std::uint8_t>, ZipError> inflate_entry(std::span<const std::uint8_t> compressed,
                                                                 std::uint64_t declared_size);

}  // namespace xlsx
