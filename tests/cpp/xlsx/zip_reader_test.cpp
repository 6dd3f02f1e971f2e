// The zip reader: central directory, entry lookup, inflation limits and the
// hostile archives (bombs, overlapping entries, truncation).
#include <gtest/gtest.h>

#include "xlsx/zip/reader.h"
#include "zip_fixture.h"

namespace {

using namespace zip_fixture;
using xlsx::ZipErrorKind;

std::vector<std::string> names_of(const Bytes& zip) {
  auto archive = xlsx::read_central_directory(zip);
  EXPECT_TRUE(archive.has_value());
  std::vector<std::string> out;
  if (archive) {
    for (const auto& e : archive->entries) out.push_back(e.name);
  }
  return out;
}

// Reads `name` from the package; the error text when it fails.
std::string read_text(const Bytes& zip, std::string_view name) {
  auto archive = xlsx::read_central_directory(zip);
  if (!archive) return "open: " + archive.error().text();
  auto r = xlsx::read_zip_entry(*archive, name);
  if (!r) return "error: " + r.error().text();
  return std::string(r->begin(), r->end());
}

TEST(ZipError, Texts) {
  EXPECT_EQ((xlsx::ZipError{ZipErrorKind::FileNotFound, "a/b.xml"}.text()), "File not found: a/b.xml");
  EXPECT_EQ((xlsx::ZipError{ZipErrorKind::UnsupportedCompression, {}, 12}.text()), "Unsupported compression method: 12");
  EXPECT_EQ(xlsx::ZipError{ZipErrorKind::InvalidFormat}.text(), "Invalid ZIP format");
  EXPECT_EQ(xlsx::ZipError{ZipErrorKind::UnsupportedMethod}.text(), "Unsupported compression method");
  EXPECT_EQ(xlsx::ZipError{ZipErrorKind::DataCorruption}.text(), "Data corruption detected");
}

TEST(ZipCentralDirectory, FailuresOfTheWholeArchive) {
  struct Case {
    const char* what;
    Bytes zip;
    std::string text;
  };
  Bytes far_back = build({});
  far_back.resize(far_back.size() + 65'536, 0);  // record now beyond the window
  Bytes name_past_end = build({{.name = "abcdef", .skip_local = true}});
  name_past_end[28] = 200;  // the directory record's name length
  const std::vector<Case> cases = {
      {"21 bytes", Bytes(21, 0), "Unexpected end of archive"},
      {"no signature", Bytes(100, 0), "Invalid ZIP archive"},
      {"signature too far back", far_back, "Invalid ZIP archive"},
      {"directory past the end", build({}, {.dir_offset = 10, .dir_size = 20}), "Corrupted archive"},
      {"name past the end", name_past_end, "Corrupted archive"},
  };
  for (const auto& c : cases) {
    auto r = xlsx::read_central_directory(c.zip);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().text(), c.text) << c.what;
  }
}

TEST(ZipCentralDirectory, FindsTheEndRecord) {
  EXPECT_TRUE(names_of(build({})).empty());
  EXPECT_EQ(build({}).size(), 22u);
  // Bytes after the record: found by the second pass.
  EXPECT_EQ(names_of(build({{.name = "a"}}, {.trailing = bytes("junkjunk")})), std::vector<std::string>{"a"});
  // The largest comment puts the record exactly at L - 65,557.
  EXPECT_EQ(names_of(build({{.name = "a"}}, {.comment = Bytes(65'535, 'c')})), std::vector<std::string>{"a"});
  // A fake record inside the comment does not fit exactly; the real one does.
  Bytes comment = build({});
  comment.push_back('x');
  EXPECT_EQ(names_of(build({{.name = "real"}}, {.comment = comment})), std::vector<std::string>{"real"});
}

TEST(ZipCentralDirectory, WalkOfTheRecords) {
  const std::vector<Entry> three = {{.name = "xl/"}, {.name = "a"}, {.name = "xl/worksheets/"}, {.name = "b"}, {.name = "c"}};
  EXPECT_EQ(names_of(build(three)), (std::vector<std::string>{"a", "b", "c"}));
  // Directories do not count towards n.
  EXPECT_EQ(names_of(build(three, {.count = 2})), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(names_of(build(three, {.count = 40})), (std::vector<std::string>{"a", "b", "c"}));
  // A directory shorter than one header is empty, not an error.
  EXPECT_TRUE(names_of(build({{.name = "a"}}, {.dir_size = 45})).empty());
  // A wrong signature ends the walk quietly.
  Bytes z = build({{.name = "a"}, {.name = "b"}});
  z[z.size() - 22 - 47] = 'X';
  EXPECT_EQ(names_of(z), std::vector<std::string>{"a"});
  // Invalid UTF-8 becomes U+FFFD and is found only under that name.
  Bytes bad = build({{.name = "x\xFFy", .data = bytes("v")}});
  EXPECT_EQ(names_of(bad), std::vector<std::string>{"x\xEF\xBF\xBDy"});
  EXPECT_EQ(read_text(bad, "x\xEF\xBF\xBDy"), "v");
  EXPECT_EQ(read_text(bad, "x\xFFy"), "error: File not found: x\xFFy");
}

TEST(ZipCentralDirectory, SizesAreKeptAsTheyStand) {
  auto archive = xlsx::read_central_directory(build({{.name = "big", .usize = 0xFFFFFFFF, .crc = 0xDEADBEEF}}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->entries[0].uncompressed_size, 4'294'967'295u);
  EXPECT_EQ(archive->entries[0].crc32, 0xDEADBEEFu);
  EXPECT_EQ(xlsx::read_zip_entry(*archive, "big").error().kind, ZipErrorKind::FileTooLarge);
}

TEST(ZipEntry, StoredAndDeflated) {
  const Bytes text = bytes(std::string(5000, 'x') + "tail");
  const Bytes z = build({
      {.name = "stored", .data = bytes("hello"), .crc = crc(bytes("hello"))},
      {.name = "deflated", .data = deflate_raw(text), .method = 8, .usize = 5004, .crc = crc(text)},
      {.name = "empty"},
      {.name = "badcrc", .data = bytes("data"), .crc = 1},
      {.name = "size differs", .data = bytes("abc"), .usize = 99},
      {.name = "shorter", .data = deflate_raw(bytes("short")), .method = 8, .usize = 5000},
      {.name = "descriptor", .data = deflate_raw(text), .method = 8, .usize = 5004, .crc = crc(text), .descriptor = true},
      {.name = "local lengths", .data = bytes("after"), .local_extra = Bytes(7, 0), .local_name = std::string("longer name")},
      {.name = "../../etc/passwd", .data = bytes("only a key")},
  });
  EXPECT_EQ(read_text(z, "stored"), "hello");
  EXPECT_EQ(read_text(z, "deflated"), std::string(text.begin(), text.end()));
  EXPECT_EQ(read_text(z, "empty"), "");
  EXPECT_EQ(read_text(z, "badcrc"), "data");
  EXPECT_EQ(read_text(z, "size differs"), "abc");
  EXPECT_EQ(read_text(z, "shorter"), "short");
  EXPECT_EQ(read_text(z, "descriptor"), std::string(text.begin(), text.end()));
  EXPECT_EQ(read_text(z, "local lengths"), "after");
  EXPECT_EQ(read_text(z, "../../etc/passwd"), "only a key");
  EXPECT_EQ(read_text(z, "Stored"), "error: File not found: Stored");
  EXPECT_EQ(read_text(z, "/stored"), "error: File not found: /stored");
}

TEST(ZipEntry, Failures) {
  const Bytes zeros(2000, '0');
  const Bytes cut = [&] {
    Bytes d = deflate_raw(bytes(std::string(3000, 'q') + "0123456789abcdefghij"), 0);
    d.resize(d.size() / 2);
    return d;
  }();
  const Bytes z = build({
      {.name = "m12", .data = bytes("x"), .method = 12},
      {.name = "m14", .data = bytes("x"), .method = 14},
      {.name = "cut", .data = cut, .method = 8, .usize = 3020},
      {.name = "garbage", .data = Bytes(50, 0xFF), .method = 8, .usize = 100},
      {.name = "exact limit", .data = bytes("ok"), .usize = 268'435'456},
      {.name = "one over", .data = bytes("x"), .usize = 268'435'457, .offset = 0x7FFFFFFF},
      {.name = "dup", .data = bytes("first"), .offset = 0x7FFFFFFF},
      {.name = "dup", .data = bytes("second")},
      {.name = "zero 1000", .data = deflate_raw(Bytes(1000, '0')), .method = 8, .usize = 0},
      {.name = "zero 2000", .data = deflate_raw(zeros), .method = 8, .usize = 0},
  });
  EXPECT_EQ(read_text(z, "m12"), "error: Unsupported compression method: 12");
  EXPECT_EQ(read_text(z, "m14"), "error: Unsupported compression method: 14");
  EXPECT_EQ(read_text(z, "cut"), "error: Decompression failed");
  EXPECT_EQ(read_text(z, "garbage"), "error: Decompression failed");
  EXPECT_EQ(read_text(z, "exact limit"), "ok");
  EXPECT_EQ(read_text(z, "one over"), "error: File too large");
  EXPECT_EQ(read_text(z, "dup"), "error: Corrupted archive");
  EXPECT_EQ(read_text(z, "zero 1000"), std::string(1000, '0'));
  EXPECT_EQ(read_text(z, "zero 2000"), "error: Decompression failed");
}

TEST(ZipEntry, BadLocalHeaders) {
  const Bytes good = build({{.name = "a", .data = bytes("abc")}});
  const auto at = [&](std::uint32_t offset) {
    Bytes z = build({{.name = "a", .data = bytes("abc")}, {.name = "b", .offset = offset, .skip_local = true}});
    return read_text(z, "b");
  };
  const std::uint32_t end_of_a = 30 + 1 + 3;
  EXPECT_EQ(at(1), "error: Corrupted archive");  // no signature there
  EXPECT_EQ(at(0xFFFFFFF0), "error: Corrupted archive");
  {
    // Offset 29 bytes before the end of the package.
    Bytes z = build({{.name = "b", .offset = 0, .skip_local = true}});
    const std::uint32_t off = std::uint32_t(z.size() - 29);  // the offset field does not change the size
    z = build({{.name = "b", .offset = off, .skip_local = true}});
    ASSERT_EQ(z.size() - off, 29u);
    EXPECT_EQ(read_text(z, "b"), "error: Corrupted archive");
  }
  {
    // Data running past the package: the local header claims a huge extra field.
    Bytes z = good;
    z[28] = 0xFF;
    z[29] = 0xFF;
    EXPECT_EQ(read_text(z, "a"), "error: Corrupted archive");
  }
  {
    // Compressed size beyond the package.
    Bytes z = build({{.name = "a", .data = bytes("abc")}});
    z[end_of_a + 20] = 0xFF;
    z[end_of_a + 21] = 0xFF;
    EXPECT_EQ(read_text(z, "a"), "error: Corrupted archive");
  }
}

// A zip bomb of the overlapping kind: many directory records share one
// compressed kernel. Every record touching shared bytes is refused; the
// others still read.
TEST(ZipEntry, OverlappingEntriesAreRefused) {
  const Bytes kernel = deflate_raw(Bytes(100'000, 'z'));
  std::vector<Entry> bomb = {{.name = "kernel", .data = kernel, .method = 8, .usize = 100'000}};
  for (int i = 0; i < 3; ++i) {
    bomb.push_back({.name = "alias" + std::to_string(i), .data = kernel, .method = 8, .usize = 100'000,
                    .offset = 0, .skip_local = true});
  }
  bomb.push_back({.name = "clean", .data = bytes("fine")});
  // skip_local entries take no room, so "clean" sits right after the kernel.
  const Bytes packed = build(bomb);
  EXPECT_EQ(read_text(packed, "kernel"), "error: Corrupted archive");
  EXPECT_EQ(read_text(packed, "alias2"), "error: Corrupted archive");
  EXPECT_EQ(read_text(packed, "clean"), "fine");

  // A local header quoted inside another entry's stored data overlaps too.
  Bytes inner = build({{.name = "inner", .data = bytes("payload")}});
  inner.resize(30 + 5 + 7);
  Bytes quoting = build({{.name = "outer", .data = inner}, {.name = "inner", .data = bytes("payload"), .offset = 30 + 5, .skip_local = true}});
  EXPECT_EQ(read_text(quoting, "outer"), "error: Corrupted archive");
  EXPECT_EQ(read_text(quoting, "inner"), "error: Corrupted archive");
}

TEST(ZipInflate, OutputLimit) {
  // Declared size raised to 1 KiB, capped at 256 MiB and at 1032 bytes per compressed byte.
  EXPECT_EQ(xlsx::inflate_output_limit(100, 0), 1024u);
  EXPECT_EQ(xlsx::inflate_output_limit(100, 5000), 5000u);
  EXPECT_EQ(xlsx::inflate_output_limit(10, 268'435'456), 1032u * 10 + 1024);
  EXPECT_EQ(xlsx::inflate_output_limit(1'000'000, 268'435'456), 268'435'456u);
  EXPECT_EQ(xlsx::inflate_output_limit(0, 1'000'000), 1024u);
}

TEST(ZipInflate, BombsAreRefused) {
  // 64 MiB of zeros in about 64 KiB: the declared size is the only allowance.
  const Bytes big(64u << 20, 0);
  const Bytes packed = deflate_raw(big, 9);
  ASSERT_LT(packed.size(), 200'000u);
  EXPECT_EQ(xlsx::inflate_entry(packed, 1 << 20).error().kind, ZipErrorKind::DecompressionFailed);
  auto ok = xlsx::inflate_entry(packed, big.size());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->size(), big.size());
  // The densest stream stays within the per-byte bound, so a true declared size always fits.
  EXPECT_LE(big.size(), xlsx::inflate_output_limit(packed.size(), 268'435'456));
  EXPECT_TRUE(xlsx::inflate_entry({}, 10).has_value() == false);
}

}  // namespace
