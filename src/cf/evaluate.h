// What one converted conditional-format rule does to one cell: the range
// statistics a rule reads, the per-cell result (a style, a colour, a bar or
// an icon), and the calendar and percentile helpers the rule kinds share.
// Pure functions: a cell a rule cannot judge is simply not affected.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cf/rules.h"
#include "values/cell_value.h"
#include "values/dates.h"

namespace cf {

// A number's 64-bit pattern, every NaN one key and -0 the key of +0.
std::uint64_t number_key(double x);

struct CfRangeStats {
  std::vector<double> sorted_numbers;  // ascending
  std::size_t count = 0;
  double min = 0;
  double max = 0;
  double sum = 0;
  double mean = 0;
  double std_dev = 0;  // sample (n - 1); 0 below two numbers
  std::unordered_map<std::uint64_t, std::uint32_t> number_counts;
  // Texts that read as numbers, by number key; texts with an e or E left out.
  std::unordered_map<std::uint64_t, std::uint32_t> numeric_text_counts;
  std::unordered_map<std::string, std::uint32_t> text_counts;  // by lower-cased text
  std::array<std::uint32_t, 2> boolean_counts{};               // [FALSE, TRUE]
};

// The statistics of the values a rule covers: numbers, texts and booleans
// count; other values are passed over.
CfRangeStats range_stats(std::span<const values::CellValue> cells);

struct CfDataBarResult {
  double fill_percent = 0;
  double axis_position = 0;
  RgbaColor color;
  std::optional<RgbaColor> negative_color;
  std::optional<RgbaColor> border_color;
  std::optional<RgbaColor> negative_border_color;
  std::optional<RgbaColor> axis_color;
  bool is_negative = false;
  bool show_axis = false;
  bool gradient = false;
  bool show_border = false;
  bool show_value = true;
  CFDataBarDirection direction = CFDataBarDirection::LeftToRight;
  friend bool operator==(const CfDataBarResult&, const CfDataBarResult&) = default;
};

struct CfIconResult {
  CFIconSetNameWire icon_set = CFIconSetNameWire::Arrows3;
  std::uint32_t icon_index = 0;
  bool show_value = true;
  friend bool operator==(const CfIconResult&, const CfIconResult&) = default;
};

struct CfCellResult {
  bool applies = false;
  std::optional<CfRenderStyle> style;
  std::optional<RgbaColor> color_scale;
  std::optional<CfDataBarResult> data_bar;
  std::optional<CfIconResult> icon;
};

// `formula_result` is the rule's formula evaluated for this cell (formula
// rules only); `today` is the local date when the evaluation began.
CfCellResult evaluate_rule_for_cell(const values::CellValue& cell, const CfEvalRule& rule, const CfRangeStats& stats,
                                    const std::optional<values::CellValue>& formula_result, values::NaiveDate today);

// Every field the overlay sets, else the base's.
CfRenderStyle merge_cf_styles(CfRenderStyle base, CfRenderStyle overlay);

// The inclusive percentile of ascending numbers; 0 for none, p clamped to [0, 1].
double percentile_inclusive(std::span<const double> sorted, double p);
// The date k months on, its day clamped to the target month's last day.
std::optional<values::NaiveDate> shift_date_by_months(values::NaiveDate date, std::int64_t months);
// The last day of the date's calendar quarter.
std::optional<values::NaiveDate> quarter_end(values::NaiveDate date);

}  // namespace cf
