#include "eval/context.h"

#include <limits>

namespace eval {

std::optional<Position> MirrorAccess::resolve_target(const CellRefTarget& target) const {
  if (const auto* p = std::get_if<formula::PositionalTarget>(&target)) {
    return Position{p->sheet.value_or(sheet), p->row, p->col};
  }
  const CellId id = std::get<formula::ResolvedTarget>(target).id;
  const SheetId s = mirror->sheet_of(id).value_or(sheet);
  auto pos = mirror->position_in_sheet(s, id);
  if (!pos) return std::nullopt;
  return Position{s, pos->row, pos->col};
}

std::optional<mirror::CellMirror::Location> MirrorAccess::current_location() const {
  return mirror->locate_in_context(cell, sheet);
}

std::optional<CellValue> EvalContext::anchor_value(CellId id) {
  auto loc = access_.mirror->locate_in_context(id, access_.sheet);
  if (!loc) return std::nullopt;
  auto placed = access_.mirror->cell_id_at(loc->sheet, loc->row, loc->col);
  if (!placed || !access_.mirror->formula_of(*placed)) return std::nullopt;
  CellValue v = cell_value_by_id(id);
  if (v.is_null()) return std::nullopt;
  return v;
}

const CellValue* sheet_value_by_id(const mirror::SheetMirror& sm, CellId id) {
  return sm.owner ? sm.owner->shown_by_id(id, &sm) : nullptr;
}

const CellValue* mirror_value_by_id(const mirror::CellMirror& m, CellId id) { return m.shown_by_id(id); }

std::expected<Rect, CellErrorKind> range_rect(const MirrorAccess& access, const CellRefTarget& start,
                                              const CellRefTarget& end, RangeType type) {
  auto a = access.resolve_target(start);
  auto b = access.resolve_target(end);
  if (!a || !b || a->sheet != b->sheet) return std::unexpected(CellErrorKind::Ref);
  Rect r{a->sheet, std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
         std::max(a->col, b->col)};
  constexpr std::uint32_t kAll = std::numeric_limits<std::uint32_t>::max();
  if (type == RangeType::ColumnRange) {
    r.first_row = 0;
    r.last_row = kAll;
  } else if (type == RangeType::RowRange) {
    r.first_col = 0;
    r.last_col = kAll;
  }
  return r;
}

CellValue empty_array() { return CellValue::array({}, 0); }

}  // namespace eval
