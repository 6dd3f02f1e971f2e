// Packages from our writer opened by other readers: Python's zipfile (every
// CRC-32 checked) and openpyxl (a minimal hand-built workbook).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "xlsx/zip/writer.h"

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string sheet_xml(int rows) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  xml += R"(<row r="1"><c r="A1" t="inlineStr"><is><t>hello</t></is></c><c r="B1"><v>42.5</v></c></row>)";
  for (int r = 2; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 3) +
           "</v></c></row>";
  }
  return xml + "</sheetData></worksheet>";
}

TEST(ZipInterop, PythonZipfileAndOpenpyxlReadOurPackage) {
  xlsx::PackagePartList list;
  add_package_part(list, "[Content_Types].xml", bytes(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(</Types>)"));
  add_package_part(list, "_rels/.rels", bytes(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)"));
  add_package_part(list, "xl/workbook.xml", bytes(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
  add_package_part(list, "xl/_rels/workbook.xml.rels", bytes(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(</Relationships>)"));
  add_package_part(list, "xl/worksheets/sheet1.xml", bytes(sheet_xml(5000)));
  add_package_part(list, "xl/media/blob.bin", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  auto zip = xlsx::write_zip_package(std::move(list));
  ASSERT_TRUE(zip);

  const auto dir = std::filesystem::path(testing::TempDir()) / "zuv_zip_interop";
  std::filesystem::create_directories(dir);
  const auto book = dir / "book.xlsx";
  std::ofstream(book, std::ios::binary).write(reinterpret_cast<const char*>(zip->data()), zip->size());
  const auto script = dir / "check.py";
  std::ofstream(script) << R"(import sys, zipfile, openpyxl
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    assert z.testzip() is None, "bad CRC"
    infos = {i.filename: i for i in z.infolist()}
    assert infos["xl/worksheets/sheet1.xml"].compress_type == zipfile.ZIP_DEFLATED
    assert infos["xl/media/blob.bin"].compress_type == zipfile.ZIP_STORED
    assert len(infos) == 6
wb = openpyxl.load_workbook(path)
ws = wb["Data"]
assert wb.sheetnames == ["Data"], wb.sheetnames
assert ws["A1"].value == "hello", ws["A1"].value
assert ws["B1"].value == 42.5
assert ws["A5000"].value == 15000
assert ws.max_row == 5000
)";
  const std::string cmd = "/usr/bin/python3 " + script.string() + " " + book.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::filesystem::remove_all(dir);
}

}  // namespace
