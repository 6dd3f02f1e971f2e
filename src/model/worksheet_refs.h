// Small records and text helpers of the worksheet parts: merged ranges, A1
// texts, page-size measures and the pane of a sheet view.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/sheet_keywords.h"

namespace model {

struct MergeRange {
  std::string ref;  // as written
  std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;  // 0-based
  friend bool operator==(const MergeRange&, const MergeRange&) = default;
};

// "A1:B2" or "$A$1:$B$2": two upper-case cell references joined by ':'. The
// corners are not reordered; numbers that overflow saturate at 4294967295.
std::optional<MergeRange> parse_merge_ref(std::string_view text);

// "XFD1048576" for row 1048575, column 16383 (both 0-based).
std::string format_a1_ref(std::uint32_t row, std::uint32_t col);

// The trimmed text when it is a number with a unit (mm, cm, in, pt, pc, pi
// or emu) and nothing between them: "210mm", "8.5in", "12emu".
std::optional<std::string> check_universal_measure(std::string_view text);

struct SheetPane {
  std::optional<std::string> top_left_cell;
  double x_split = 0;
  double y_split = 0;
  PanePosition active_pane = PanePosition::TopLeft;
  PaneState state = PaneState::Split;
  friend bool operator==(const SheetPane&, const SheetPane&) = default;
};

SheetPane make_sheet_pane(std::optional<std::string_view> top_left_cell, double x_split, double y_split,
                          PanePosition active_pane, PaneState state);

}  // namespace model
