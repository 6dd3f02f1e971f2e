#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fill/fill_range.h"

namespace fill {
namespace {

using values::CellValue;

// Source cells of a rectangle, row-major; cells not given are empty.
FillInput input(FillRect source, FillRect target, std::map<std::pair<std::uint32_t, std::uint32_t>, CellValue> cells,
                FillDirection dir = FillDirection::Down, AutoFillMode mode = AutoFillMode::Auto) {
  FillInput in;
  in.names = english_name_lists();
  in.source = source;
  in.target = target;
  in.direction = dir;
  in.mode = mode;
  for (std::uint32_t r = source.start_row; r <= source.end_row; ++r)
    for (std::uint32_t c = source.start_col; c <= source.end_col; ++c) {
      FillSourceCell cell;
      cell.row = r;
      cell.col = c;
      if (auto it = cells.find({r, c}); it != cells.end()) cell.value = it->second;
      in.source_cells.push_back(std::move(cell));
    }
  return in;
}

CellValue num(double v) { return CellValue::number(v); }

// "r,c=value" for each value write, in result order.
std::vector<std::string> writes(const FillResult& r) {
  std::vector<std::string> out;
  for (const FillCell& c : r.cells) {
    std::string v = c.kind == FillCellKind::Value     ? c.value.display_text()
                    : c.kind == FillCellKind::Formula ? "f"
                                                      : "fmt";
    out.push_back(std::to_string(c.row) + "," + std::to_string(c.col) + "=" + v);
  }
  return out;
}

using V = std::vector<std::string>;

TEST(FillRange, ModesOnASingleNumber) {
  auto in = input({0, 0, 0, 0}, {1, 0, 3, 0}, {{{0, 0}, num(1)}});
  FillResult auto_fill = fill_range(in);
  EXPECT_EQ(auto_fill.pattern.kind, FillPatternKind::Copy);
  EXPECT_EQ(writes(auto_fill), (V{"1,0=1", "2,0=1", "3,0=1"}));
  in.mode = AutoFillMode::Series;
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=2", "2,0=3", "3,0=4"}));
  in.step_value = 5;
  FillResult stepped = fill_range(in);
  EXPECT_EQ(writes(stepped), (V{"1,0=6", "2,0=11", "3,0=16"}));
  EXPECT_EQ(stepped.pattern.kind, FillPatternKind::Linear);
  EXPECT_EQ(stepped.filled_count, 3u);
  in.mode = AutoFillMode::GrowthTrend;  // ignores the step value
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=2", "2,0=4", "3,0=8"}));
  in.mode = AutoFillMode::LinearTrend;
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=6", "2,0=11", "3,0=16"}));
  in.mode = AutoFillMode::Days;
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=2", "2,0=3", "3,0=4"}));
  in.mode = AutoFillMode::Months;
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=32", "2,0=61", "3,0=92"}));  // 1 Feb, 1 Mar, 1 Apr 1900
  in.mode = AutoFillMode::Weekdays;  // serial 1 is a Sunday
  EXPECT_EQ(writes(fill_range(in)), (V{"1,0=2", "2,0=3", "3,0=4"}));
  in.mode = AutoFillMode::Years;
  EXPECT_EQ(fill_range(in).pattern.date_unit, DateUnit::Year);

  auto text = input({0, 0, 0, 0}, {1, 0, 2, 0}, {{{0, 0}, CellValue::text("x")}}, FillDirection::Down,
                    AutoFillMode::Series);
  FillResult no_number = fill_range(text);
  EXPECT_EQ(no_number.pattern.kind, FillPatternKind::Copy);
  EXPECT_EQ(writes(no_number), (V{"1,0=x", "2,0=x"}));
}

TEST(FillRange, CopyInFourDirections) {
  auto down = input({0, 0, 1, 0}, {2, 0, 5, 0}, {{{0, 0}, num(10)}, {{1, 0}, num(20)}}, FillDirection::Down,
                    AutoFillMode::Copy);
  EXPECT_EQ(writes(fill_range(down)), (V{"2,0=10", "3,0=20", "4,0=10", "5,0=20"}));
  auto up = input({2, 0, 3, 0}, {0, 0, 1, 0}, {{{2, 0}, num(10)}, {{3, 0}, num(20)}}, FillDirection::Up,
                  AutoFillMode::Copy);
  EXPECT_EQ(writes(fill_range(up)), (V{"0,0=10", "1,0=20"}));
  auto right = input({0, 0, 0, 1}, {0, 2, 0, 4}, {{{0, 0}, CellValue::text("Mon")}, {{0, 1}, CellValue::text("Tue")}},
                     FillDirection::Right);
  FillResult r = fill_range(right);
  EXPECT_EQ(r.pattern.kind, FillPatternKind::WeekdayShort);
  EXPECT_EQ(writes(r), (V{"0,2=Wed", "0,3=Thu", "0,4=Fri"}));
  auto left = input({0, 3, 0, 4}, {0, 0, 0, 2}, {{{0, 3}, num(4)}, {{0, 4}, num(6)}}, FillDirection::Left);
  left.hidden_cols = {0};  // serials 4, 6 are a day series
  EXPECT_EQ(writes(fill_range(left)), (V{"0,1=0", "0,2=2"}));
  // Cells without a source (left of a vertical fill) are passed over.
  auto beside = input({0, 1, 0, 1}, {1, 0, 1, 1}, {{{0, 1}, num(3)}});
  EXPECT_EQ(writes(fill_range(beside)), (V{"1,1=3"}));
}

TEST(FillRange, OverlapHiddenLinesAndMerges) {
  // A target holding the source writes outside it; the series is shortened by the overlap.
  auto contain = input({1, 0, 2, 0}, {0, 0, 4, 0}, {{{1, 0}, num(0)}, {{2, 0}, num(2)}});
  // Rows above the source have no source for a fill down.
  EXPECT_EQ(writes(fill_range(contain)), (V{"3,0=4", "4,0=6"}));
  contain.direction = FillDirection::Up;  // series 0, 2 continued upwards: -2
  EXPECT_EQ(writes(fill_range(contain)), (V{"0,0=-2"}));
  // A hidden row takes no series value.
  auto hidden = input({0, 0, 1, 0}, {2, 0, 5, 0}, {{{0, 0}, num(0)}, {{1, 0}, num(1)}});
  hidden.hidden_rows = {3};
  EXPECT_EQ(writes(fill_range(hidden)), (V{"2,0=2", "4,0=3", "5,0=4"}));
  EXPECT_EQ(target_line_length({2, 0, 5, 0}, 0, true, hidden.hidden_rows, {}), 3u);
  EXPECT_EQ(target_line_length({2, 0, 5, 0}, 0, true, {}, {0}), 0u);
  EXPECT_EQ(target_line_length({0, 2, 0, 5}, 0, false, {}, {3, 9}), 3u);
  // Merged areas: one warning at the target's corner; covered cells are passed over.
  auto merged = input({0, 0, 0, 0}, {1, 0, 4, 0}, {{{0, 0}, num(7)}});
  merged.merges = {{2, 0, 3, 0}, {4, 0, 4, 1}};
  FillResult m = fill_range(merged);
  ASSERT_EQ(m.warnings.size(), 1u);
  EXPECT_EQ(m.warnings[0], (FillWarning{FillWarningKind::MergedCellsInTarget, 0, 1, 0}));
  EXPECT_EQ(writes(m), (V{"1,0=7", "2,0=7", "4,0=7"}));
}

TEST(FillRange, WideTargetsFormulasFormatsAndOrder) {
  // Columns beyond the source repeat the source column they fall on, from the top of the target.
  auto wide = input({0, 0, 1, 1}, {2, 0, 3, 3},
                    {{{0, 0}, num(1)}, {{1, 0}, num(2)}, {{0, 1}, CellValue::text("a")}, {{1, 1}, CellValue::text("b")}});
  EXPECT_EQ(writes(fill_range(wide)), (V{"2,0=3", "2,1=a", "2,2=3", "2,3=a", "3,0=4", "3,1=b", "3,2=4", "3,3=b"}));

  // A formula interrupts a line: the pattern comes from the value cells only.
  auto mixed = input({0, 0, 2, 0}, {3, 0, 5, 0}, {{{0, 0}, num(2)}, {{2, 0}, num(4)}});
  auto f = std::make_shared<FillFormula>();
  f->formula.template_text = "={0}+1";
  f->formula.refs.push_back(formula::IdentityCellRef{});
  f->positions.push_back({0, {0, 1, 0, 0}});  // B1, relative
  mixed.source_cells[1].formula = f;
  auto fmt = std::make_shared<model::CellFormat>();
  mixed.source_cells[0].format = fmt;
  mixed.include_formats = true;
  FillResult r = fill_range(mixed);
  EXPECT_EQ(r.pattern.kind, FillPatternKind::Date);  // 2, 4 as serials
  EXPECT_EQ(writes(r), (V{"3,0=6", "3,0=fmt", "4,0=f", "5,0=8"}));
  EXPECT_EQ(r.filled_count, 3u);
  EXPECT_EQ(r.cells[2].shifted[0].row, 3u);  // B1 moved from row 1 to row 4
  EXPECT_TRUE(r.warnings.empty());

  // Moving up past the first row leaves the reference and warns.
  auto up = input({1, 0, 1, 0}, {0, 0, 0, 0}, {}, FillDirection::Up);
  up.source_cells[0].formula = f;
  FillResult w = fill_range(up);
  ASSERT_EQ(w.warnings.size(), 1u);
  EXPECT_EQ(w.warnings[0], (FillWarning{FillWarningKind::FormulaRefOutOfBounds, 0, 0, 0}));
  EXPECT_TRUE(w.cells[0].shifted[0].out_of_bounds);

  mixed.mode = AutoFillMode::Formats;
  FillResult only = fill_range(mixed);
  EXPECT_EQ(writes(only), (V{"3,0=fmt"}));
  EXPECT_EQ(only.filled_count, 0u);
  mixed.mode = AutoFillMode::Values;  // no formats whatever the flags say
  EXPECT_EQ(writes(fill_range(mixed)), (V{"3,0=6", "4,0=f", "5,0=8"}));

  // Writes come sorted by row and column whatever the visiting order.
  auto left = input({0, 2, 1, 2}, {0, 0, 1, 1}, {{{0, 2}, num(5)}, {{1, 2}, num(9)}}, FillDirection::Left);
  EXPECT_EQ(writes(fill_range(left)), (V{"0,0=5", "0,1=5", "1,0=9", "1,1=9"}));

  FillResult empty = fill_range(FillInput{});
  EXPECT_EQ(empty.pattern.kind, FillPatternKind::Copy);
  EXPECT_TRUE(empty.cells.empty());
}

TEST(FillRange, ReportedPatternIsTheFirstLine) {
  auto in = input({0, 0, 1, 1}, {2, 0, 2, 1},
                  {{{0, 1}, num(1)}, {{1, 1}, num(2)}, {{0, 0}, CellValue::text("Q1")}, {{1, 0}, CellValue::text("Q2")}});
  EXPECT_EQ(fill_range(in).pattern.kind, FillPatternKind::Quarter);
  EXPECT_EQ(fill_direction_from_text("left"), FillDirection::Left);
  EXPECT_EQ(fill_direction_from_text("sideways"), FillDirection::Down);
  EXPECT_EQ(auto_fill_mode_from_text("withoutformats"), AutoFillMode::WithoutFormats);
  EXPECT_EQ(auto_fill_mode_from_text("auto"), AutoFillMode::Auto);
}

}  // namespace
}  // namespace fill
