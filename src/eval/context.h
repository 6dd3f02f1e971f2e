// The evaluation-context interface: every cell, range and identity read of an
// evaluation goes through it. Two implementations: MirrorContext (the cell
// mirror as it stands) and OverrideContext (what-if values, formulas
// evaluated again under them).
#pragma once
#include <cstdint>
#include <expected>
#include <optional>

#include "base/id.h"
#include "formula/ast.h"
#include "mirror/cell_mirror.h"
#include "values/cell_value.h"

namespace mirror {
class LookupIndexCache;
}

namespace eval {

using base::CellId;
using base::SheetId;
using formula::CellRefTarget;
using formula::RangeType;
using values::CellErrorKind;
using values::CellValue;

// A range read: an Array value (the shared array handle), or an error kind.
using RangeRead = std::expected<CellValue, CellErrorKind>;

// Largest rectangle a range read materialises; past it the read is #CALC!.
inline constexpr std::uint64_t kMaxRangeCells = 2'000'000;

struct Position {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// The part every context holds.
struct MirrorAccess {
  CellId cell;   // the cell being evaluated; nil when there is none
  SheetId sheet; // the evaluation's sheet; fallback for unknown identities
  const mirror::CellMirror* mirror = nullptr;

  // A place as it stands (a place without a sheet is on `sheet`), or an
  // identity through the cell index with `sheet` as the fallback.
  std::optional<Position> resolve_target(const CellRefTarget& target) const;
  // The cell being evaluated, located.
  std::optional<mirror::CellMirror::Location> current_location() const;
};

struct Budget;

class EvalContext {
 public:
  explicit EvalContext(MirrorAccess access) : access_(access) {}
  virtual ~EvalContext() = default;
  EvalContext(const EvalContext&) = delete;
  EvalContext& operator=(const EvalContext&) = delete;

  const MirrorAccess& access() const noexcept { return access_; }
  const mirror::CellMirror& mirror() const noexcept { return *access_.mirror; }

  virtual CellValue cell_value(const CellRefTarget& target) = 0;
  // Null when the cell holds nothing.
  virtual CellValue cell_value_by_id(CellId id) = 0;
  // The whole value of a dynamic-array anchor, when `id` holds a formula.
  virtual std::optional<CellValue> anchor_value(CellId id);
  virtual RangeRead range_values(const CellRefTarget& start, const CellRefTarget& end, RangeType type) = 0;
  // The mirror for fast paths that read column vectors directly; none where
  // cells must be read one by one (under overrides).
  virtual const mirror::CellMirror* direct_mirror() const = 0;
  // The recalculation's column lookup indexes; none where the mirror's values
  // are not what the evaluation reads.
  virtual mirror::LookupIndexCache* lookup_indexes() const { return nullptr; }
  // Whether evaluations that this context starts itself (formula cells
  // evaluated again under overrides) share the budget of the evaluation
  // that reads them, so one what-if evaluation stays within one budget.
  virtual bool shares_budget() const { return false; }
  // The budget of the evaluation running on this context, while one runs
  // and the context shares it.
  Budget* running_budget() const noexcept { return running_budget_; }
  void set_running_budget(Budget* budget) noexcept { running_budget_ = budget; }

 protected:
  // The current cell and sheet change while a formula cell is evaluated
  // again under overrides.
  MirrorAccess access_;

 private:
  Budget* running_budget_ = nullptr;
};

// A cell's value by identity as the mirror holds it: a dynamic array's
// top-left element; a Null record without formula shows what a spill put in
// its slot. Null pointer when the identity is unknown.
const CellValue* mirror_value_by_id(const mirror::CellMirror& mirror, CellId id);
// The same read within one sheet, for a cell whose record that sheet holds
// (a cell's record lives on its own sheet only); null otherwise.
const CellValue* sheet_value_by_id(const mirror::SheetMirror& sheet, CellId id);

// Cut a resolved rectangle to the sheet's value extent; none when nothing is left.
struct Rect {
  SheetId sheet;
  std::uint32_t first_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;
};

// The rectangle of two range ends (kinds widen whole rows and columns), or
// #REF! when an end is unknown or the ends lie on two sheets.
std::expected<Rect, CellErrorKind> range_rect(const MirrorAccess& access, const CellRefTarget& start,
                                              const CellRefTarget& end, RangeType type);

// The empty array value (no rows, no columns).
CellValue empty_array();

}  // namespace eval
