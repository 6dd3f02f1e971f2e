#include "storage/input_helpers.h"

#include <cmath>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "eval/names.h"
#include "formats/value_display.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "scheduler/levels.h"
#include "values/dates.h"
#include "values/now.h"

namespace storage {

using values::CellValue;
using values::ComputeError;

std::expected<CellValue, ComputeError> evaluate_expression(const StorageEngine& engine, base::SheetId sheet,
                                                           std::string_view expression) {
  std::string text(expression);
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos || text[first] != '=') text.insert(text.begin(), '=');
  const mirror::CellMirror& m = *engine.mirror;
  const eval::MirrorAccess access{m.cell_id_at(sheet, 0, 0).value_or(base::CellId{}), sheet, &m};
  eval::EvalReferenceResolver resolver(access);
  auto parsed = formula::parse_formula(text, &resolver);
  if (!parsed) return std::unexpected(ComputeError::eval("Failed to parse expression: " + parsed.error().text()));
  eval::MirrorContext context(access);
  eval::EvalOptions options;
  // The recalculation's limit: a costly expression cannot pin the worker.
  if (engine.scheduler) options.deadline = scheduler::deadline_after(engine.scheduler->recalc_time_limit);
  auto value = eval::evaluate_sync(*parsed->root, context, options);
  if (!value) return std::unexpected(ComputeError::eval("Expression evaluation failed: " + value.error().text()));
  if (value->is_array()) {
    const CellValue* top_left = mirror::top_left_or_self(*value);
    return top_left && !top_left->is_null() ? *top_left : CellValue::number(0);
  }
  if (value->is_null()) return CellValue::number(0);
  return std::move(*value);
}

std::optional<std::string> kept_formula(const StorageEngine& engine, base::CellId cell) {
  if (!engine.scheduler) return std::nullopt;
  auto it = engine.scheduler->formula_texts.find(cell);
  if (it == engine.scheduler->formula_texts.end()) return std::nullopt;
  return it->second;
}

std::optional<formats::DateInputMatch> parse_date_input(const StorageEngine& engine, std::string_view text) {
  const double now = values::now_serial();
  const std::int32_t year = std::isfinite(now) ? values::serial_to_ymd(std::floor(now)).year : 1900;
  return formats::parse_date_input(text, engine.locale, year);
}

std::vector<std::string> format_values(const StorageEngine& engine, const std::vector<model::FormatEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const model::FormatEntry& e : entries)
    out.push_back(formats::format_cell_value(e.value, e.format_code, engine.locale).text);
  return out;
}

}  // namespace storage
