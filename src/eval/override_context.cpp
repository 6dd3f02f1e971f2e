#include "eval/override_context.h"

#include "eval/evaluator.h"
#include "eval/mirror_context.h"

namespace eval {

CellValue OverrideContext::cell_value(const CellRefTarget& target) {
  if (const auto* p = std::get_if<formula::PositionalTarget>(&target)) {
    auto cell = access_.mirror->cell_id_at(p->sheet.value_or(access_.sheet), p->row, p->col);
    return cell ? override_value(*cell) : CellValue();
  }
  return override_value(std::get<formula::ResolvedTarget>(target).id);
}

CellValue OverrideContext::override_value(CellId id) {
  if (auto it = overrides_.find(id); it != overrides_.end()) return it->second;
  if (auto it = state_.memo.find(id); it != state_.memo.end()) return it->second;
  const formula::ASTNode* tree = formulas_.formula_of(id);
  if (!tree) {
    const CellValue* v = mirror_value_by_id(*access_.mirror, id);
    return v ? *v : CellValue();
  }
  if (state_.in_progress.contains(id)) return CellValue::error(CellErrorKind::Calc);
  state_.in_progress.insert(id);
  // The cell evaluated again is the current cell of its own formula
  // (ROW(), [@Column] and implicit intersection see its row).
  const MirrorAccess outer = access_;
  access_.cell = id;
  access_.sheet = access_.mirror->sheet_of(id).value_or(outer.sheet);
  ValueResult r = evaluate_sync(*tree, *this);
  access_ = outer;
  CellValue v = r ? std::move(*r) : CellValue::error(CellErrorKind::Calc);
  state_.in_progress.erase(id);
  state_.memo.insert_or_assign(id, v);
  return v;
}

RangeRead OverrideContext::range_values(const CellRefTarget& start, const CellRefTarget& end, RangeType type) {
  auto clipped = clip_range(access_, start, end, type);
  if (!clipped) return std::unexpected(clipped.error());
  if (clipped->empty) return empty_array();
  const Rect& r = clipped->rect;
  const std::uint32_t cols = r.last_col - r.first_col + 1;
  std::vector<CellValue> out;
  out.reserve(std::size_t{r.last_row - r.first_row + 1} * cols);
  for (std::uint64_t row = r.first_row; row <= r.last_row; ++row) {
    for (std::uint64_t col = r.first_col; col <= r.last_col; ++col) {
      if (!clipped->known_sheet) {
        out.emplace_back();
        continue;
      }
      auto cell = access_.mirror->cell_id_at(r.sheet, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
      out.push_back(cell ? override_value(*cell) : CellValue());
    }
  }
  return CellValue::array(std::move(out), cols);
}

}  // namespace eval
