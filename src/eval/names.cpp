#include "eval/names.h"

#include <fmt/format.h>

#include "eval/reference.h"
#include "formula/parser.h"
#include "mirror/name_index.h"
#include "mirror/sheet_names.h"

namespace eval {

namespace {

namespace nt = mirror::name_target;

// The definition's cell, range, error or constant as a value.
CellValue read_name_target(EvalContext& context, const mirror::NameTarget& target) {
  if (const auto* e = std::get_if<nt::Error>(&target)) return CellValue::error(e->kind);
  if (const auto* v = std::get_if<nt::Value>(&target)) return v->value;
  if (const auto* c = std::get_if<nt::Cell>(&target))
    return context.cell_value(formula::PositionalTarget{c->sheet, c->row, c->col});
  const auto& r = std::get<nt::Range>(target);
  RangeRead read = context.range_values(formula::PositionalTarget{r.sheet, r.start_row, r.start_col},
                                        formula::PositionalTarget{r.sheet, r.end_row, r.end_col},
                                        formula::RangeType::CellRange);
  if (!read) return CellValue::error(read.error());
  return std::move(*read);
}

// A name's formula is parsed at every use and evaluated inside the running
// evaluation, so enclosing LET and lambda bindings stay visible. A name that
// uses itself ends at the depth limit: the innermost use answers #REF!.
EvalResult evaluate_name_formula(Evaluator& ev, const std::string& text, const CellValue& undefined,
                                 const CellValue& circular) {
  EvalReferenceResolver resolver(ev.context().access());
  auto parsed = formula::parse_formula(text, &resolver);
  if (!parsed) return undefined;
  EvalResult r = ev.eval(*parsed->root);
  if (!r && r.error().kind == ComputeError::Kind::DepthLimit) return circular;
  return r;
}

EvalResult evaluate_target(Evaluator& ev, const mirror::NameTarget& target, const CellValue& undefined,
                           const CellValue& circular) {
  if (std::holds_alternative<nt::NotFound>(target)) return undefined;
  if (const auto* e = std::get_if<nt::Expression>(&target))
    return evaluate_name_formula(ev, e->text, undefined, circular);
  return read_name_target(ev.context(), target);
}

}  // namespace

EvalResult evaluate_defined_name(Evaluator& ev, std::string_view name) {
  const SheetId sheet = ev.context().access().sheet;
  const mirror::NameTarget target = mirror::lookup_name_for_evaluation(ev.mirror(), sheet, name);
  return evaluate_target(ev, target,
                         error_with_message(CellErrorKind::Name, fmt::format("Undefined name '{}'", name)),
                         error_with_message(CellErrorKind::Ref, fmt::format("Circular reference in name '{}'", name)));
}

std::optional<CellValue> read_defined_name_reference(Evaluator& ev, SheetId sheet, std::string_view name) {
  const mirror::NameScope scopes[] = {mirror::NameScope::of_sheet(sheet), mirror::NameScope::workbook()};
  const mirror::NameEntry* entry = ev.mirror().names().resolve_defined_name(name, scopes);
  if (!entry) return std::nullopt;
  if (auto target = mirror::defined_name_reference(ev.mirror(), sheet, *entry))
    return read_name_target(ev.context(), *target);
  if (!entry->refers_to.refs.empty() || !entry->raw_expression) return std::nullopt;
  // A definition held as text: a reference, or INDEX or OFFSET giving one.
  std::string text = *entry->raw_expression;
  if (text.empty() || text.front() != '=') text.insert(text.begin(), '=');
  EvalReferenceResolver resolver(ev.context().access());
  auto parsed = formula::parse_formula(text, &resolver);
  if (!parsed) return std::nullopt;
  auto rect = evaluate_reference(ev, *parsed->root);
  if (!rect) return std::nullopt;
  if (rect->start_row == rect->end_row && rect->start_col == rect->end_col)
    return read_name_target(ev.context(), nt::Cell{rect->sheet, rect->start_row, rect->start_col});
  return read_name_target(ev.context(), nt::Range{rect->sheet, rect->start_row, rect->start_col, rect->end_row,
                                                  rect->end_col});
}

EvalResult evaluate_sheet_name(Evaluator& ev, SheetId sheet, std::string_view name) {
  if (const EvalValue* bound = ev.scopes().lookup(name)) return *bound;
  const mirror::NameScope scopes[] = {mirror::NameScope::of_sheet(sheet), mirror::NameScope::workbook()};
  const mirror::NameEntry* entry = ev.mirror().names().resolve_defined_name(name, scopes);
  const CellValue undefined = CellValue::error(CellErrorKind::Name);
  if (!entry) return undefined;
  const mirror::NameTarget target = mirror::resolve_name_target(ev.mirror(), ev.context().access().sheet, *entry);
  return evaluate_target(ev, target, undefined, CellValue::error(CellErrorKind::Ref));
}

formula::CellRefTarget EvalReferenceResolver::resolve_cell(std::optional<SheetId> sheet, std::uint32_t row,
                                                           std::uint32_t col) {
  return formula::PositionalTarget{sheet, row, col};
}

std::optional<SheetId> EvalReferenceResolver::sheet_id_by_name(std::string_view name) {
  return mirror::resolve_sheet_id_by_name(*access_.mirror, name);
}

std::optional<SheetId> EvalReferenceResolver::current_sheet() {
  if (auto loc = access_.mirror->locate_in_context(access_.cell, access_.sheet)) return loc->sheet;
  return std::nullopt;
}

}  // namespace eval
