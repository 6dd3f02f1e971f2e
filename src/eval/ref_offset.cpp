// OFFSET called for a value: the reference as written, moved and resized,
// read through the context. A target outside the sheet's grid is #REF!.
// Errors made here carry no message; an argument's error passes with its
// kind only.
#include <cmath>

#include "base/saturating_cast.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

namespace n = formula::node;

CellValue err(CellErrorKind k) { return CellValue::error(k); }

std::unexpected<ComputeError> fail(const char* message) { return std::unexpected(ComputeError::eval(message)); }

// A whole number from an argument: an error value's kind, a failed
// conversion's kind, else the number truncated toward zero.
std::expected<std::expected<std::int64_t, CellErrorKind>, ComputeError> whole_number(const ASTNode& node,
                                                                                    Evaluator& ev) {
  ValueResult v = ev.eval_value(node);
  if (!v) return std::unexpected(std::move(v.error()));
  using Whole = std::expected<std::int64_t, CellErrorKind>;
  if (v->is_error()) return Whole(std::unexpected(v->error_kind()));
  auto x = values::coerce_to_number(*v);
  if (!x) return Whole(std::unexpected(x.error()));
  return base::saturating_cast<std::int64_t>(std::trunc(*x));
}

}  // namespace

ValueResult fn_offset(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 3 || args.size() > 5) return err(CellErrorKind::Value);
  const MirrorAccess& access = ev.context().access();
  const ASTNode* base = args[0].get();
  if (const auto* s = base->get_if<n::SheetRef>()) base = s->inner.get();
  SheetId sheet;
  std::int64_t row = 0, col = 0, height = 1, width = 1;
  if (const auto* cell = base->get_if<n::CellReference>()) {
    auto p = access.resolve_target(cell->ref.reference);
    if (!p) return fail("OFFSET: cannot resolve base reference");
    sheet = p->sheet;
    row = p->row;
    col = p->col;
  } else if (const auto* range = base->get_if<n::Range>()) {
    auto a = access.resolve_target(range->range.start);
    if (!a) return fail("OFFSET: cannot resolve range start");
    auto b = access.resolve_target(range->range.end);
    if (!b) return fail("OFFSET: cannot resolve range end");
    if (a->sheet != b->sheet) return err(CellErrorKind::Ref);
    sheet = a->sheet;
    std::int64_t r0 = std::min(a->row, b->row), r1 = std::max(a->row, b->row);
    std::int64_t c0 = std::min(a->col, b->col), c1 = std::max(a->col, b->col);
    if (range->range.range_type == formula::RangeType::ColumnRange) r0 = 0, r1 = formula::kLastRow;
    if (range->range.range_type == formula::RangeType::RowRange) c0 = 0, c1 = formula::kLastCol;
    row = r0;
    col = c0;
    height = r1 - r0 + 1;
    width = c1 - c0 + 1;
  } else {
    return err(CellErrorKind::Ref);
  }
  std::int64_t* targets[] = {&row, &col, &height, &width};
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i >= 3 && args[i]->is<n::Omitted>()) continue;
    auto v = whole_number(*args[i], ev);
    if (!v) return std::unexpected(std::move(v.error()));
    if (!*v) return err(v->error());
    if (i >= 3 && **v == 0) return err(CellErrorKind::Ref);
    // Moves add to the base; sizes replace the defaults.
    if (i < 3)
      *targets[i - 1] += **v;
    else
      *targets[i - 1] = **v;
  }
  // Saturated inputs keep these sums far inside 64 bits only when bounded first.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  for (std::int64_t* t : targets)
    if (*t > kFar || *t < -kFar) return err(CellErrorKind::Ref);
  const std::int64_t r0 = height > 0 ? row : row + height + 1, r1 = height > 0 ? row + height - 1 : row;
  const std::int64_t c0 = width > 0 ? col : col + width + 1, c1 = width > 0 ? col + width - 1 : col;
  if (r0 < 0 || c0 < 0 || r1 > formula::kLastRow || c1 > formula::kLastCol) return err(CellErrorKind::Ref);
  const auto rr0 = static_cast<std::uint32_t>(r0), rr1 = static_cast<std::uint32_t>(r1);
  const auto cc0 = static_cast<std::uint32_t>(c0), cc1 = static_cast<std::uint32_t>(c1);
  if (rr0 == rr1 && cc0 == cc1) return lookup::cell_at(ev.context(), sheet, rr0, cc0);
  RangeRead v = ev.context().range_values(formula::PositionalTarget{sheet, rr0, cc0},
                                          formula::PositionalTarget{sheet, rr1, cc1}, formula::RangeType::CellRange);
  return v ? std::move(*v) : err(v.error());
}

}  // namespace eval::internal
