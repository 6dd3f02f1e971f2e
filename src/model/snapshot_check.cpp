// Bounds and uniqueness of a snapshot, checked once after reading and before
// anything is written, so a bad snapshot builds nothing.
#include <algorithm>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>
#include <fmt/format.h>
#include <tbb/parallel_sort.h>

#include "model/snapshot.h"

namespace model {
namespace {

using values::ComputeError;
using Check = std::expected<void, ComputeError>;

struct IdHashOnly {
  std::size_t operator()(const base::Id128& id) const noexcept { return base::IdHash{}(id); }
};
using IdSet = boost::unordered_flat_set<base::Id128, IdHashOnly>;

std::expected<base::Id128, ComputeError> parse_id(const IdText& text) {
  auto id = text.get();
  if (!id) return std::unexpected(ComputeError::uuid_parse(std::move(id.error())));
  return *id;
}

// Positions taken so far in one sheet: a bitmap while the grid is small
// enough, else a hash set.
class PositionSet {
 public:
  PositionSet(std::uint32_t rows, std::uint32_t cols, std::size_t cells) : cols_(cols) {
    const std::uint64_t area = std::uint64_t{rows} * cols;
    if (area <= kBitmapLimit || area <= cells * 64) bits_.assign((area + 63) / 64, 0);
    else set_.reserve(cells);
  }
  // False when the position was taken already; row < rows and col < cols.
  bool insert(std::uint32_t row, std::uint32_t col) {
    const std::uint64_t at = std::uint64_t{row} * cols_ + col;
    if (bits_.empty()) return set_.insert(at).second;
    std::uint64_t& word = bits_[at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  static constexpr std::uint64_t kBitmapLimit = std::uint64_t{1} << 24;  // 2 MiB of bits
  std::uint32_t cols_;
  std::vector<std::uint64_t> bits_;
  boost::unordered_flat_set<std::uint64_t> set_;
};

// First and last row and column of a rectangle, each inside the grid limits.
Check check_rect(std::string_view what, std::string_view name, std::uint32_t start_row, std::uint32_t start_col,
                 std::uint32_t end_row, std::uint32_t end_col) {
  for (std::uint32_t row : {start_row, end_row})
    if (row >= kMaxRows)
      return std::unexpected(ComputeError::invalid_input(
          fmt::format("{} '{}': row {} is outside the sheet's {} rows", what, name, row, kMaxRows)));
  for (std::uint32_t col : {start_col, end_col})
    if (col >= kMaxCols)
      return std::unexpected(ComputeError::invalid_input(
          fmt::format("{} '{}': column {} is outside the sheet's {} columns", what, name, col, kMaxCols)));
  return {};
}

Check check_sheet(const SheetSnapshot& sheet, IdSet& sheet_ids, std::vector<base::Id128>& cell_ids) {
  auto sid = parse_id(sheet.id);
  if (!sid) return std::unexpected(std::move(sid.error()));
  if (!sheet_ids.insert(*sid).second)
    return std::unexpected(ComputeError::invalid_input(fmt::format("duplicate sheet id {}", base::id_hex(*sid))));
  if (sheet.rows > kMaxRows || sheet.cols > kMaxCols)
    return std::unexpected(ComputeError::invalid_input(fmt::format(
        "sheet '{}' has {} rows and {} columns; at most {} rows and {} columns are allowed", sheet.name, sheet.rows,
        sheet.cols, kMaxRows, kMaxCols)));
  PositionSet taken(sheet.rows, sheet.cols, sheet.cells.size());
  for (const CellData& cell : sheet.cells) {
    auto cid = parse_id(cell.cell_id);
    if (!cid) return std::unexpected(std::move(cid.error()));
    if (cell.row >= sheet.rows || cell.col >= sheet.cols)
      return std::unexpected(ComputeError::invalid_input(
          fmt::format("cell {} at row {}, column {} lies outside sheet '{}' of {} rows and {} columns",
                      base::id_hex(*cid), cell.row, cell.col, sheet.name, sheet.rows, sheet.cols)));
    cell_ids.push_back(*cid);
    if (!taken.insert(cell.row, cell.col))
      return std::unexpected(ComputeError::invalid_input(fmt::format(
          "two cells at row {}, column {} of sheet '{}'", cell.row, cell.col, sheet.name)));
  }
  return {};
}

// Sorted once rather than hashed: a million random ids in a hash set cost a
// cache miss each.
constexpr std::size_t kParallelSortIds = 50'000;

Check check_unique_cells(std::vector<base::Id128>& ids) {
  // Equal ids are identical, so any sort gives the same order: big books sort on the pool.
  if (ids.size() >= kParallelSortIds) tbb::parallel_sort(ids.begin(), ids.end());
  else std::sort(ids.begin(), ids.end());
  const auto dup = std::adjacent_find(ids.begin(), ids.end());
  if (dup != ids.end())
    return std::unexpected(ComputeError::invalid_input(fmt::format("duplicate cell id {}", base::id_hex(*dup))));
  return {};
}

}  // namespace

std::expected<void, ComputeError> check_sheet_snapshot(const SheetSnapshot& sheet) {
  IdSet sheet_ids;
  std::vector<base::Id128> cell_ids;
  cell_ids.reserve(sheet.cells.size());
  if (auto r = check_sheet(sheet, sheet_ids, cell_ids); !r) return r;
  return check_unique_cells(cell_ids);
}

std::expected<void, ComputeError> check_snapshot(const WorkbookSnapshot& snapshot) {
  IdSet sheet_ids;
  std::vector<base::Id128> cell_ids;
  std::size_t cells = 0;
  for (const auto& sheet : snapshot.sheets) cells += sheet.cells.size();
  cell_ids.reserve(cells);
  for (const auto& sheet : snapshot.sheets)
    if (auto r = check_sheet(sheet, sheet_ids, cell_ids); !r) return r;
  if (auto r = check_unique_cells(cell_ids); !r) return r;
  for (const auto& t : snapshot.tables)
    if (auto r = check_rect("table", t.name, t.start_row, t.start_col, t.end_row, t.end_col); !r) return r;
  for (const auto& p : snapshot.pivot_tables) {
    if (auto r = check_rect("pivot table", p.name, p.start_row, p.start_col, p.end_row, p.end_col); !r) return r;
    if (auto r = check_rect("pivot table", p.name, p.first_data_row, p.first_data_col, p.first_data_row,
                            p.first_data_col);
        !r)
      return r;
  }
  for (const auto& d : snapshot.data_table_regions)
    if (auto r = check_rect("data table on", d.sheet, d.start_row, d.start_col, d.end_row, d.end_col); !r) return r;
  return {};
}

}  // namespace model
