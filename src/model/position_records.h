// Positions as the host sees them: an A1 cell reference, a rectangle by
// positions, and merged regions with the answer of a merge query at a cell.
// All rows and columns are 0-based; rectangles include both ends.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"

namespace model {

struct A1CellRef {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool row_absolute = false;
  bool col_absolute = false;
};

// Exactly one A1 cell reference: optional "$", letters (either case),
// optional "$", digits and nothing else. None for anything else, row 0, and
// a row or column beyond 32 bits; no sheet limits apply here.
std::optional<A1CellRef> parse_a1_cell_ref(std::string_view text);

// A range text with an optional sheet name before "!": 'My Sheet'!B2:C4,
// Sheet1!B2, B2:C4, B2. The name is kept as written (a doubled quote stays
// doubled); start and end are not reordered. None for anything else.
struct A1RangeRef {
  std::optional<std::string> sheet;
  A1CellRef start;
  A1CellRef end;
};
std::optional<A1RangeRef> parse_range_a1(std::string_view text);

// "$AB$1": "$" markers where absolute, no sheet name.
std::string a1_cell_text(const A1CellRef& cell);
// The start alone when both corners name one cell; a sheet name with a
// space, "!" or "'" goes inside quotes (an inner quote is not doubled).
std::string a1_range_text(const A1RangeRef& range);

// A rectangle by positions. Records read it as given; `normalized` (and the
// read functions below) order the corners so that start <= end on both axes.
struct SheetRangeRaw {
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;

  SheetRangeRaw normalized() const;
  friend bool operator==(const SheetRangeRaw&, const SheetRangeRaw&) = default;
};

// One rectangle, normalised: from the reader at its place, or a whole text.
std::expected<SheetRangeRaw, json::Error> read_sheet_range(json::Cursor& cursor);
std::expected<SheetRangeRaw, json::Error> read_sheet_range(std::string_view text);
std::string serialize_range_rect(const SheetRangeRaw& range);
std::string serialize_range_rects(const std::vector<SheetRangeRaw>& ranges);

struct MergeCorners {
  std::string top_left_id;
  std::string bottom_right_id;
};

struct MergeRegion {
  MergeCorners merge;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  std::uint32_t row_span = 0;
  std::uint32_t col_span = 0;

  // The region at its corners' current positions, spans computed.
  static MergeRegion at(MergeCorners corners, const SheetRangeRaw& positions);
};

struct MergeAtCell {
  MergeRegion merge;
  bool is_origin = false;

  // The answer for the cell at (row, col) inside `region`.
  static MergeAtCell of(MergeRegion region, std::uint32_t row, std::uint32_t col);
};

// The whole answer of a merge query: the object, or null outside every merge.
std::string write_merge_at_cell(const std::optional<MergeAtCell>& answer);
std::string serialize_merge_regions(const std::vector<MergeRegion>& regions);

const json::RecordSpec<A1CellRef>& json_spec(json::Tag<A1CellRef>);
const json::RecordSpec<SheetRangeRaw>& json_spec(json::Tag<SheetRangeRaw>);
const json::RecordSpec<A1RangeRef>& json_spec(json::Tag<A1RangeRef>);
const json::RecordSpec<MergeCorners>& json_spec(json::Tag<MergeCorners>);
const json::RecordSpec<MergeRegion>& json_spec(json::Tag<MergeRegion>);
const json::RecordSpec<MergeAtCell>& json_spec(json::Tag<MergeAtCell>);

}  // namespace model
