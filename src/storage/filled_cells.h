// The positions of a sheet whose stored cell holds a value (an empty text
// included) or a formula, read once from the workbook document and kept by
// row and by column, so that navigation and region searches cost what the
// sheet holds rather than what they span. Reads only.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/id.h"
#include "storage/storage_engine.h"

namespace storage {

class FilledCells {
 public:
  using Lines = boost::unordered_flat_map<std::uint32_t, std::vector<std::uint32_t>>;

  // None when the sheet has no map, "cellGrid" or "cells"; without a grid
  // index every position is empty.
  static std::optional<FilledCells> read(const StorageEngine& engine, base::SheetId sheet);

  bool at(std::uint32_t row, std::uint32_t col) const { return any_in_row(row, col, col); }
  bool any_in_row(std::uint32_t row, std::uint32_t lo, std::uint32_t hi) const { return any(by_row_, row, lo, hi); }
  bool any_in_col(std::uint32_t col, std::uint32_t lo, std::uint32_t hi) const { return any(by_col_, col, lo, hi); }
  // The filled positions of one line, ascending; empty when it has none.
  const std::vector<std::uint32_t>& row(std::uint32_t r) const { return line(by_row_, r); }
  const std::vector<std::uint32_t>& col(std::uint32_t c) const { return line(by_col_, c); }
  const Lines& rows() const { return by_row_; }
  const Lines& cols() const { return by_col_; }

 private:
  static bool any(const Lines& lines, std::uint32_t line, std::uint32_t lo, std::uint32_t hi);
  static const std::vector<std::uint32_t>& line(const Lines& lines, std::uint32_t i);
  Lines by_row_, by_col_;
};

}  // namespace storage
