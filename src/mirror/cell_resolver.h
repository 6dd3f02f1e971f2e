// The lookup interface that ranges, formula registration and the graph hold
// on the cell mirror, and the read-only column view it hands out.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/grid_index.h"
#include "base/id.h"
#include "values/cell_value.h"

namespace mirror {

using base::CellId;
using base::GridPos;
using base::SheetId;
using values::CellValue;

const CellValue& null_value() noexcept;

// A column as readers see it: `size()` rows, of which the first
// `stored().size()` live in the column vector; the rows past the vector's end
// read as Null up to the sheet's row count, the same cut a cell-by-cell read
// applies. Kernels walk `stored()` and account for the Null tail themselves.
class ColumnSlice {
 public:
  ColumnSlice() = default;
  ColumnSlice(std::span<const CellValue> stored, std::uint32_t rows) noexcept
      : stored_(stored), rows_(rows < stored.size() ? static_cast<std::uint32_t>(stored.size()) : rows) {}

  std::span<const CellValue> stored() const noexcept { return stored_; }
  std::uint32_t size() const noexcept { return rows_; }
  bool empty() const noexcept { return rows_ == 0; }
  const CellValue& operator[](std::uint32_t row) const noexcept {
    return row < stored_.size() ? stored_[row] : null_value();
  }

 private:
  std::span<const CellValue> stored_;
  std::uint32_t rows_ = 0;
};

// A range's sheet and inclusive corners.
struct RangeKey {
  SheetId sheet;
  std::uint32_t first_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;
  friend bool operator==(const RangeKey&, const RangeKey&) = default;
};

struct RangeKeyHash {
  std::size_t operator()(const RangeKey& k) const noexcept {
    base::FxHasher h;
    h.add(k.sheet.v.lo);
    h.add(k.sheet.v.hi);
    h.add((static_cast<std::uint64_t>(k.first_row) << 32) | k.first_col);
    h.add((static_cast<std::uint64_t>(k.last_row) << 32) | k.last_col);
    return h.finish();
  }
};

// Ten lookups over the mirror. Nothing fails and nothing changes.
class CellResolver {
 public:
  virtual ~CellResolver() = default;
  // 0 when the column never changed.
  virtual std::uint64_t column_version(SheetId sheet, std::uint32_t col) const = 0;
  // The sheet's value extent; none for an unknown sheet.
  virtual std::optional<std::uint32_t> row_count(SheetId sheet) const = 0;
  virtual std::optional<std::uint32_t> col_count(SheetId sheet) const = 0;
  // True for an unknown sheet or one without any column vector.
  virtual bool has_no_columns(SheetId sheet) const = 0;
  virtual std::optional<ColumnSlice> column_slice(SheetId sheet, std::uint32_t col) const = 0;
  virtual std::optional<CellId> cell_id_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const = 0;
  virtual std::optional<SheetId> sheet_of(CellId cell) const = 0;
  virtual std::optional<SheetId> sheet_id_by_name(std::string_view name) const = 0;
  // Null pointer when absent.
  virtual const CellValue* value_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const = 0;
  // The sheet's own position entry for the cell; the cell index is not consulted.
  virtual std::optional<GridPos> position_in_sheet(SheetId sheet, CellId cell) const = 0;
};

}  // namespace mirror
