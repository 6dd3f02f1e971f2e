// INDIRECT: an A1-style text ("B2", "A1:C3", "'My Sheet'!A1") read as a
// reference at evaluation time, through the context. Places outside the
// sheet's grid are invalid references; a text that is no reference (or names
// a #REF! cell) may still be a defined name standing for one.
#include <fmt/format.h>

#include "base/unicode.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "eval/names.h"
#include "eval/support.h"
#include "mirror/sheet_names.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

namespace n = formula::node;

CellValue err(CellErrorKind k) { return CellValue::error(k); }

CellValue invalid(std::string_view part) {
  return CellValue::error(CellErrorKind::Ref, fmt::format("Invalid reference '{}' in INDIRECT", part));
}

// One cell text inside the grid, as (row, column).
std::optional<std::pair<std::uint32_t, std::uint32_t>> grid_cell(std::string_view text) {
  auto cell = parse_a1_cell(text);
  if (!cell || cell->first > formula::kLastRow || cell->second > formula::kLastCol) return std::nullopt;
  return cell;
}

// The text read as an A1 reference from the home sheet: the value or values
// it names, or #REF! with what failed.
CellValue read_reference_text(Evaluator& ev, SheetId sheet, std::string_view text) {
  std::string_view rest = base::trim_white_space(text);
  if (rest.empty()) return CellValue::error(CellErrorKind::Ref, "Empty reference in INDIRECT");
  if (auto bang = rest.find('!'); bang != std::string_view::npos) {
    std::string_view name = rest.substr(0, bang);
    while (!name.empty() && name.front() == '\'') name.remove_prefix(1);
    while (!name.empty() && name.back() == '\'') name.remove_suffix(1);
    auto found = mirror::resolve_sheet_id_by_name(ev.mirror(), name);
    if (!found) return CellValue::error(CellErrorKind::Ref, fmt::format("Sheet '{}' not found in INDIRECT", name));
    sheet = *found;
    rest = rest.substr(bang + 1);
  }
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    const std::string_view start_text = rest.substr(0, colon), end_text = rest.substr(colon + 1);
    auto start = grid_cell(start_text);
    if (!start) return invalid(start_text);
    auto end = grid_cell(end_text);
    if (!end) return invalid(end_text);
    if (*start == *end) return lookup::cell_at(ev.context(), sheet, start->first, start->second);
    RangeRead v = ev.context().range_values(formula::PositionalTarget{sheet, start->first, start->second},
                                            formula::PositionalTarget{sheet, end->first, end->second},
                                            formula::RangeType::CellRange);
    return v ? std::move(*v) : err(v.error());
  }
  auto cell = grid_cell(rest);
  if (!cell) return invalid(rest);
  return lookup::cell_at(ev.context(), sheet, cell->first, cell->second);
}

}  // namespace

ValueResult fn_indirect(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.empty() || args.size() > 2) return err(CellErrorKind::Value);
  ValueResult ref = ev.eval_value(*args[0]);
  if (!ref) return ref;
  if (ref->is_error()) return err(ref->error_kind());
  if (ref->is_array()) return err(CellErrorKind::Value);
  const std::string text = ref->to_text()->str();
  if (args.size() == 2 && !args[1]->is<n::Omitted>()) {
    ValueResult style = ev.eval_value(*args[1]);
    if (!style) return style;
    if (style->is_error()) return err(style->error_kind());
    auto a1 = values::coerce_to_bool(*style);
    if (!a1) return err(a1.error());
    if (!*a1) return err(CellErrorKind::Ref);  // R1C1 texts are not read
  }
  const MirrorAccess& access = ev.context().access();
  auto here = access.current_location();
  const SheetId home = here ? here->sheet : access.sheet;
  CellValue read = read_reference_text(ev, home, text);
  if (!read.is_error() || read.error_kind() != CellErrorKind::Ref) return read;
  // Whatever made it #REF!, a defined name of that text (untrimmed) that
  // stands for a reference answers instead.
  if (auto named = read_defined_name_reference(ev, home, text)) return std::move(*named);
  return read;
}

}  // namespace eval::internal
