#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pivot/dataset.h"

namespace pivot {
namespace {

using model::PivotDataType;
using values::CellErrorKind;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }
const CellValue kNull;

TEST(PivotDataset, MissingCellsReadAsNull) {
  PivotDataset d{{{txt("a"), txt("b")}, {num(1)}}};
  EXPECT_EQ(d.row_count(), 2u);
  EXPECT_TRUE(d.at(1, 1).is_null());
  EXPECT_TRUE(d.at(5, 0).is_null());
  EXPECT_EQ(d.at(1, 0).as_number(), 1);
}

TEST(BuildPivotDataset, NamesAndIds) {
  PivotDataset d{{{txt("Region"), kNull, num(2024), CellValue::boolean(true), CellValue::error(CellErrorKind::Na),
                   txt("Region"), txt(" padded ")}}};
  const auto fields = build_pivot_dataset(d);
  std::vector<std::string> names, ids;
  for (const auto& f : fields) {
    names.push_back(f.name);
    ids.push_back(f.id);
    EXPECT_EQ(f.data_type, PivotDataType::String);  // no data rows
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Region", "Column 2", "2024", "TRUE", "#N/A", "Region", " padded "}));
  EXPECT_EQ(ids, (std::vector<std::string>{"field_0", "field_1", "field_2", "field_3", "field_4", "field_5",
                                           "field_6"}));
  EXPECT_EQ(fields[6].source_column, 6u);
  EXPECT_TRUE(build_pivot_dataset(PivotDataset{}).empty());
  EXPECT_TRUE(build_pivot_dataset(PivotDataset{{{}, {num(1)}}}).empty());
}

// One column per case: its data values below a header.
PivotDataType inferred(std::vector<CellValue> column) {
  PivotDataset d{{{txt("h")}}};
  for (CellValue& v : column) d.rows.push_back({std::move(v)});
  return build_pivot_dataset(d).at(0).data_type;
}

TEST(BuildPivotDataset, TypeVotes) {
  const CellValue date = txt("2024-01-15");
  struct Case {
    std::vector<CellValue> column;
    PivotDataType want;
  };
  const std::vector<Case> cases = {
      {{num(1), num(2), num(3), txt("a"), txt("b"), txt("c")}, PivotDataType::Number},  // tie to number
      {{date, date, num(1), num(2)}, PivotDataType::Number},
      {{date, date, date, num(1), num(2)}, PivotDataType::Date},
      {{txt("x"), CellValue::boolean(true), CellValue::boolean(false)}, PivotDataType::Boolean},
      {{CellValue::error(CellErrorKind::Div0), txt("x")}, PivotDataType::String},  // tie: text before error
      {{CellValue::error(CellErrorKind::Div0), kNull, kNull}, PivotDataType::Error},
      {{kNull, kNull}, PivotDataType::String},
      {{CellValue::column_array({num(1)}), CellValue::column_array({num(2)}), num(1)}, PivotDataType::String},
      {{txt("1/5/2024"), txt("12/31/99"), num(3)}, PivotDataType::Date},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(inferred(cases[i].column), cases[i].want) << "case " << i;
}

TEST(BuildPivotDataset, DateLikeTexts) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"2024-01-15", true}, {"2024-01-15T08:30", true}, {"2024-1-15", false}, {"2024-01-1", false},
      {"1/5/2024", true},   {"12/31/99", true},         {"1/5/202", false},   {"1/5/2024 10:00", false},
      {"123/1/2024", false}, {"1//2024", false},        {"01/05/24", true},   {"date", false},
  };
  for (const auto& [text, date_like] : cases)
    EXPECT_EQ(inferred({txt(text)}), date_like ? PivotDataType::Date : PivotDataType::String) << text;
}

TEST(BuildPivotDataset, ShortRowsDoNotChangeTheType) {
  PivotDataset d{{{txt("a"), txt("b")}, {txt("x"), num(1)}, {txt("y")}, {txt("z")}}};
  const auto fields = build_pivot_dataset(d);
  EXPECT_EQ(fields[0].data_type, PivotDataType::String);
  EXPECT_EQ(fields[1].data_type, PivotDataType::Number);
}

}  // namespace
}  // namespace pivot
