// Dense column records against the general path: the dense answer equals
// materialising the range and folding it, or the dense path declines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/col_letters.h"
#include "common/workbook_fixture.h"
#include "eval/dense_aggregate.h"
#include "eval/range_store.h"

namespace {

using eval::AggregateKind;
using eval::BooleanRowMask;
using eval::DenseColumnPair;
using eval::DenseNumericColumn;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using values::CellErrorKind;
using values::CellValue;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr AggregateKind kKinds[] = {AggregateKind::Sum,        AggregateKind::Average, AggregateKind::Count,
                                    AggregateKind::CountA,     AggregateKind::CountBlank, AggregateKind::Min,
                                    AggregateKind::Max};

// Same kind and, for numbers, the same bits up to the sign of zero.
bool same_value(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  if (a.is_number()) return a.as_number() == b.as_number();
  if (a.is_error()) return a.error_kind() == b.error_kind();
  return true;
}

std::string letters(std::uint32_t col) {
  std::string out;
  base::col_to_letter(out, col);
  return out;
}

std::string show_kind(AggregateKind k) { return std::to_string(static_cast<int>(k)); }

TEST(DenseAggregate, EdgeCasesOfOneColumn) {
  DenseNumericColumn late{{1, 2}, {}, 9};
  EXPECT_EQ(show(*eval::dense_aggregate_column(AggregateKind::Sum, &late, nullptr, 0, 4)), "0");
  EXPECT_EQ(show(*eval::dense_aggregate_column(AggregateKind::Average, &late, nullptr, 0, 4)), "#DIV/0!");
  EXPECT_FALSE(eval::dense_aggregate_column(AggregateKind::Sum, nullptr, nullptr, 0, 4));

  DenseNumericColumn with_error{{1, kNaN, 5}, {{1, CellErrorKind::Div0}}, 0};
  for (AggregateKind k : {AggregateKind::Sum, AggregateKind::Average, AggregateKind::Min, AggregateKind::Max})
    EXPECT_EQ(show(*eval::dense_aggregate_column(k, &with_error, nullptr, 0, 2)), "#DIV/0!");
  EXPECT_EQ(show(*eval::dense_aggregate_column(AggregateKind::Count, &with_error, nullptr, 0, 2)), "2");
  EXPECT_FALSE(eval::dense_aggregate_column(AggregateKind::CountA, &with_error, nullptr, 0, 2));
  EXPECT_FALSE(eval::dense_aggregate_column(AggregateKind::CountBlank, &with_error, nullptr, 0, 2));
  EXPECT_EQ(show(*eval::dense_aggregate_column(AggregateKind::Sum, &with_error, nullptr, 2, 5)), "5");

  DenseNumericColumn only_boolean{{kNaN, 1}, {}, 0};
  BooleanRowMask mask{{0b10}, 2};
  const std::pair<AggregateKind, const char*> expected[] = {
      {AggregateKind::Sum, "0"},       {AggregateKind::Count, "0"}, {AggregateKind::CountA, "1"},
      {AggregateKind::Average, "#DIV/0!"}, {AggregateKind::Min, "0"}, {AggregateKind::CountBlank, "1"}};
  for (auto [k, text] : expected)
    EXPECT_EQ(show(*eval::dense_aggregate_column(k, &only_boolean, &mask, 0, 1)), text) << show_kind(k);

  // The window is cut at the end of the values.
  DenseNumericColumn short_column{{1, kNaN}, {}, 0};
  EXPECT_EQ(show(*eval::dense_aggregate_column(AggregateKind::CountBlank, &short_column, nullptr, 0, 9)), "1");

  // Min over two columns: the first has no number in the window.
  std::vector<DenseColumnPair> two{
      {std::make_shared<DenseNumericColumn>(DenseNumericColumn{{kNaN, kNaN}, {}, 0}), nullptr},
      {std::make_shared<DenseNumericColumn>(DenseNumericColumn{{7, 5}, {}, 0}), nullptr}};
  EXPECT_EQ(show(*eval::dense_aggregate_columns(AggregateKind::Min, two, 0, 1)), "5");
  EXPECT_EQ(show(*eval::dense_aggregate_columns(AggregateKind::Average, {}, 0, 1)), "#DIV/0!");
  two.push_back({nullptr, nullptr});
  EXPECT_FALSE(eval::dense_aggregate_columns(AggregateKind::Min, two, 0, 1));
}

TEST(DenseAggregate, RecordsAreRebuiltAfterWritesAndStructuralChanges) {
  Workbook wb({{"A1", "1"}, {"A2", "TRUE"}, {"A3", "#N/A"}, {"B1", "'text"}});
  const auto sheet = wb.sheet();
  DenseColumnPair first = eval::dense_column_records(wb.mirror(), sheet, 0);
  ASSERT_TRUE(first.column && first.mask);
  EXPECT_EQ(first.column->errors.size(), 1u);
  EXPECT_EQ(eval::dense_column_records(wb.mirror(), sheet, 0).column, first.column);  // cached
  EXPECT_FALSE(eval::dense_column_records(wb.mirror(), sheet, 1).column);           // a text column has none
  EXPECT_FALSE(eval::dense_column_records(wb.mirror(), sheet, 5).column);           // no storage

  wb.mirror().set_value(*wb.cell_at("A1"), CellValue::number(4));
  DenseColumnPair written = eval::dense_column_records(wb.mirror(), sheet, 0);
  ASSERT_TRUE(written.column);
  EXPECT_EQ(written.column->values[0], 4);

  // A structural change bumps the version without going through a cell write.
  wb.mirror().bump_column_version(sheet, 0);
  DenseColumnPair moved = eval::dense_column_records(wb.mirror(), sheet, 0);
  EXPECT_NE(moved.column, written.column);
  EXPECT_EQ(moved.column->version, wb.mirror().column_version(sheet, 0));
  EXPECT_EQ(show(wb.value_of("=SUM(A1:A2)")), "4");
  EXPECT_EQ(show(wb.value_of("=COUNTA(A1:A3)")), "3");  // declines over the error, general path counts it

  // The sheet replaced under the same identity, its column A left empty.
  wb.mirror().insert_sheet(sheet, "Sheet1", 10, 3);
  wb.mirror().write_cell(sheet, base::CellId(0xCE11, 999), 0, 1, CellValue::number(1), nullptr);
  EXPECT_FALSE(eval::dense_column_records(wb.mirror(), sheet, 0).column);
  EXPECT_EQ(show(wb.value_of("=SUM(A1:A2)")), "0");
}

// Random columns of numbers, booleans, texts, errors and gaps, of different
// lengths on a sheet taller than all of them.
std::vector<std::pair<std::string, std::string>> random_cells(std::mt19937_64& rng, std::uint32_t cols,
                                                              std::uint32_t max_rows) {
  std::vector<std::pair<std::string, std::string>> cells;
  const char* errors[] = {"#N/A", "#DIV/0!", "#VALUE!", "#REF!"};
  std::uniform_real_distribution<double> unit(0, 1);
  for (std::uint32_t c = 0; c < cols; ++c) {
    const std::uint32_t length = std::uniform_int_distribution<std::uint32_t>(0, max_rows)(rng);
    // Most columns are numeric (the dense path answers), some carry text.
    const double p_text = unit(rng) < 0.25 ? 0.1 : 0.0;
    const double p_error = unit(rng) < 0.5 ? 0.05 : 0.0;
    for (std::uint32_t r = 0; r < length; ++r) {
      const double u = unit(rng);
      std::string text;
      if (u < 0.15) continue;  // gap
      if (u < 0.15 + p_text) text = "'w" + std::to_string(r);
      else if (u < 0.15 + p_text + p_error) text = errors[rng() % 4];
      else if (u < 0.35 + p_text + p_error) text = rng() % 2 ? "TRUE" : "FALSE";
      else {
        // Magnitudes far apart make the compensated sum's order visible.
        const double scale = std::pow(10.0, static_cast<int>(rng() % 33) - 16);
        text = fmt::format("{}", (unit(rng) - 0.5) * scale);
      }
      cells.emplace_back(letters(c) + std::to_string(r + 1), text);
    }
  }
  return cells;
}

TEST(DenseAggregate, EqualsTheGeneralPathOrDeclines) {
  std::mt19937_64 rng(20261217);
  std::size_t answered = 0, declined = 0;
  for (int round = 0; round < 12; ++round) {
    constexpr std::uint32_t kCols = 5, kRows = 60;
    Workbook wb(std::vector<SheetCells>{{"Sheet1", random_cells(rng, kCols, 40), kRows, kCols}});
    const auto sheet = wb.sheet();
    eval::MirrorContext context(eval::MirrorAccess{base::CellId(), sheet, &wb.mirror()});
    eval::Budget budget;
    eval::Evaluator ev(context, budget);
    for (int q = 0; q < 40; ++q) {
      const std::uint32_t c0 = rng() % kCols, c1 = c0 + rng() % (kCols - c0);
      const std::uint32_t r0 = rng() % kRows, r1 = r0 + rng() % (kRows - r0);
      const std::string range = letters(c0) + std::to_string(r0 + 1) + ":" + letters(c1) +
                                std::to_string(r1 + 1);
      auto tree = wb.parse(range, sheet);
      // The general path: materialise the range and fold it.
      const CellValue array = eval::materialize_range(mirror::RangeKey{sheet, r0, c0, r1, c1}, wb.mirror());
      std::vector<eval::AggregateItem> items;
      for (const CellValue& v : array.as_array().data()) items.push_back({v, false});
      for (AggregateKind kind : kKinds) {
        const CellValue general = eval::fold_aggregate(kind, items);
        auto dense = eval::dense_range_aggregate(ev, *tree, kind);
        if (!dense) {
          ++declined;
        } else {
          ++answered;
          EXPECT_TRUE(same_value(*dense, general))
              << range << " kind " << show_kind(kind) << ": dense " << show(*dense) << ", general " << show(general);
        }
      }
      // Whole formulas: the mirror context (dense path first) against the
      // override context (cells read one by one).
      const char* names[] = {"SUM", "AVERAGE", "COUNT", "COUNTA", "COUNTBLANK", "MIN", "MAX"};
      for (const char* name : names) {
        const std::string f = std::string("=") + name + "(" + range + ")";
        const CellValue mirror_value = wb.value_of(f);
        const CellValue what_if = wb.what_if(f, {});
        EXPECT_TRUE(same_value(mirror_value, what_if)) << f << ": " << show(mirror_value) << " vs " << show(what_if);
      }
    }
  }
  // The comparison says something only if both outcomes occurred.
  EXPECT_GT(answered, declined);
  EXPECT_GT(declined, 0u);
}

// Records patched by one-slot writes equal records built afresh from the
// column: numbers, Booleans, errors, blanks, removals and a growing column;
// a text drops them and the next read builds again.
TEST(DenseAggregate, PatchedRecordsEqualARebuild) {
  Workbook wb({{"A1", "1"}, {"A2", "TRUE"}, {"A3", "#N/A"}, {"A4", "2"}});
  const auto sheet = wb.sheet();
  mirror::CellMirror& m = wb.mirror();
  std::mt19937_64 rng(73);
  const CellValue choices[] = {CellValue::number(2.5), CellValue::number(-7), CellValue::boolean(false),
                               CellValue::boolean(true), CellValue::error(CellErrorKind::Div0), CellValue()};
  std::size_t patched = 0;
  for (int step = 0; step < 400; ++step) {
    DenseColumnPair before = eval::dense_column_records(m, sheet, 0);
    const DenseNumericColumn* seen = before.column.get();
    before = {};  // the cache holds the only reference again
    const std::uint32_t row = rng() % 24;
    const base::CellId id(0xD0, row);
    if (rng() % 9 == 0) m.remove_cell(id);
    else if (step % 97 == 96) m.write_cell(sheet, id, row, 0, CellValue::text("t"), nullptr);
    else m.write_cell(sheet, id, row, 0, choices[rng() % std::size(choices)], nullptr);

    DenseColumnPair now = eval::dense_column_records(m, sheet, 0);
    const auto slice = m.column_slice(sheet, 0);
    ASSERT_TRUE(slice);
    DenseColumnPair fresh = eval::build_dense_records(slice->stored(), m.column_version(sheet, 0));
    ASSERT_EQ(bool(now.column), bool(fresh.column)) << "step " << step;
    if (!now.column) continue;
    patched += now.column.get() == seen ? 1 : 0;
    ASSERT_EQ(now.column->values.size(), fresh.column->values.size());
    for (std::size_t i = 0; i < fresh.column->values.size(); ++i) {
      const double a = now.column->values[i], b = fresh.column->values[i];
      EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || a == b) << "step " << step << " row " << i;
      const auto bit = [&](const DenseColumnPair& p) {
        return p.mask && i < p.mask->bit_length && ((p.mask->words[i / 64] >> (i % 64)) & 1u);
      };
      EXPECT_EQ(bit(now), bit(fresh)) << "step " << step << " row " << i;
    }
    EXPECT_EQ(now.column->errors, fresh.column->errors) << "step " << step;
    EXPECT_EQ(now.column->version, m.column_version(sheet, 0));
  }
  EXPECT_GT(patched, 100u);  // the writes were patched in place, not rebuilt
}

// Whole numbers add in lanes only while no running sum can round; past 2^53
// or with a fraction among them the sum is compensated one by one. Each
// answer equals the cell-by-cell path's.
TEST(DenseAggregate, WholeNumberSumsMatchTheCompensatedSum) {
  struct Case {
    std::vector<std::string> column;
    double sum;
  };
  const Case cases[] = {
      {{"3", "", "-7", "12", "0", "5"}, 13},
      {{"-0", "-0"}, 0},
      {{"9007199254740992", "1", "1"}, 9007199254740994.0},   // lanes would lose both ones
      {{"4503599627370496", "4503599627370495", "1", "-1"}, 9007199254740991.0},
      {{"1", "2.5", "3", "", "4"}, 10.5},
      {{"1e300", "1", "-1e300"}, 0},  // the compensation itself loses the one
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (std::size_t r = 0; r < c.column.size(); ++r)
      if (!c.column[r].empty()) cells.emplace_back("A" + std::to_string(r + 1), c.column[r]);
    Workbook wb(std::vector<SheetCells>{{"Sheet1", cells, 40, 2}});
    const std::string range = "A1:A" + std::to_string(c.column.size() + 3);
    for (const char* name : {"SUM", "AVERAGE"}) {
      const std::string f = std::string("=") + name + "(" + range + ")";
      const CellValue dense = wb.value_of(f);
      EXPECT_TRUE(same_value(dense, wb.what_if(f, {}))) << c.column[0] << " " << f << ": " << show(dense);
      if (std::string(name) == "SUM") {
        ASSERT_TRUE(dense.is_number()) << c.column[0];
        EXPECT_EQ(dense.as_number(), c.sum) << c.column[0];
        EXPECT_FALSE(std::signbit(dense.as_number()));
      }
    }
  }
}

// A long column summed, edited and summed again resumes from the states it
// left behind; every answer equals the general path's fold, for windows
// starting at different rows and with Booleans and errors written between.
TEST(DenseAggregate, ResumedSumsEqualTheGeneralPath) {
  Workbook wb;
  const auto sheet = wb.sheet();
  mirror::CellMirror& m = wb.mirror();
  constexpr std::uint32_t kRows = 20'000;
  for (std::uint32_t r = 0; r < kRows; ++r)
    m.write_cell(sheet, base::CellId(0xE0, r), r, 0, CellValue::number((r % 997) * 0.37 + 1e-3 * (r % 7)), nullptr);
  auto general = [&](AggregateKind kind, std::uint32_t first, std::uint32_t last) {
    const CellValue array = eval::materialize_range(mirror::RangeKey{sheet, first, 0, last, 0}, m);
    std::vector<eval::AggregateItem> items;
    for (const CellValue& v : array.as_array().data()) items.push_back({v, false});
    return eval::fold_aggregate(kind, items);
  };
  const std::pair<std::uint32_t, CellValue> edits[] = {
      {15'000, CellValue::number(1e12)}, {3, CellValue::number(-0.1)},   {9'000, CellValue::boolean(true)},
      {19'999, CellValue::number(7.25)}, {4'096, CellValue()},           {12'288, CellValue::number(3.5)},
      {9'000, CellValue::number(2)},     {100, CellValue::error(CellErrorKind::Div0)}, {100, CellValue::number(1)}};
  const std::pair<std::uint32_t, std::uint32_t> windows[] = {{0, kRows - 1}, {2, kRows - 1}, {0, 10'000}};
  for (const auto& [row, value] : edits) {
    m.write_cell(sheet, base::CellId(0xE0, row), row, 0, value, nullptr);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the states the first left
      for (const auto& [first, last] : windows) {
        for (AggregateKind kind : {AggregateKind::Sum, AggregateKind::Average}) {
          const DenseColumnPair p = eval::dense_column_records(m, sheet, 0);
          auto dense = eval::dense_aggregate_column(kind, p.column.get(), p.mask.get(), first, last);
          ASSERT_TRUE(dense) << row;
          const CellValue want = general(kind, first, last);
          EXPECT_TRUE(same_value(*dense, want))
              << "edit at " << row << ", rows " << first << ".." << last << ": " << show(*dense) << " vs " << show(want);
        }
      }
    }
  }
}

}  // namespace

