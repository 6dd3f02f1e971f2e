// The end record, the central directory walk and the overlap check.
#include <algorithm>
#include <optional>

#include "xlsx/infra/xml.h"
#include "xlsx/internal/le_bytes.h"
#include "xlsx/zip/reader.h"

namespace xlsx {

namespace {

using internal::le16;
using internal::le32;

constexpr std::uint64_t kMaxCommentSpan = internal::kEndRecordSize + 65'535;

std::optional<std::uint64_t> find_end_record(std::span<const std::uint8_t> d) {
  const std::uint64_t len = d.size();
  const std::uint64_t high = len - internal::kEndRecordSize;
  const std::uint64_t low = len >= kMaxCommentSpan ? len - kMaxCommentSpan : 0;
  // Exact fit first, so a signature inside a comment does not win over the real record.
  for (std::uint64_t p = high + 1; p-- > low;) {
    if (le32(d, p) == internal::kEndRecordSig && p + internal::kEndRecordSize + le16(d, p + 20) == len) return p;
  }
  for (std::uint64_t p = high + 1; p-- > low;) {
    if (le32(d, p) == internal::kEndRecordSig) return p;
  }
  return std::nullopt;
}

// Byte span [start, end) of an entry's local header and data, when readable.
struct Span {
  std::uint64_t start, end;
  std::size_t index;
};

std::optional<Span> local_span(std::span<const std::uint8_t> d, const ZipEntry& e, std::size_t index) {
  const std::uint64_t len = d.size();
  const std::uint64_t off = e.local_header_offset;
  if (off > len || len - off < internal::kLocalHeaderSize || le32(d, off) != internal::kLocalHeaderSig) return std::nullopt;
  const std::uint64_t start = off + internal::kLocalHeaderSize + le16(d, off + 26) + le16(d, off + 28);
  if (start > len || e.compressed_size > len - start) return std::nullopt;
  return Span{off, start + e.compressed_size, index};
}

// Entries that share bytes are what a zip bomb is built from (one kernel of
// compressed data referenced many times); such entries are refused one by one.
void mark_overlaps(std::span<const std::uint8_t> d, std::vector<ZipEntry>& entries) {
  std::vector<Span> spans;
  spans.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (auto s = local_span(d, entries[i], i)) spans.push_back(*s);
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
  std::uint64_t max_end = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const bool after_prev = i == 0 || spans[i].start >= max_end;
    const bool before_next = i + 1 == spans.size() || spans[i].end <= spans[i + 1].start;
    if (!after_prev || !before_next) entries[spans[i].index].overlaps = true;
    max_end = std::max(max_end, spans[i].end);
  }
}

}  // namespace

std::expected<ZipArchive, ZipError> read_central_directory(std::span<const std::uint8_t> d) {
  const std::uint64_t len = d.size();
  if (len < internal::kEndRecordSize) return std::unexpected(ZipError{ZipErrorKind::UnexpectedEof});
  const auto eocd = find_end_record(d);
  if (!eocd) return std::unexpected(ZipError{ZipErrorKind::InvalidArchive});

  const std::uint16_t count = le16(d, *eocd + 10);
  const std::uint64_t dir_size = le32(d, *eocd + 12);
  const std::uint64_t dir_start = le32(d, *eocd + 16);
  if (dir_start + dir_size > len) return std::unexpected(ZipError{ZipErrorKind::CorruptedArchive});
  const std::uint64_t dir_end = dir_start + dir_size;

  ZipArchive archive;
  archive.data = d;
  archive.entries.reserve(count);
  if (dir_size >= internal::kCentralHeaderSize) {
    // dir_end <= len and every p below keeps p + 46 <= dir_end, so the fixed fields are in bounds.
    for (std::uint64_t p = dir_start; archive.entries.size() < count;) {
      if (le32(d, p) != internal::kCentralHeaderSig) break;
      const std::uint64_t name_len = le16(d, p + 28);
      const std::uint64_t extra_len = le16(d, p + 30);
      const std::uint64_t comment_len = le16(d, p + 32);
      if (p + internal::kCentralHeaderSize + name_len > len) return std::unexpected(ZipError{ZipErrorKind::CorruptedArchive});
      ZipEntry e;
      e.name = utf8_lossy(std::string_view(reinterpret_cast<const char*>(d.data() + p + internal::kCentralHeaderSize), name_len));
      e.method = le16(d, p + 10);
      e.crc32 = le32(d, p + 16);
      e.compressed_size = le32(d, p + 20);
      e.uncompressed_size = le32(d, p + 24);
      e.local_header_offset = le32(d, p + 42);
      if (!e.name.ends_with('/')) archive.entries.push_back(std::move(e));
      const std::uint64_t next = p + internal::kCentralHeaderSize + name_len + extra_len + comment_len;
      if (next + internal::kCentralHeaderSize > dir_end) break;
      p = next;
    }
  }
  mark_overlaps(d, archive.entries);
  return archive;
}

}  // namespace xlsx
