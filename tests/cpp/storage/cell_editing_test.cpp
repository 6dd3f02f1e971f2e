// Editing one cell: input classification, typed values, the document form of
// the cell and the growth of the sheet's order arrays in one user transaction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/cell_editing.h"

namespace {

using values::CellValue;

// Same kind and same text: enough to tell the typed values apart here.
::testing::AssertionResult same_value(const CellValue& a, const CellValue& b) {
  if (a.tag() == b.tag() && a.display_text() == b.display_text()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.display_text() << " vs " << b.display_text();
}

TEST(CellEditing, ClassifiesInput) {
  struct Case {
    std::string input;
    CellValue value;
    std::optional<std::string> formula;
  };
  const std::vector<Case> cases = {
      {"", CellValue{}, std::nullopt},
      {"   ", CellValue{}, std::nullopt},
      {std::string("\0=A1", 4), CellValue::text(""), std::nullopt},
      {"=", CellValue{}, ""},
      {"  =A1+1 ", CellValue{}, "A1+1"},
      {" 42 ", CellValue::number(42), std::nullopt},
      {"-0", CellValue::number(0), std::nullopt},
      {"1e999", CellValue::error(values::CellErrorKind::Num), std::nullopt},
      {"-12.5%", CellValue::number(-0.125), std::nullopt},
      {"12,345,678.5", CellValue::number(12345678.5), std::nullopt},
      // Serials count the fictitious 29 February 1900: 1900-01-01 is 1, 1900-03-01 is 61.
      {"1900-01-01", CellValue::number(1), std::nullopt},
      {"3/1/1900", CellValue::number(61), std::nullopt},
      {"2024-01-15", CellValue::number(45306), std::nullopt},
      {"1,2345", CellValue::text("1,2345"), std::nullopt},
      {"FALSE", CellValue::boolean(false), std::nullopt},
      {"2024-02-29", CellValue::number(45351), std::nullopt},
      {"2023-02-29", CellValue::text("2023-02-29"), std::nullopt},
      {"12/31/1999", CellValue::number(36525), std::nullopt},
      {"#N/A text", CellValue::text("#N/A text"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = storage::classify_cell_input(c.input);
    EXPECT_TRUE(same_value(got.value, c.value)) << c.input;
    EXPECT_EQ(got.formula, c.formula) << c.input;
    if (c.input == "-0") {
      EXPECT_FALSE(std::signbit(got.value.as_number())) << c.input;
    }
  }
}

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";

TEST(CellEditing, WritesTheCellAndGrowsTheOrdersInOneUserTransaction) {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(
      std::string(R"({"sheets":[{"id":")") + kSheet + R"(","name":"S","rows":2,"cols":2,"cells":[]}]})");
  ASSERT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  ASSERT_TRUE(built.has_value());
  auto& e = *built->engine;
  const base::SheetId sheet{*base::parse_uuid(kSheet)};
  const base::CellId cell{0x77, 0};

  std::vector<std::string> origins;
  auto sub = e.storage.doc->on_update([&](const std::string&, const crdt::Origin& o) { origins.push_back(o.tag()); });
  auto reply = storage::set_cell(e, sheet, cell, 9, 4, "=1+2");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->patches, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(origins, std::vector<std::string>{std::string(document::key::kOriginUser)});

  const std::string sheet_hex = base::id_hex(sheet), cell_hex = base::id_hex(cell);
  auto sm = document::get_sheet_map(e.storage.sheets, sheet_hex);
  ASSERT_TRUE(sm.has_value());
  auto rows = document::read_string_array(*document::get_row_order_array(*sm));
  auto cols = document::read_string_array(*document::get_col_order_array(*sm));
  ASSERT_EQ(rows.size(), 10u);
  ASSERT_EQ(cols.size(), 5u);
  const std::string key = rows[9] + ":" + cols[4];
  auto grid = document::get_sheet_submap(e.storage.sheets, sheet_hex, document::key::kCellGrid);
  EXPECT_EQ(storage::cell_grid_lookup(*grid, rows[9], cols[4]), cell_hex);
  auto pos = document::get_sheet_submap(e.storage.sheets, sheet_hex, document::key::kCellPos);
  ASSERT_TRUE(pos.has_value());
  EXPECT_TRUE(pos->contains(cell_hex));
  EXPECT_EQ(storage::read_cell_at(e, sheet, 9, 4), "=1+2");
  EXPECT_TRUE(same_value(*e.mirror->value_at(sheet, 9, 4), CellValue::number(3)));
}

}  // namespace
