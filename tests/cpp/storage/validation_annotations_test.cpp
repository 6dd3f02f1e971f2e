// Edits checked against column schemas: the annotations an edit's report
// carries, with a schema store set directly on the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "storage/cell_editing.h"
#include "storage/pending_changes.h"
#include "storage/validation_annotations.h"

namespace {

using model::SchemaValueType;
using scheduler::ValidationCode;
using scheduler::ValidationSeverity;

const base::SheetId kSheet{0, 1};
const base::SheetId kOther{0, 2};
base::CellId cell_at(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
  return base::CellId{0x100 * sheet + col, row};
}

// Column A plain values, column B filled rows 1-3, C empty; the second sheet
// holds a column B of its own.
std::unique_ptr<storage::StorageEngine> book() {
  auto cell = [](std::uint32_t sheet, std::uint32_t row, std::uint32_t col, const char* value) {
    return "{\"cellId\":\"" + base::uuid_hyphenated(cell_at(sheet, row, col).v) + "\",\"row\":" + std::to_string(row) +
           ",\"col\":" + std::to_string(col) + ",\"value\":" + value + "}";
  };
  const std::string text =
      "{\"sheets\":[{\"id\":\"" + base::uuid_hyphenated(kSheet.v) + "\",\"name\":\"S\",\"rows\":10,\"cols\":4,\"cells\":[" +
      cell(1, 0, 0, "5") + "," + cell(1, 1, 0, "\"abc\"") + "," + cell(1, 0, 1, "1") + "," + cell(1, 1, 1, "2") + "," +
      cell(1, 2, 1, "3") + "]},{\"id\":\"" + base::uuid_hyphenated(kOther.v) +
      "\",\"name\":\"T\",\"rows\":10,\"cols\":4,\"cells\":[" + cell(2, 0, 1, "9") + "]}]}";
  return engine_test::from_snapshot(text);
}

model::ColumnSchema schema_of(SchemaValueType type, std::optional<std::string> formula = std::nullopt) {
  model::ColumnSchema s;
  s.id = "s";
  s.name = "Col";
  s.type = type;
  if (formula) {
    s.constraints.emplace();
    s.constraints->formula = std::move(formula);
  }
  return s;
}

std::vector<scheduler::ValidationAnnotation> edit(storage::StorageEngine& e, std::uint32_t row, std::uint32_t col,
                                                  const char* input, base::SheetId sheet = kSheet) {
  const std::uint32_t ordinal = sheet == kSheet ? 1 : 2;
  auto reply = storage::set_cell(e, sheet, cell_at(ordinal, row, col), row, col, input);
  EXPECT_TRUE(reply.has_value()) << reply.error().text();
  return reply ? reply->result.recalc.validation_annotations : std::vector<scheduler::ValidationAnnotation>{};
}

TEST(ValidationAnnotations, ChangedCellsAgainstTheirColumnsSchema) {
  auto e = book();
  ASSERT_TRUE(e);
  e->schema_map.emplace();
  storage::put_map_schema(*e->schema_map, *e, kSheet, 0, schema_of(SchemaValueType::Number));

  EXPECT_TRUE(edit(*e, 0, 2, "7").empty());  // column C has no schema

  auto valid = edit(*e, 0, 0, "7");
  ASSERT_EQ(valid.size(), 1u);
  EXPECT_EQ(valid[0].cell_id, base::id_hex(cell_at(1, 0, 0)));
  EXPECT_EQ(valid[0].sheet_id, "00000000000000000000000000000001");
  EXPECT_EQ(valid[0].row, 0u);
  EXPECT_EQ(valid[0].column, 0u);
  EXPECT_TRUE(valid[0].errors.empty());
  EXPECT_EQ(valid[0].expected_type, SchemaValueType::Number);
  EXPECT_EQ(valid[0].actual_type, SchemaValueType::Integer);

  auto wrong = edit(*e, 1, 0, "xyz");
  ASSERT_EQ(wrong.size(), 1u);
  ASSERT_EQ(wrong[0].errors.size(), 1u);
  EXPECT_EQ(wrong[0].errors[0].code, ValidationCode::TypeMismatch);
  EXPECT_EQ(wrong[0].errors[0].message, "Expected Number, got String");

  EXPECT_TRUE(edit(*e, 0, 0, "").empty());  // a cleared cell
}

TEST(ValidationAnnotations, FormulaConstraintOutcomes) {
  struct Case {
    const char* formula;
    bool evaluates;
    bool holds;
  };
  const Case cases[] = {
      {"=1+", false, false},     {"=0", true, false},     {"=\"\"", true, false}, {"=2", true, true},
      {"=\"x\"", true, true},    {"=A1>3", true, true},   {"=A1>9", true, false}, {"=1/0", true, false},
      {"=FALSE", true, false},   {"=Z1", true, false},    {"={1,0}", true, true},
  };
  for (const auto& c : cases) {
    auto e = book();
    ASSERT_TRUE(e);
    e->schema_map.emplace();
    storage::put_map_schema(*e->schema_map, *e, kSheet, 2, schema_of(SchemaValueType::Any, c.formula));
    auto got = edit(*e, 0, 2, "7");
    ASSERT_EQ(got.size(), 1u) << c.formula;
    if (c.holds) {
      EXPECT_TRUE(got[0].errors.empty()) << c.formula;
      continue;
    }
    ASSERT_EQ(got[0].errors.size(), 1u) << c.formula;
    const auto& err = got[0].errors[0];
    EXPECT_EQ(err.code, ValidationCode::Formula);
    if (c.evaluates) {
      EXPECT_EQ(err.message, std::string("Formula constraint failed: ") + c.formula);
      EXPECT_EQ(err.severity, ValidationSeverity::Error);
    } else {
      EXPECT_EQ(err.message, std::string("Formula constraint could not be evaluated: ") + c.formula);
      EXPECT_EQ(err.severity, ValidationSeverity::Warning);
    }
  }
}

TEST(ValidationAnnotations, TypeIssuesComeBeforeTheFormulaWarning) {
  auto e = book();
  ASSERT_TRUE(e);
  e->schema_map.emplace();
  storage::put_map_schema(*e->schema_map, *e, kSheet, 2, schema_of(SchemaValueType::Number, "=("));
  auto got = edit(*e, 0, 2, "text");
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].errors.size(), 2u);
  EXPECT_EQ(got[0].errors[0].code, ValidationCode::TypeMismatch);
  EXPECT_EQ(got[0].errors[1].message, "Formula constraint could not be evaluated: =(");
}

TEST(ValidationAnnotations, EditingAFormulaColumnRechecksItsOtherFilledCells) {
  auto e = book();
  ASSERT_TRUE(e);
  e->schema_map.emplace();
  // B on both sheets, and A of the first: the order of the store decides the
  // order of the re-checks (sheet identity, then column).
  storage::put_map_schema(*e->schema_map, *e, kSheet, 1, schema_of(SchemaValueType::Number, "=B1<3"));
  storage::put_map_schema(*e->schema_map, *e, kSheet, 0, schema_of(SchemaValueType::Any, "=TRUE"));
  storage::put_map_schema(*e->schema_map, *e, kOther, 1, schema_of(SchemaValueType::Number, "=1"));
  auto got = edit(*e, 1, 1, "8");
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
  for (const auto& a : got) {
    EXPECT_EQ(a.sheet_id, base::id_hex(kSheet));
    places.emplace_back(a.row, a.column);
  }
  // The edited B2 first; then column A's filled cells, then B1 and B3.
  EXPECT_EQ(places, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {0, 0}, {1, 0}, {0, 1}, {2, 1}}));
  // B1 is 1 (< 3): every cell of the column is judged by the same formula.
  for (const auto& a : got)
    if (a.column == 1) {
      EXPECT_TRUE(a.errors.empty()) << a.row;
    }
  // Clearing B1 re-checks the rest without B1.
  auto cleared = edit(*e, 0, 1, "");
  places.clear();
  for (const auto& a : cleared) places.emplace_back(a.row, a.column);
  EXPECT_EQ(places, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {1, 0}, {1, 1}, {2, 1}}));
  // An empty B1 reads as 0, which is below 3.
  for (const auto& a : cleared) EXPECT_TRUE(a.errors.empty()) << a.row << "," << a.column;
}

TEST(ValidationAnnotations, CellsTheMirrorDoesNotKnowAreSkipped) {
  auto e = book();
  ASSERT_TRUE(e);
  storage::ColumnSchemaStore store;
  store[{kSheet, 0}] = schema_of(SchemaValueType::Number);
  const base::CellId known = cell_at(1, 0, 0), unknown{0xdead, 0xbeef};
  auto got = storage::build_validation_annotations(*e, std::vector<base::CellId>{unknown, known}, store);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cell_id, base::id_hex(known));
}

TEST(ValidationAnnotations, AStoreWithNothingToSayStillReplacesTheList) {
  auto e = book();
  ASSERT_TRUE(e);
  e->schema_map.emplace();
  scheduler::RecalcResult r;
  r.validation_annotations.push_back({});
  storage::set_pending_recalc(*e, r);
  EXPECT_TRUE(r.validation_annotations.empty());
  e->schema_map.reset();
  r.validation_annotations.push_back({});
  storage::set_pending_recalc(*e, r);
  EXPECT_EQ(r.validation_annotations.size(), 1u);
}

}  // namespace
