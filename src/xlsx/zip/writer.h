// Writing a .xlsx package: named parts laid out as a classic zip archive in
// memory. The output is deterministic (fixed time stamps, no extra fields).
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

struct PackagePart {
  std::string name;                   // 1 to 65,535 bytes, written as they stand
  std::vector<std::uint8_t> content;  // below 4 GiB
  std::uint8_t compress = 1;          // lowest bit: deflate when that makes the entry smaller
  std::uint8_t level = 1;             // DEFLATE level (1 is the fastest)
};

struct PackagePartList {
  std::vector<PackagePart> parts;
  // Stamped on each part as it is added: compress flag in the low byte, level in the high byte.
  std::uint16_t default_options = 0x0101;
};

enum class ZipWriteError : std::uint8_t {
  CompressionFailed,
  EntryTooLarge,
  InvalidFilename,
  ArchiveTooLarge,
  TooManyEntries,
};

// "Compression failed", "File exceeds 4GB limit", ...
std::string_view zip_write_error_text(ZipWriteError error);

// Appends a part with the list's default options; returns the list for chaining.
PackagePartList& add_package_part(PackagePartList& list, std::string_view name, std::vector<std::uint8_t> content);

// Lays out the parts (the first of each name wins; later ones are dropped
// silently) and returns the archive bytes. Consumes the list either way.
std::expected<std::vector<std::uint8_t>, ZipWriteError> write_zip_package(PackagePartList list);

}  // namespace xlsx
