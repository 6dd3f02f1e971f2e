// ROW, COLUMN, ROWS, COLUMNS, CELL (row, col, address), ISFORMULA, SHEET,
// NOW and TODAY: most read their reference argument as written, as places,
// and never materialise its values.
#include <cmath>

#include "base/col_letters.h"
#include "base/unicode.h"
#include "eval/internal/handlers.h"
#include "eval/operators.h"
#include "eval/support.h"
#include "values/now.h"

namespace eval::internal {

namespace n = formula::node;

namespace {

// The node behind at most one sheet prefix.
const ASTNode& unprefixed(const ASTNode& node) {
  if (const auto* s = node.get_if<n::SheetRef>()) return *s->inner;
  return node;
}

CellValue ref_error() { return CellValue::error(CellErrorKind::Ref); }

// ROW (rows) or COLUMN (columns) of the argument or of the current cell.
ValueResult row_or_column(const NodeList& args, Evaluator& ev, bool rows) {
  const MirrorAccess& access = ev.context().access();
  if (args.empty()) {
    auto loc = access.current_location();
    if (!loc) return ref_error();
    return CellValue::number(static_cast<double>(rows ? loc->row : loc->col) + 1);
  }
  const ASTNode& arg = unprefixed(*args[0]);
  if (const auto* range = arg.get_if<n::Range>()) {
    auto a = access.resolve_target(range->range.start);
    auto b = access.resolve_target(range->range.end);
    if (!a || !b) return ref_error();
    std::uint32_t x = rows ? a->row : a->col, y = rows ? b->row : b->col;
    if (x == y) return CellValue::number(static_cast<double>(x) + 1);
    std::vector<CellValue> numbers = index_numbers(std::min(x, y), std::max(x, y), false);
    if (rows) return CellValue::column_array(std::move(numbers));
    const auto cols = static_cast<std::uint32_t>(numbers.size());
    return CellValue::array(std::move(numbers), cols);
  }
  if (const auto* cell = arg.get_if<n::CellReference>()) {
    auto p = access.resolve_target(cell->ref.reference);
    if (!p) return ref_error();
    return CellValue::number(static_cast<double>(rows ? p->row : p->col) + 1);
  }
  if (const auto* e = arg.get_if<n::Error>()) return CellValue::error(e->kind);
  return CellValue::error(CellErrorKind::Value);
}

ValueResult rows_or_columns(const NodeList& args, Evaluator& ev, bool rows) {
  const ASTNode& arg = unprefixed(*args[0]);
  if (arg.is<n::CellReference>()) return CellValue::number(1);
  if (const auto* range = arg.get_if<n::Range>()) {
    const MirrorAccess& access = ev.context().access();
    auto a = access.resolve_target(range->range.start);
    auto b = access.resolve_target(range->range.end);
    if (!a || !b) return ref_error();
    const std::uint32_t x = rows ? a->row : a->col, y = rows ? b->row : b->col;
    return CellValue::number(static_cast<double>(x > y ? x - y : y - x) + 1);
  }
  ValueResult v = ev.eval_value(*args[0]);
  if (!v) return v;
  if (!v->is_array()) return CellValue::number(1);
  return CellValue::number(rows ? v->as_array().rows() : v->as_array().cols());
}

}  // namespace

ValueResult fn_row(std::string_view, const NodeList& args, Evaluator& ev) { return row_or_column(args, ev, true); }
ValueResult fn_column(std::string_view, const NodeList& args, Evaluator& ev) { return row_or_column(args, ev, false); }
ValueResult fn_rows(std::string_view, const NodeList& args, Evaluator& ev) { return rows_or_columns(args, ev, true); }
ValueResult fn_columns(std::string_view, const NodeList& args, Evaluator& ev) { return rows_or_columns(args, ev, false); }

ValueResult fn_cell(std::string_view name, const NodeList& args, Evaluator& ev) {
  ValueResult info = ev.eval_value(*args[0]);
  if (!info) return info;
  if (!info->is_text()) return info->is_error() ? kind_error(*info) : CellValue::error(CellErrorKind::Value);
  const std::string type = base::to_lower(info->text_view());
  if (type != "row" && type != "col" && type != "address") return call_by_name(name, args, ev);
  if (args.size() < 2) return CellValue::error(CellErrorKind::Na);
  const ASTNode& ref = unprefixed(*args[1]);
  const formula::CellRefTarget* target = nullptr;
  if (const auto* range = ref.get_if<n::Range>()) target = &range->range.start;
  else if (const auto* cell = ref.get_if<n::CellReference>()) target = &cell->ref.reference;
  if (!target) return CellValue::error(CellErrorKind::Value);
  auto p = ev.context().access().resolve_target(*target);
  if (!p) return ref_error();
  if (type == "row") return CellValue::number(static_cast<double>(p->row) + 1);
  if (type == "col") return CellValue::number(static_cast<double>(p->col) + 1);
  std::string address = "$";
  base::col_to_letter(address, p->col);
  address += "$" + std::to_string(std::uint64_t{p->row} + 1);
  return CellValue::text(address);
}

ValueResult fn_isformula(std::string_view, const NodeList& args, Evaluator& ev) {
  const ASTNode& arg = unprefixed(*args[0]);
  const auto* cell = arg.get_if<n::CellReference>();
  if (!cell) return CellValue::error(CellErrorKind::Value);
  auto p = ev.context().access().resolve_target(cell->ref.reference);
  if (!p) return ref_error();
  SheetId sheet = p->sheet;
  if (const auto* prefix = args[0]->get_if<n::SheetRef>()) sheet = prefix->sheet;
  return CellValue::boolean(ev.mirror().has_formula_at(sheet, p->row, p->col));
}

ValueResult fn_sheet(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.empty()) return CellValue::number(static_cast<double>(ev.mirror().sheets().size()));
  ValueResult v = ev.eval_value(*args[0]);
  if (!v) return v;
  if (v->is_error()) return kind_error(*v);
  return CellValue::number(1);
}

ValueResult fn_now(std::string_view, const NodeList&, Evaluator&) { return finish_number(values::now_serial()); }
ValueResult fn_today(std::string_view, const NodeList&, Evaluator&) {
  return finish_number(std::floor(values::now_serial()));
}

}  // namespace eval::internal
