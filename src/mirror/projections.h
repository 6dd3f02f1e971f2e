// Spill rectangles: by source cell, and per sheet in (start row, start column)
// order so that the projection covering a cell is found by bisection.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/id.h"

namespace mirror {

using base::CellId;
using base::SheetId;

class CellMirror;

struct Projection {
  CellId source;
  SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  friend bool operator==(const Projection&, const Projection&) = default;
};

struct ProjectionRect {
  CellId source;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  friend bool operator==(const ProjectionRect&, const ProjectionRect&) = default;
};

struct ProjectionHit {
  CellId source;
  std::uint32_t row_offset = 0;
  std::uint32_t col_offset = 0;
  friend bool operator==(const ProjectionHit&, const ProjectionHit&) = default;
};

class ProjectionStore {
 public:
  using SheetList = std::vector<ProjectionRect>;

  // The source's previous projection, if it had one.
  std::optional<Projection> insert_projection(CellId source, SheetId sheet, std::uint32_t start_row,
                                              std::uint32_t start_col, std::uint32_t rows, std::uint32_t cols);
  std::optional<Projection> remove_projection(CellId source);
  void clear_projections();

  const Projection* projection_of(CellId source) const;
  // Null when the sheet has no projection.
  const SheetList* sheet_list(SheetId sheet) const;
  const boost::unordered_flat_map<CellId, Projection, base::IdHash>& by_source() const { return by_source_; }
  const boost::unordered_flat_map<SheetId, SheetList, base::IdHash>& by_sheet() const { return by_sheet_; }

 private:
  boost::unordered_flat_map<CellId, Projection, base::IdHash> by_source_;
  boost::unordered_flat_map<SheetId, SheetList, base::IdHash> by_sheet_;
};

// Among the rectangles holding the cell, the one with the greatest start row,
// then start column, wins; among equal anchors the earliest registered.
std::optional<ProjectionHit> find_projection_at(const ProjectionStore& store, SheetId sheet, std::uint32_t row,
                                                std::uint32_t col);

// The first cell, row by row and skipping the anchor, that a spill of
// rows × cols at (row, col) by `source` would run into: another spill's
// source, or a positioned cell whose record holds a value or a formula.
std::optional<CellId> find_spill_blocker(const ProjectionStore& store, const CellMirror& mirror, SheetId sheet,
                                         std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols,
                                         CellId source);

}  // namespace mirror
