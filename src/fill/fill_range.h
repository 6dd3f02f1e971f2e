// One auto-fill: the cell writes that extend a source rectangle into a target
// rectangle on one sheet (series where a line shows one, copies otherwise,
// formulas with their references moved, formats). Reads nothing from the
// workbook; the caller gathers the input and applies the writes.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "fill/fill_pattern.h"
#include "formula/shift_refs.h"
#include "model/cell_format.h"

namespace fill {

enum class FillDirection : std::uint8_t { Down = 0, Up = 1, Right = 2, Left = 3 };

enum class AutoFillMode : std::uint8_t {
  Auto = 0,
  Copy = 1,
  Series = 2,
  Days = 3,
  Weekdays = 4,
  Months = 5,
  Years = 6,
  Formats = 7,
  Values = 8,
  WithoutFormats = 9,
  LinearTrend = 10,
  GrowthTrend = 11,
};

// Lower-cased host words; anything else is Down / Auto.
FillDirection fill_direction_from_text(std::string_view lower);
AutoFillMode auto_fill_mode_from_text(std::string_view lower);

struct FillRect {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;  // inclusive
};

// A source formula: its identity form, where each reference is now, and two
// flag bytes carried through unchanged.
struct FillFormula {
  formula::IdentityFormula formula;
  std::vector<formula::RefPositionEntry> positions;
  std::uint8_t flags[2] = {0, 0};
};

struct FillSourceCell {
  std::shared_ptr<const model::CellFormat> format;
  std::shared_ptr<const FillFormula> formula;  // a formula cell when set
  values::CellValue value;
  std::uint32_t row = 0, col = 0;
};

struct FillInput {
  std::vector<FillSourceCell> source_cells;  // every source position, row-major
  std::vector<FillRect> merges;
  std::vector<CustomList> custom_lists;
  FillNameLists names;
  FillRect source;
  FillRect target;
  double step_value = 1.0;
  AutoFillMode mode = AutoFillMode::Auto;
  FillDirection direction = FillDirection::Down;
  bool include_formulas = true, include_values = true, include_formats = true;
  std::set<std::uint32_t> hidden_rows, hidden_cols;
};

enum class FillCellKind : std::uint8_t { Value, Formula, Format };

struct FillCell {
  FillCellKind kind = FillCellKind::Value;
  std::uint32_t row = 0, col = 0;
  values::CellValue value;                              // Value
  std::shared_ptr<const FillFormula> formula;           // Formula
  std::vector<formula::ShiftedRefPosition> shifted;     // Formula
  std::shared_ptr<const model::CellFormat> format;      // Format
};

enum class FillWarningKind : std::uint8_t { MergedCellsInTarget = 0, FormulaRefOutOfBounds = 1 };

struct FillWarning {
  FillWarningKind kind = FillWarningKind::MergedCellsInTarget;
  std::uint64_t ref_index = 0;  // FormulaRefOutOfBounds only
  std::uint32_t row = 0, col = 0;
  friend bool operator==(const FillWarning&, const FillWarning&) = default;
};

struct FillResult {
  FillPattern pattern;          // of the first line with values
  std::vector<FillCell> cells;  // by row, then column
  std::vector<FillWarning> warnings;
  std::uint32_t filled_count = 0;
};

// The target positions of one line that are not hidden (0 when the line is).
std::uint64_t target_line_length(const FillRect& target, std::uint32_t key, bool vertical,
                                 const std::set<std::uint32_t>& hidden_rows, const std::set<std::uint32_t>& hidden_cols);

// Never fails. The work follows the target's size: callers bound it.
FillResult fill_range(const FillInput& input);

}  // namespace fill
