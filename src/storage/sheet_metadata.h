// Sheet metadata kept by row or column position, after rows or columns were
// inserted or deleted: the position and rectangle rules, and the steps that
// apply them (the evaluator's tables, outline groups, sparklines, print area, print
// titles, page breaks), all inside the change's own transaction.
//
//   auto line = storage::line_change_of(change);             // none for moved cells
//   auto moved = storage::move_position(9, *line);           // none when deleted
#pragma once
#include <cstdint>
#include <optional>

#include "model/structure_change.h"

namespace storage {

// Rows or columns inserted or deleted: `count` lines at `at` on one axis.
struct LineChange {
  bool rows = true;
  bool insert = true;
  std::uint32_t at = 0;
  std::uint32_t count = 0;
};
std::optional<LineChange> line_change_of(const model::StructureChange& change);

// One coordinate on the change's axis; none when a deletion takes it.
std::optional<std::uint32_t> move_position(std::uint32_t p, const LineChange& change);

// Both ends inclusive; `start` and `end` may come in either order.
struct Rect {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// None when the deletion covers the rectangle on the change's axis. One
// wholly before a deletion stays as given; any other result is in order.
std::optional<Rect> adjust_rect(const Rect& r, const LineChange& change);

}  // namespace storage
