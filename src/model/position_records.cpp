#include "model/position_records.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/col_letters.h"
#include "json/spec.h"

namespace model {

using json::field;

SheetRangeRaw SheetRangeRaw::normalized() const {
  return {std::min(start_row, end_row), std::min(start_col, end_col), std::max(start_row, end_row),
          std::max(start_col, end_col)};
}

std::expected<SheetRangeRaw, json::Error> read_sheet_range(json::Cursor& cursor) {
  auto r = json::read<SheetRangeRaw>(cursor);
  if (!r) return r;
  return r->normalized();
}

std::expected<SheetRangeRaw, json::Error> read_sheet_range(std::string_view text) {
  auto r = json::read_text<SheetRangeRaw>(text);
  if (!r) return r;
  return r->normalized();
}

std::string serialize_range_rect(const SheetRangeRaw& range) { return json::to_json(range); }
std::string serialize_range_rects(const std::vector<SheetRangeRaw>& ranges) { return json::to_json(ranges); }
std::string serialize_merge_regions(const std::vector<MergeRegion>& regions) { return json::to_json(regions); }

MergeRegion MergeRegion::at(MergeCorners corners, const SheetRangeRaw& positions) {
  // Corners always follow their cells, but a damaged document may swap them.
  const SheetRangeRaw r = positions.normalized();
  auto span = [](std::uint32_t from, std::uint32_t to) {
    return to - from == UINT32_MAX ? UINT32_MAX : to - from + 1;  // saturates instead of wrapping to 0
  };
  return MergeRegion{std::move(corners), r.start_row, r.start_col, r.end_row, r.end_col, span(r.start_row, r.end_row),
                     span(r.start_col, r.end_col)};
}

MergeAtCell MergeAtCell::of(MergeRegion region, std::uint32_t row, std::uint32_t col) {
  const bool origin = row == region.start_row && col == region.start_col;
  return MergeAtCell{std::move(region), origin};
}

std::string write_merge_at_cell(const std::optional<MergeAtCell>& answer) {
  return answer ? json::to_json(*answer) : std::string("null");
}

std::optional<A1CellRef> parse_a1_cell_ref(std::string_view text) {
  A1CellRef out;
  std::size_t i = 0;
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (i < text.size() && text[i] == '$') {
    out.col_absolute = true;
    ++i;
  }
  const std::size_t letters_at = i;
  while (i < text.size() && is_letter(text[i])) ++i;
  if (i == letters_at || i == text.size()) return std::nullopt;
  const std::string_view letters = text.substr(letters_at, i - letters_at);
  if (text[i] == '$') {
    out.row_absolute = true;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (row > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (row == 0) return std::nullopt;
  auto col = base::letter_to_col(letters);
  if (!col) return std::nullopt;
  out.row = static_cast<std::uint32_t>(row - 1);
  out.col = *col;
  return out;
}

std::optional<A1RangeRef> parse_range_a1(std::string_view text) {
  if (text.empty()) return std::nullopt;
  A1RangeRef out;
  std::string_view range = text;
  if (text.front() == '\'') {
    if (auto end = text.find("'!", 1); end != std::string_view::npos) {
      out.sheet = std::string(text.substr(1, end - 1));
      range = text.substr(end + 2);
    }
  } else if (auto bang = text.find('!'); bang != std::string_view::npos) {
    out.sheet = std::string(text.substr(0, bang));
    range = text.substr(bang + 1);
  }
  const auto colon = range.find(':');
  const std::string_view first = range.substr(0, colon);
  const std::string_view second = colon == std::string_view::npos ? first : range.substr(colon + 1);
  if (second.find(':') != std::string_view::npos) return std::nullopt;
  auto start = parse_a1_cell_ref(first);
  auto end = parse_a1_cell_ref(second);
  if (!start || !end) return std::nullopt;
  out.start = *start;
  out.end = *end;
  return out;
}

std::string a1_cell_text(const A1CellRef& cell) {
  std::string out;
  if (cell.col_absolute) out += '$';
  base::col_to_letter(out, cell.col);
  if (cell.row_absolute) out += '$';
  out += std::to_string(std::uint64_t{cell.row} + 1);
  return out;
}

std::string a1_range_text(const A1RangeRef& range) {
  std::string text = a1_cell_text(range.start);
  if (range.start.row != range.end.row || range.start.col != range.end.col) text += ":" + a1_cell_text(range.end);
  if (!range.sheet) return text;
  const std::string& name = *range.sheet;
  if (name.find_first_of(" !'") != std::string::npos) return "'" + name + "'!" + text;
  return name + "!" + text;
}

const json::RecordSpec<A1RangeRef>& json_spec(json::Tag<A1RangeRef>) {
  static const json::RecordSpec<A1RangeRef> spec("A1RangeRef", {
      field("start", &A1RangeRef::start),
      field("end", &A1RangeRef::end),
      field("sheetName", &A1RangeRef::sheet).write(json::WriteRule::NullIfAbsent),
  });
  return spec;
}

const json::RecordSpec<A1CellRef>& json_spec(json::Tag<A1CellRef>) {
  static const json::RecordSpec<A1CellRef> spec("A1CellRef", {
                                                                 field("row", &A1CellRef::row),
                                                                 field("col", &A1CellRef::col),
                                                                 field("rowAbsolute", &A1CellRef::row_absolute),
                                                                 field("colAbsolute", &A1CellRef::col_absolute),
                                                             });
  return spec;
}

const json::RecordSpec<SheetRangeRaw>& json_spec(json::Tag<SheetRangeRaw>) {
  static const json::RecordSpec<SheetRangeRaw> spec("SheetRangeRaw", {
                                                                         field("startRow", &SheetRangeRaw::start_row),
                                                                         field("startCol", &SheetRangeRaw::start_col),
                                                                         field("endRow", &SheetRangeRaw::end_row),
                                                                         field("endCol", &SheetRangeRaw::end_col),
                                                                     });
  return spec;
}

const json::RecordSpec<MergeCorners>& json_spec(json::Tag<MergeCorners>) {
  static const json::RecordSpec<MergeCorners> spec("MergeCorners", {
                                                                       field("topLeftId", &MergeCorners::top_left_id),
                                                                       field("bottomRightId", &MergeCorners::bottom_right_id),
                                                                   });
  return spec;
}

const json::RecordSpec<MergeRegion>& json_spec(json::Tag<MergeRegion>) {
  static const json::RecordSpec<MergeRegion> spec("MergeRegion", {
                                                                     field("merge", &MergeRegion::merge),
                                                                     field("startRow", &MergeRegion::start_row),
                                                                     field("startCol", &MergeRegion::start_col),
                                                                     field("endRow", &MergeRegion::end_row),
                                                                     field("endCol", &MergeRegion::end_col),
                                                                     field("rowSpan", &MergeRegion::row_span),
                                                                     field("colSpan", &MergeRegion::col_span),
                                                                 });
  return spec;
}

const json::RecordSpec<MergeAtCell>& json_spec(json::Tag<MergeAtCell>) {
  static const json::RecordSpec<MergeAtCell> spec("MergeAtCell", {
                                                                     field("merge", &MergeAtCell::merge),
                                                                     field("isOrigin", &MergeAtCell::is_origin),
                                                                 });
  return spec;
}

}  // namespace model
