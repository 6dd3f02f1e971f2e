// Formulas in identity form: a template with "{N}" placeholders and references
// that name cells, rows and columns by their stable identities, so that the
// formula survives row and column moves.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/id.h"

namespace formula {

using base::CellId;
using base::ColId;
using base::RowId;
using base::SheetId;

struct IdentityCellRef {
  CellId id;
  bool row_absolute = false;
  bool col_absolute = false;
  friend bool operator==(const IdentityCellRef&, const IdentityCellRef&) = default;
};
struct IdentityRangeRef {
  CellId start_id;
  CellId end_id;
  bool start_row_absolute = false;
  bool start_col_absolute = false;
  bool end_row_absolute = false;
  bool end_col_absolute = false;
  friend bool operator==(const IdentityRangeRef&, const IdentityRangeRef&) = default;
};
struct IdentityFullRowRef {
  RowId row_id;
  bool absolute = false;
  friend bool operator==(const IdentityFullRowRef&, const IdentityFullRowRef&) = default;
};
struct IdentityRowRangeRef {
  RowId start_row_id;
  RowId end_row_id;
  bool start_absolute = false;
  bool end_absolute = false;
  friend bool operator==(const IdentityRowRangeRef&, const IdentityRowRangeRef&) = default;
};
struct IdentityFullColRef {
  ColId col_id;
  bool absolute = false;
  friend bool operator==(const IdentityFullColRef&, const IdentityFullColRef&) = default;
};
struct IdentityColRangeRef {
  ColId start_col_id;
  ColId end_col_id;
  bool start_absolute = false;
  bool end_absolute = false;
  friend bool operator==(const IdentityColRangeRef&, const IdentityColRangeRef&) = default;
};

// Variants in tag order: Cell, Range, FullRow, RowRange, FullCol, ColRange.
using IdentityRef = std::variant<IdentityCellRef, IdentityRangeRef, IdentityFullRowRef, IdentityRowRangeRef,
                                 IdentityFullColRef, IdentityColRangeRef>;

struct IdentityFormula {
  std::string template_text;
  std::vector<IdentityRef> refs;
  bool is_dynamic_array = false;
  bool is_volatile = false;
  friend bool operator==(const IdentityFormula&, const IdentityFormula&) = default;
};

// Where identities currently are, for showing identity formulas as A1 text.
// Implemented by the cell mirror and the mutation executor.
class ReferenceDisplay {
 public:
  struct CellPosition {
    SheetId sheet;
    std::uint32_t row = 0;  // 0-based
    std::uint32_t col = 0;  // 0-based
  };
  virtual ~ReferenceDisplay() = default;
  virtual std::optional<CellPosition> cell_position(CellId id) = 0;
  virtual std::optional<std::uint32_t> row_position(RowId) { return std::nullopt; }
  virtual std::optional<std::uint32_t> col_position(ColId) { return std::nullopt; }
  virtual std::optional<std::string> sheet_name(SheetId sheet) = 0;
  // The sheet of the formula being shown.
  virtual SheetId current_sheet() = 0;
};

// Binds positions to identities while a formula is converted to identity form.
// Implemented for registration and for the parallel set-up at construction.
class IdentityBinder {
 public:
  virtual ~IdentityBinder() = default;
  // The cell's identity, created when the place has none; never fails.
  virtual CellId bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) = 0;
  virtual std::optional<RowId> row_id_at(SheetId, std::uint32_t) { return std::nullopt; }
  virtual std::optional<ColId> col_id_at(SheetId, std::uint32_t) { return std::nullopt; }
  virtual std::optional<SheetId> sheet_id_by_name(std::string_view name) = 0;
  // The sheet that holds the formula.
  virtual SheetId current_sheet() = 0;
};

// "=" and the template with each "{N}" replaced by its reference in A1 form
// ("#REF!" where a reference or its place is gone). With always_qualify every
// cell and cell range carries its sheet; else only those on another sheet.
std::string render_identity_formula_a1(const IdentityFormula& formula, ReferenceDisplay& display, bool always_qualify);

// The sheet's name in reference form and "!"; nothing when the sheet has no name.
void write_sheet_prefix(SheetId sheet, ReferenceDisplay& display, std::string& out);

}  // namespace formula
