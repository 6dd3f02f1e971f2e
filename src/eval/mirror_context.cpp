#include "eval/mirror_context.h"

#include "eval/range_store.h"

namespace eval {

CellValue MirrorContext::cell_value(const CellRefTarget& target) {
  const mirror::CellMirror& m = *access_.mirror;
  if (const auto* p = std::get_if<formula::PositionalTarget>(&target)) {
    const SheetId sheet = p->sheet.value_or(access_.sheet);
    const mirror::SheetMirror* sm = home_ && home_->id == sheet ? home_ : m.sheet(sheet);
    if (!sm) return CellValue::error(CellErrorKind::Ref);
    // The common case in one probe: a slot that stands for itself.
    const mirror::ColumnVec* cv = sm->column(p->col);
    if (!cv || p->row >= cv->values.size()) return CellValue();
    if (cv->kinds[p->row] != mirror::SlotKind::Record) return cv->values[p->row];
    const CellValue* v = m.value_at(sheet, p->row, p->col);
    return v ? *v : CellValue();
  }
  const CellId id = std::get<formula::ResolvedTarget>(target).id;
  if (const CellValue* v = mirror_value_by_id(m, id)) return *v;
  return m.sheet_of(id) ? CellValue() : CellValue::error(CellErrorKind::Ref);
}

CellValue MirrorContext::cell_value_by_id(CellId id) {
  const CellValue* v = mirror_value_by_id(*access_.mirror, id);
  return v ? *v : CellValue();
}

std::optional<CellValue> MirrorContext::anchor_value(CellId id) {
  if (access_.mirror->projections().projection_of(id)) {
    if (const CellValue* v = access_.mirror->record_value(id)) return *v;
  }
  return EvalContext::anchor_value(id);
}

std::expected<ClippedRange, CellErrorKind> clip_rect(const Rect& rect, const mirror::CellMirror& mirror) {
  ClippedRange out{rect};
  Rect& r = out.rect;
  if (const mirror::SheetMirror* sm = mirror.sheet(r.sheet)) {
    if (r.first_row >= sm->value_rows || r.first_col >= sm->value_cols) {
      out.empty = true;
      return out;
    }
    r.last_row = std::min(r.last_row, sm->value_rows - 1);
    r.last_col = std::min(r.last_col, sm->value_cols - 1);
  } else {
    out.known_sheet = false;
    if (r.last_row > 1000 || r.last_col > 1000) out.empty = true;
  }
  if (!out.empty) {
    const std::uint64_t cells = (std::uint64_t{r.last_row} - r.first_row + 1) * (std::uint64_t{r.last_col} - r.first_col + 1);
    if (cells > kMaxRangeCells) return std::unexpected(CellErrorKind::Calc);
  }
  return out;
}

std::expected<ClippedRange, CellErrorKind> clip_range(const MirrorAccess& access, const CellRefTarget& start,
                                                      const CellRefTarget& end, RangeType type) {
  auto rect = range_rect(access, start, end, type);
  if (!rect) return std::unexpected(rect.error());
  return clip_rect(*rect, *access.mirror);
}

RangeRead MirrorContext::range_values(const CellRefTarget& start, const CellRefTarget& end, RangeType type) {
  auto clipped = clip_range(access_, start, end, type);
  if (!clipped) return std::unexpected(clipped.error());
  if (clipped->empty || !clipped->known_sheet) return empty_array();
  const Rect& r = clipped->rect;
  const RangeKey key{r.sheet, r.first_row, r.first_col, r.last_row, r.last_col};
  // A range over the cell being evaluated (one named at evaluation time, such
  // as INDIRECT's) reads that cell as a cycle's start, 0, never as its own
  // last output: otherwise each pass would add its old value again.
  if (computing_own_value_ && !access_.cell.is_nil()) {
    if (auto self = access_.current_location();
        self && self->sheet == r.sheet && self->row >= r.first_row && self->row <= r.last_row &&
        self->col >= r.first_col && self->col <= r.last_col) {
      CellValue array = materialize_range(key, *access_.mirror);
      std::vector<CellValue> data = array.as_array().data();
      data[std::size_t{self->row - r.first_row} * (r.last_col - r.first_col + 1) + (self->col - r.first_col)] =
          CellValue::number(0);
      return CellValue::array(std::move(data), r.last_col - r.first_col + 1);
    }
  }
  if (range_store_) return range_store_->get_or_materialize(key, *access_.mirror);
  return materialize_range(key, *access_.mirror);
}

}  // namespace eval
