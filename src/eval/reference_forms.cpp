// INDEX and OFFSET where a formula needs a reference, not a value (the
// operands of the range operator, INDEX nested in INDEX), and the reading
// of table references row by row.
#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "eval/reference.h"
#include "values/coerce.h"

namespace eval {

namespace {

namespace n = formula::node;

std::unexpected<ComputeError> fail(std::string message) { return std::unexpected(ComputeError::eval(std::move(message))); }

// An argument as a whole number: an error value is "<fn>: error in <arg>", a
// value that is no number "<fn>: <arg> not numeric".
std::expected<std::int64_t, ComputeError> whole_number(Evaluator& ev, const ASTNode& node, std::string_view fn,
                                                       std::string_view arg) {
  ValueResult v = ev.eval_value(node);
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->is_error()) return fail(fmt::format("{}: error in {}", fn, arg));
  auto x = values::coerce_to_number(*v);
  if (!x) return fail(fmt::format("{}: {} not numeric", fn, arg));
  return base::saturating_cast<std::int64_t>(*x);
}

bool present(const NodeList& args, std::size_t i) { return i < args.size() && !args[i]->is<n::Omitted>(); }

}  // namespace

std::expected<SheetRect, ComputeError> index_reference(Evaluator& ev, const NodeList& args) {
  if (args.size() < 2 || args.size() > 3) return fail("INDEX: expected 2-3 arguments");
  auto r = evaluate_reference(ev, *args[0]);
  if (!r) return r;
  auto row = whole_number(ev, *args[1], "INDEX", "row_num");
  if (!row) return std::unexpected(std::move(row.error()));
  std::optional<std::int64_t> col;
  if (present(args, 2)) {
    auto c = whole_number(ev, *args[2], "INDEX", "col_num");
    if (!c) return std::unexpected(std::move(c.error()));
    col = *c;
  }
  const std::int64_t rows = std::int64_t{r->end_row} - r->start_row + 1;
  const std::int64_t cols = std::int64_t{r->end_col} - r->start_col + 1;
  SheetRect out = *r;
  auto pick_row = [&](std::int64_t k) { out.start_row = out.end_row = r->start_row + static_cast<std::uint32_t>(k - 1); };
  auto pick_col = [&](std::int64_t k) { out.start_col = out.end_col = r->start_col + static_cast<std::uint32_t>(k - 1); };
  if (!col && rows == 1) {
    if (*row == 0) return out;
    if (*row < 1 || *row > cols) return fail("INDEX: column out of bounds");
    pick_col(*row);
    return out;
  }
  const std::int64_t c = col.value_or(0);
  if (*row == 0 && c == 0) return out;
  if (*row == 0) {
    if (c < 1 || c > cols) return fail("INDEX: column out of bounds");
    pick_col(c);
    return out;
  }
  if (c == 0) {
    if (*row < 1 || *row > rows) return fail("INDEX: row out of bounds");
    pick_row(*row);
    return out;
  }
  if (*row < 1 || *row > rows || c < 1 || c > cols) return fail("INDEX: position out of bounds");
  pick_row(*row);
  pick_col(c);
  return out;
}

std::expected<SheetRect, ComputeError> offset_reference(Evaluator& ev, const NodeList& args) {
  if (args.size() < 3 || args.size() > 5) return fail("OFFSET: expected 3-5 arguments");
  const ASTNode* base = args[0].get();
  if (const auto* s = base->get_if<n::SheetRef>()) base = s->inner.get();
  const MirrorAccess& access = ev.context().access();
  SheetId sheet;
  std::int64_t top = 0, left = 0, height = 1, width = 1;
  if (const auto* cell = base->get_if<n::CellReference>()) {
    auto p = access.resolve_target(cell->ref.reference);
    if (!p) return fail("OFFSET: cannot resolve base reference");
    sheet = p->sheet;
    top = p->row;
    left = p->col;
  } else if (const auto* range = base->get_if<n::Range>()) {
    auto a = access.resolve_target(range->range.start);
    if (!a) return fail("OFFSET: cannot resolve range start");
    auto b = access.resolve_target(range->range.end);
    if (!b) return fail("OFFSET: cannot resolve range end");
    if (a->sheet != b->sheet) return fail("OFFSET: cross-sheet range");
    sheet = a->sheet;
    top = std::min(a->row, b->row);
    left = std::min(a->col, b->col);
    height = std::int64_t{std::max(a->row, b->row)} - top + 1;
    width = std::int64_t{std::max(a->col, b->col)} - left + 1;
  } else {
    return fail("OFFSET: first argument must be a reference");
  }
  auto rows = whole_number(ev, *args[1], "OFFSET", "rows");
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto cols = whole_number(ev, *args[2], "OFFSET", "cols");
  if (!cols) return std::unexpected(std::move(cols.error()));
  if (present(args, 3)) {
    auto h = whole_number(ev, *args[3], "OFFSET", "height");
    if (!h) return std::unexpected(std::move(h.error()));
    if (*h == 0) return fail("OFFSET: height is zero");
    height = *h;
  }
  if (present(args, 4)) {
    auto w = whole_number(ev, *args[4], "OFFSET", "width");
    if (!w) return std::unexpected(std::move(w.error()));
    if (*w == 0) return fail("OFFSET: width is zero");
    width = *w;
  }
  // Saturated numbers stay far from overflow once bounded by the grid.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  for (std::int64_t v : {*rows, *cols, height, width})
    if (v > kFar || v < -kFar) return fail("OFFSET: out of bounds");
  top += *rows;
  left += *cols;
  const std::int64_t r0 = height > 0 ? top : top + height + 1, r1 = height > 0 ? top + height - 1 : top;
  const std::int64_t c0 = width > 0 ? left : left + width + 1, c1 = width > 0 ? left + width - 1 : left;
  // Past the sheet's last row or column is out of bounds too, never a wrapped place.
  if (r0 < 0 || c0 < 0 || r1 > formula::kLastRow || c1 > formula::kLastCol) return fail("OFFSET: out of bounds");
  return SheetRect{sheet, static_cast<std::uint32_t>(r0), static_cast<std::uint32_t>(c0), static_cast<std::uint32_t>(r1),
                   static_cast<std::uint32_t>(c1)};
}

std::optional<TableArea> resolve_structured_reference(const MirrorAccess& access, const formula::StructuredRef& ref) {
  std::optional<std::uint32_t> current_row;
  std::optional<base::GridPos> current_cell;
  if (auto loc = access.current_location()) {
    current_row = loc->row;
    current_cell = base::GridPos{loc->row, loc->col};
  }
  const model::TableDef* table = table::find_referenced_table(*access.mirror, ref.table_name, access.sheet, current_cell);
  if (!table) return std::nullopt;
  auto spans = table::resolve_structured_ref(ref.specifiers, *table, current_row);
  if (!spans) return std::nullopt;
  return TableArea{table, std::move(*spans)};
}

std::expected<std::vector<std::vector<CellValue>>, CellErrorKind> structured_ref_rows(
    EvalContext& context, SheetId sheet, std::span<const table::StructuredRefSpan> spans) {
  std::vector<std::vector<CellValue>> rows;
  std::uint64_t cells = 0;
  for (const table::StructuredRefSpan& span : spans) {
    cells += (std::uint64_t{span.last_row} - span.first_row + 1) * span.columns.size();
    if (cells > kMaxRangeCells) return std::unexpected(CellErrorKind::Calc);
    for (std::uint64_t r = span.first_row; r <= span.last_row; ++r) {
      std::vector<CellValue> row;
      row.reserve(span.columns.size());
      for (std::uint32_t c : span.columns)
        row.push_back(context.cell_value(formula::PositionalTarget{sheet, static_cast<std::uint32_t>(r), c}));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace eval
