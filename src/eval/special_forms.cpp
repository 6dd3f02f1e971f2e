#include "eval/special_forms.h"

#include <algorithm>

#include "eval/reference.h"

namespace eval {

namespace {

namespace n = formula::node;

CellValue value_error() { return CellValue::error(CellErrorKind::Value); }

CellValue read_at(Evaluator& ev, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return ev.context().cell_value(formula::PositionalTarget{sheet, row, col});
}

ValueResult single_of_range(Evaluator& ev, const formula::RangeRef& range, std::uint32_t row, std::uint32_t col) {
  const MirrorAccess& access = ev.context().access();
  auto a = access.resolve_target(range.start);
  if (!a) return std::unexpected(ComputeError::eval("SINGLE: cannot resolve range start"));
  auto b = access.resolve_target(range.end);
  if (!b) return std::unexpected(ComputeError::eval("SINGLE: cannot resolve range end"));
  if (a->sheet != b->sheet) return CellValue::error(CellErrorKind::Ref);
  const std::uint32_t min_row = std::min(a->row, b->row), max_row = std::max(a->row, b->row);
  const std::uint32_t min_col = std::min(a->col, b->col), max_col = std::max(a->col, b->col);
  const formula::RangeType type = range.range_type;
  if (min_col == max_col) {
    if (min_row == max_row) return read_at(ev, a->sheet, a->row, a->col);
    if (type != formula::RangeType::ColumnRange && (row < min_row || row > max_row)) return value_error();
    return read_at(ev, a->sheet, row, min_col);
  }
  if (type == formula::RangeType::ColumnRange) return read_at(ev, a->sheet, row, min_col);
  if (min_row == max_row || type == formula::RangeType::RowRange) {
    if (type != formula::RangeType::RowRange && (col < min_col || col > max_col)) return value_error();
    return read_at(ev, a->sheet, min_row, col);
  }
  return value_error();
}

ValueResult single_of_table(Evaluator& ev, const formula::StructuredRef& ref, std::uint32_t row, std::uint32_t col) {
  auto area = resolve_structured_reference(ev.context().access(), ref);
  if (!area) return value_error();
  auto read = structured_ref_rows(ev.context(), area->table->sheet, area->spans);
  if (!read) return CellValue::error(read.error());
  const auto& rows = *read;
  if (rows.empty() || rows[0].empty()) return value_error();
  if (rows.size() == 1 && rows[0].size() == 1) return rows[0][0];
  if (rows[0].size() == 1) {
    const model::TableDef& t = *area->table;
    const std::uint32_t first_data = std::min(t.start_row, t.end_row) + (t.has_headers ? 1u : 0u);
    const std::uint64_t index = row >= first_data ? row - first_data : 0;
    if (index < rows.size()) return rows[index][0];
    return value_error();
  }
  if (rows.size() > 1) return value_error();
  // One row of several columns: the value in the evaluating cell's own column.
  const auto& columns = area->spans.front().columns;
  auto it = std::find(columns.begin(), columns.end(), col);
  if (it == columns.end()) return value_error();
  return rows[0][static_cast<std::size_t>(it - columns.begin())];
}

}  // namespace

ValueResult fn_single(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() != 1) return value_error();
  auto here = ev.context().access().current_location();
  if (!here) return value_error();
  const ASTNode* node = args[0].get();
  if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  if (const auto* cell = node->get_if<n::CellReference>()) return ev.context().cell_value(cell->ref.reference);
  if (const auto* range = node->get_if<n::Range>()) return single_of_range(ev, range->range, here->row, here->col);
  if (const auto* table = node->get_if<n::StructuredRef>()) return single_of_table(ev, table->ref, here->row, here->col);
  ValueResult v = ev.eval_value(*node);
  if (!v || !v->is_array()) return v;
  const values::CellArray& a = v->as_array();
  if (a.cols() == 0) return value_error();
  if (a.rows() == 1 && a.cols() == 1) return a.at(0, 0);
  if (a.cols() == 1) return here->row < a.rows() ? a.at(here->row, 0) : value_error();
  if (a.rows() == 1) return here->col < a.cols() ? a.at(0, here->col) : value_error();
  return value_error();
}

ValueResult fn_anchorarray(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() != 1) return value_error();
  const ASTNode* node = args[0].get();
  if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  const auto* cell = node->get_if<n::CellReference>();
  if (!cell) return value_error();
  std::optional<CellId> id;
  if (const auto* r = std::get_if<formula::ResolvedTarget>(&cell->ref.reference)) {
    id = r->id;
  } else {
    const auto& p = std::get<formula::PositionalTarget>(cell->ref.reference);
    id = ev.mirror().cell_id_at(p.sheet.value_or(ev.context().access().sheet), p.row, p.col);
  }
  if (!id) return value_error();
  auto v = ev.context().anchor_value(*id);
  if (!v) return value_error();
  return std::move(*v);
}

ValueResult fn_isomitted(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() != 1) return value_error();
  if (args[0]->is<n::Omitted>()) return CellValue::boolean(true);
  EvalResult r = ev.eval(*args[0]);
  if (!r) return std::unexpected(std::move(r.error()));
  return CellValue::boolean(false);
}

}  // namespace eval
