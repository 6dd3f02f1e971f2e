// Reading one entry: local header checks, stored copy or raw DEFLATE.
#include <libdeflate.h>

#include <algorithm>
#include <memory>

#include "base/fault.h"
#include "xlsx/internal/le_bytes.h"
#include "xlsx/zip/reader.h"

namespace xlsx {

namespace {

// One DEFLATE length code (2 bits at best) emits at most 258 bytes, so a byte
// of input yields at most 1032 bytes of output; the KiB covers block headers.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kMinOutputLimit = 1024;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

std::unexpected<ZipError> fail(ZipErrorKind kind) { return std::unexpected(ZipError{kind}); }

}  // namespace

std::string ZipError::text() const {
  switch (kind) {
    case ZipErrorKind::InvalidArchive: return "Invalid ZIP archive";
    case ZipErrorKind::FileNotFound: return "File not found: " + name;
    case ZipErrorKind::DecompressionFailed: return "Decompression failed";
    case ZipErrorKind::UnsupportedCompression: return "Unsupported compression method: " + std::to_string(method);
    case ZipErrorKind::CorruptedArchive: return "Corrupted archive";
    case ZipErrorKind::FileTooLarge: return "File too large";
    case ZipErrorKind::InvalidFormat: return "Invalid ZIP format";
    case ZipErrorKind::UnsupportedMethod: return "Unsupported compression method";
    case ZipErrorKind::DataCorruption: return "Data corruption detected";
    case ZipErrorKind::UnexpectedEof: return "Unexpected end of archive";
  }
  base::fault("ZipError: unknown kind");
}

std::uint64_t inflate_output_limit(std::uint64_t compressed_size, std::uint64_t declared_size) {
  const std::uint64_t bound = compressed_size > (kMaxEntrySize / kMaxInflateRatio)
                                  ? kMaxEntrySize
                                  : kMaxInflateRatio * compressed_size + kMinOutputLimit;
  return std::min({std::max(declared_size, kMinOutputLimit), kMaxEntrySize, bound});
}

std::expected<std::vector<std::uint8_t>, ZipError> inflate_entry(std::span<const std::uint8_t> compressed,
                                                                 std::uint64_t declared_size) {
  const std::uint64_t limit = inflate_output_limit(compressed.size(), declared_size);
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> dec(libdeflate_alloc_decompressor());
  if (!dec) throw std::bad_alloc();
  // One pass into a buffer of the full limit: libdeflate fails with
  // INSUFFICIENT_SPACE rather than write past it, and BAD_DATA on a cut stream.
  std::vector<std::uint8_t> out(limit);
  std::size_t produced = 0;
  const auto rc = libdeflate_deflate_decompress(dec.get(), compressed.data(), compressed.size(), out.data(),
                                                out.size(), &produced);
  if (rc != LIBDEFLATE_SUCCESS) return fail(ZipErrorKind::DecompressionFailed);
  out.resize(produced);
  if (out.capacity() - produced > produced / 8 + 4096) out.shrink_to_fit();
  return out;
}

std::expected<std::vector<std::uint8_t>, ZipError> read_zip_entry(const ZipArchive& archive, std::string_view name) {
  const auto it = std::find_if(archive.entries.begin(), archive.entries.end(),
                               [&](const ZipEntry& e) { return e.name == name; });
  if (it == archive.entries.end()) return std::unexpected(ZipError{ZipErrorKind::FileNotFound, std::string(name)});
  const ZipEntry& e = *it;
  if (e.uncompressed_size > kMaxEntrySize) return fail(ZipErrorKind::FileTooLarge);

  const auto d = archive.data;
  const std::uint64_t len = d.size();
  const std::uint64_t off = e.local_header_offset;
  if (off > len || len - off < internal::kLocalHeaderSize) return fail(ZipErrorKind::CorruptedArchive);
  if (internal::le32(d, off) != internal::kLocalHeaderSig) return fail(ZipErrorKind::CorruptedArchive);
  // The local header's own lengths place the data; its sizes may be zero (data descriptor).
  const std::uint64_t start =
      off + internal::kLocalHeaderSize + internal::le16(d, off + 26) + internal::le16(d, off + 28);
  if (start > len || e.compressed_size > len - start) return fail(ZipErrorKind::CorruptedArchive);
  if (e.overlaps) return fail(ZipErrorKind::CorruptedArchive);

  const auto body = d.subspan(start, e.compressed_size);
  switch (e.method) {
    case 0: return std::vector<std::uint8_t>(body.begin(), body.end());
    case 8: return inflate_entry(body, e.uncompressed_size);
    default: return std::unexpected(ZipError{ZipErrorKind::UnsupportedCompression, {}, e.method});
  }
}

}  // namespace xlsx
