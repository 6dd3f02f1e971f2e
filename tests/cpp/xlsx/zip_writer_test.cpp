// The zip writer: layout field by field, stored-or-deflated choice, limits,
// and a read back through our reader.
#include <gtest/gtest.h>

#include <random>

#include "xlsx/internal/le_bytes.h"
#include "xlsx/zip/reader.h"
#include "xlsx/zip/writer.h"
#include "zip_fixture.h"

namespace {

using namespace zip_fixture;
using xlsx::internal::le16;
using xlsx::internal::le32;
using xlsx::ZipWriteError;

Bytes write(xlsx::PackagePartList list) {
  auto r = xlsx::write_zip_package(std::move(list));
  EXPECT_TRUE(r.has_value());
  return r ? *r : Bytes{};
}

TEST(ZipWriter, EmptyListIsTheEndRecord) {
  Bytes expected = {0x50, 0x4B, 0x05, 0x06};
  expected.resize(22, 0);
  EXPECT_EQ(write({}), expected);
}

TEST(ZipWriter, ErrorTexts) {
  EXPECT_EQ(xlsx::zip_write_error_text(ZipWriteError::CompressionFailed), "Compression failed");
  EXPECT_EQ(xlsx::zip_write_error_text(ZipWriteError::EntryTooLarge), "File exceeds 4GB limit");
  EXPECT_EQ(xlsx::zip_write_error_text(ZipWriteError::InvalidFilename), "Invalid filename");
  EXPECT_EQ(xlsx::zip_write_error_text(ZipWriteError::ArchiveTooLarge), "Archive would exceed 4GB");
  EXPECT_EQ(xlsx::zip_write_error_text(ZipWriteError::TooManyEntries), "Too many entries (max 65535)");
}

// Fields of the local and central header of each entry, checked to agree.
struct Written {
  std::string name;
  std::uint16_t version, flags, method, time, date;
  std::uint32_t crc, csize, usize, offset;
};

std::vector<Written> entries_of(const Bytes& z) {
  const std::span<const std::uint8_t> d(z);
  const std::size_t eocd = z.size() - 22;
  EXPECT_EQ(le32(d, eocd), 0x06054b50u);
  EXPECT_EQ(le16(d, eocd + 8), le16(d, eocd + 10));
  EXPECT_EQ(le16(d, eocd + 20), 0);
  std::vector<Written> out;
  std::uint64_t p = le32(d, eocd + 16);
  EXPECT_EQ(p + le32(d, eocd + 12), eocd);
  for (int i = 0; i < le16(d, eocd + 10); ++i) {
    EXPECT_EQ(le32(d, p), 0x02014b50u);
    EXPECT_EQ(le16(d, p + 4), 0x031E);
    EXPECT_EQ(le32(d, p + 38), 0x81A40000u);
    Written w{std::string(z.begin() + p + 46, z.begin() + p + 46 + le16(d, p + 28)),
              le16(d, p + 6), le16(d, p + 8), le16(d, p + 10), le16(d, p + 12), le16(d, p + 14),
              le32(d, p + 16), le32(d, p + 20), le32(d, p + 24), le32(d, p + 42)};
    EXPECT_EQ(le16(d, p + 30) + le16(d, p + 32) + le16(d, p + 34) + le16(d, p + 36), 0);
    // The local header repeats bytes 6..29 of the central one (version needed to name length).
    EXPECT_EQ(le32(d, w.offset), 0x04034b50u);
    EXPECT_TRUE(std::equal(z.begin() + w.offset + 4, z.begin() + w.offset + 28, z.begin() + p + 6)) << w.name;
    EXPECT_EQ(le16(d, w.offset + 28), 0);
    out.push_back(w);
    p += 46 + w.name.size();
  }
  return out;
}

TEST(ZipWriter, LayoutAndStoredOrDeflated) {
  Bytes noise(4000);
  std::mt19937 rng(7);
  for (auto& b : noise) b = std::uint8_t(rng());
  const Bytes xml = bytes(std::string(3000, 'a'));
  xlsx::PackagePartList list;
  add_package_part(list, "xl/workbook.xml", xml);
  add_package_part(list, "empty", {});
  add_package_part(list, "xl/media/image1.png", noise);
  add_package_part(add_package_part(list, "two", bytes("ab")), "xl/workbook.xml", bytes("second copy"));
  list.default_options = 0x0100;  // compress flag clear
  add_package_part(list, "plain", xml);
  list.default_options = 0x0103;  // only the lowest bit counts
  add_package_part(list, "flag3", xml);

  const Bytes z = write(list);
  const auto e = entries_of(z);
  ASSERT_EQ(e.size(), 6u);
  struct Want {
    const char* name;
    std::uint16_t method, version;
  };
  const Want want[] = {{"xl/workbook.xml", 8, 20}, {"empty", 0, 10}, {"xl/media/image1.png", 0, 10},
                       {"two", 0, 10}, {"plain", 0, 10}, {"flag3", 8, 20}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(e[i].name, want[i].name);
    EXPECT_EQ(e[i].method, want[i].method) << want[i].name;
    EXPECT_EQ(e[i].version, want[i].version) << want[i].name;
    EXPECT_EQ(e[i].flags, 0) << want[i].name;
    EXPECT_EQ(e[i].time, 0);
    EXPECT_EQ(e[i].date, 0x5821);
    if (e[i].method == 0) EXPECT_EQ(e[i].csize, e[i].usize) << want[i].name;
  }
  EXPECT_EQ(e[0].offset, 0u);
  EXPECT_LT(e[0].csize, 3000u);
  EXPECT_EQ(e[0].crc, crc(xml));
  EXPECT_EQ(e[1].crc, 0u);
  EXPECT_EQ(e[1].usize, 0u);
  EXPECT_EQ(e[2].crc, crc(noise));

  auto archive = xlsx::read_central_directory(z);
  ASSERT_TRUE(archive);
  EXPECT_EQ(*xlsx::read_zip_entry(*archive, "xl/workbook.xml"), xml);
  EXPECT_EQ(*xlsx::read_zip_entry(*archive, "xl/media/image1.png"), noise);
  EXPECT_EQ(*xlsx::read_zip_entry(*archive, "flag3"), xml);
  for (const auto& entry : archive->entries) EXPECT_FALSE(entry.overlaps) << entry.name;

  // Fixed time stamps: the same parts give the same bytes.
  EXPECT_EQ(write(list), z);
}

TEST(ZipWriter, Names) {
  xlsx::PackagePartList list;
  const std::string longest(65'535, 'n');
  add_package_part(list, longest, bytes("x"));
  add_package_part(list, "/Lead/Slash/ünïcode.xml", bytes("y"));
  const auto e = entries_of(write(list));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].name, longest);
  EXPECT_EQ(e[1].name, "/Lead/Slash/ünïcode.xml");

  for (const std::string& bad : {std::string(), std::string(65'536, 'n')}) {
    xlsx::PackagePartList l;
    add_package_part(l, "fine", {});
    add_package_part(l, bad, {});
    EXPECT_EQ(xlsx::write_zip_package(std::move(l)).error(), ZipWriteError::InvalidFilename);
  }
}

TEST(ZipWriter, EntryCountLimit) {
  const auto many = [](std::size_t n) {
    xlsx::PackagePartList list;
    list.parts.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) add_package_part(list, "p" + std::to_string(i), {});
    return list;
  };
  auto full = xlsx::write_zip_package(many(65'535));
  ASSERT_TRUE(full);
  EXPECT_EQ(le16(*full, full->size() - 12), 65'535);
  EXPECT_EQ(xlsx::write_zip_package(many(65'536)).error(), ZipWriteError::TooManyEntries);
  auto with_dup = many(65'535);
  add_package_part(with_dup, "p7", bytes("dropped"));
  auto r = xlsx::write_zip_package(std::move(with_dup));
  ASSERT_TRUE(r);
  EXPECT_EQ(le16(*r, r->size() - 12), 65'535);
}

TEST(ZipWriter, LevelTheCompressorRefuses) {
  xlsx::PackagePartList list;
  list.default_options = 0x6401;  // level 100
  add_package_part(list, "a", bytes("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
  EXPECT_EQ(xlsx::write_zip_package(std::move(list)).error(), ZipWriteError::CompressionFailed);
}

}  // namespace
