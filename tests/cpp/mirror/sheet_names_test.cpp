#include "mirror/sheet_names.h"

#include <gtest/gtest.h>

#include "mirror_fixture.h"

namespace mirror_test {
namespace {

using mirror::resolve_sheet_id_by_name;

TEST(SheetNames, CaseCompositionAndFinalSigma) {
  CellMirror m;
  m.insert_sheet(kS1, "Sheet1", 1, 1);
  m.insert_sheet(kS2, "Caf\u00e9 \u039f\u03a3", 1, 1);  // precomposed é, capital sigma at the end
  for (const char* n : {"SHEET1", "sheet1", "Sheet1"}) EXPECT_EQ(resolve_sheet_id_by_name(m, n), kS1) << n;
  EXPECT_EQ(resolve_sheet_id_by_name(m, "cafe\u0301 \u03bf\u03c2"), kS2);  // e + combining acute, final sigma
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "Sheet"));
}

TEST(SheetNames, XmlReferencesAreDecodedOnlyAsAFallback) {
  CellMirror m;
  m.insert_sheet(kS1, "R&D", 1, 1);
  EXPECT_EQ(resolve_sheet_id_by_name(m, "R&amp;D"), kS1);
  EXPECT_EQ(resolve_sheet_id_by_name(m, "R&#38;D"), kS1);
  EXPECT_EQ(resolve_sheet_id_by_name(m, "R&#x26;D"), kS1);
  m.insert_sheet(kS2, "R&amp;D", 1, 1);
  EXPECT_EQ(resolve_sheet_id_by_name(m, "R&amp;D"), kS2);
  // Unknown or malformed references stay as written.
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "R&bogus;D"));
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "R&#xD800;D"));
}

TEST(SheetNames, RenameAndRemove) {
  CellMirror m;
  m.insert_sheet(kS1, "Alpha", 3, 3);
  m.write_cell(kS1, cell(1), 0, 0, num(1), nullptr);
  m.rename_sheet(kS1, "Beta");
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "alpha"));
  EXPECT_EQ(resolve_sheet_id_by_name(m, "BETA"), kS1);
  m.rename_sheet(kS2, "Gamma");  // unknown: nothing
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "Gamma"));
  m.remove_sheet(kS1);
  EXPECT_FALSE(m.position_of(cell(1)));
  EXPECT_FALSE(m.sheet_of(cell(1)));
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "Beta"));
  expect_consistent(m);
}

TEST(SheetNames, RemovingASheetDropsItsKeyEvenWhenAnotherSheetTookIt) {
  CellMirror m;
  m.insert_sheet(kS1, "Data", 1, 1);
  m.insert_sheet(kS2, "DATA", 1, 1);
  EXPECT_EQ(resolve_sheet_id_by_name(m, "data"), kS2);
  m.remove_sheet(kS1);
  EXPECT_FALSE(resolve_sheet_id_by_name(m, "data"));
  m.rename_sheet(kS2, "DATA");
  EXPECT_EQ(resolve_sheet_id_by_name(m, "data"), kS2);
}

TEST(SheetNames, MemoGivesTheSameKeysAfterClearing) {
  const std::string a = mirror::sheet_name_key("\u00c9T\u00c9");
  mirror::clear_sheet_name_key_memo();
  EXPECT_EQ(mirror::sheet_name_key("\u00c9T\u00c9"), a);
  EXPECT_EQ(a, "\u00e9t\u00e9");
}

}  // namespace
}  // namespace mirror_test
