#include "storage/validation_annotations.h"

#include <boost/unordered/unordered_flat_set.hpp>
#include <optional>
#include <string>
#include <utility>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "eval/names.h"
#include "formula/parser.h"
#include "scheduler/levels.h"
#include "schema/patterns.h"
#include "schema/validation.h"
#include "storage/cell_display.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

using scheduler::ValidationCode;
using scheduler::ValidationIssue;
using scheduler::ValidationSeverity;
using values::CellValue;

bool constraint_holds(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number:
      return v.as_number() != 0;
    case values::ValueTag::Boolean:
      return v.as_boolean();
    case values::ValueTag::Text:
      return !v.text_view().empty();
    case values::ValueTag::Array:
      return true;
    default:
      return false;
  }
}

// One checker per call: each (sheet, formula text) is parsed once, and every
// evaluation runs under the one deadline of the call.
class Checker {
 public:
  explicit Checker(const StorageEngine& engine) : engine_(engine) {
    if (engine.scheduler) deadline_ = scheduler::deadline_after(engine.scheduler->recalc_time_limit);
  }

  CellSchemaCheck check(const CellValue& value, const model::ColumnSchema& schema, base::CellId cell,
                        base::SheetId sheet) {
    schema::ValidationOutcome outcome = schema::validate_schema_value(value, schema);
    CellSchemaCheck out{std::move(outcome.issues), outcome.actual_type};
    const std::string* formula = schema.constraints && schema.constraints->formula ? &*schema.constraints->formula
                                                                                   : nullptr;
    if (!formula || formula->empty()) return out;
    auto result = evaluate(*formula, cell, sheet);
    if (!result) {
      out.errors.push_back({.code = ValidationCode::Formula,
                            .message = "Formula constraint could not be evaluated: " + *formula,
                            .severity = ValidationSeverity::Warning});
    } else if (!constraint_holds(*result)) {
      out.errors.push_back({.code = ValidationCode::Formula,
                            .message = "Formula constraint failed: " + *formula,
                            .severity = ValidationSeverity::Error});
    }
    return out;
  }

 private:
  std::optional<CellValue> evaluate(const std::string& formula, base::CellId cell, base::SheetId sheet) {
    const mirror::CellMirror& m = *engine_.mirror;
    auto key = std::make_pair(sheet, formula);
    auto it = parsed_.find(key);
    if (it == parsed_.end()) {
      const eval::MirrorAccess access{cell, sheet, &m};
      eval::EvalReferenceResolver resolver(access);
      auto parsed = formula::parse_formula(formula, &resolver);
      it = parsed_.emplace(std::move(key), parsed ? std::move(parsed->root) : formula::NodePtr{}).first;
    }
    if (!it->second) return std::nullopt;
    eval::MirrorContext context(eval::MirrorAccess{cell, sheet, &m});
    eval::EvalOptions options;
    options.deadline = deadline_;
    auto value = eval::evaluate_sync(*it->second, context, options);
    if (!value) return std::nullopt;
    return std::move(*value);
  }

  const StorageEngine& engine_;
  std::optional<eval::Deadline> deadline_;
  std::map<std::pair<base::SheetId, std::string>, formula::NodePtr> parsed_;
};

void annotate(Checker& checker, const StorageEngine& engine, base::CellId cell, base::SheetId sheet,
              std::uint32_t row, std::uint32_t col, const model::ColumnSchema& schema,
              std::vector<scheduler::ValidationAnnotation>& out) {
  const CellValue value = cell_value_by_id(engine, sheet, cell);
  if (value.is_null()) return;
  CellSchemaCheck check = checker.check(value, schema, cell, sheet);
  out.push_back(make_validation_annotation(cell, sheet, row, col, check.errors, schema.type, check.actual_type));
}

}  // namespace

scheduler::ValidationAnnotation make_validation_annotation(base::CellId cell, base::SheetId sheet, std::uint32_t row,
                                                           std::uint32_t col, std::span<const ValidationIssue> errors,
                                                           model::SchemaValueType expected,
                                                           model::SchemaValueType actual) {
  scheduler::ValidationAnnotation a;
  a.cell_id = base::id_hex(cell);
  a.sheet_id = base::id_hex(sheet);
  a.row = row;
  a.column = col;
  a.errors.assign(errors.begin(), errors.end());
  a.expected_type = expected;
  a.actual_type = actual;
  return a;
}

CellSchemaCheck validate_cell_against_schema(const StorageEngine& engine, const CellValue& value,
                                             const model::ColumnSchema& schema, base::CellId cell,
                                             base::SheetId sheet) {
  Checker checker(engine);
  return checker.check(value, schema, cell, sheet);
}

std::vector<scheduler::ValidationAnnotation> build_validation_annotations(const StorageEngine& engine,
                                                                          std::span<const base::CellId> cells,
                                                                          const ColumnSchemaStore& store) {
  std::vector<scheduler::ValidationAnnotation> out;
  if (!engine.mirror) return out;
  const mirror::CellMirror& m = *engine.mirror;
  Checker checker(engine);
  const boost::unordered_flat_set<base::CellId, base::IdHash> given(cells.begin(), cells.end());
  boost::unordered_flat_set<base::SheetId, base::IdHash> touched;
  for (base::CellId cell : cells) {
    auto at = m.locate(cell);
    if (!at) continue;
    touched.insert(at->sheet);
    auto schema = store.find({at->sheet, at->col});
    if (schema == store.end()) continue;
    annotate(checker, engine, cell, at->sheet, at->row, at->col, schema->second, out);
  }
  for (const auto& [key, schema] : store) {
    const auto& c = schema.constraints;
    if (!c || !c->formula || c->formula->empty() || !touched.contains(key.sheet)) continue;
    const mirror::SheetMirror* sm = m.sheet(key.sheet);
    if (!sm) continue;
    const std::uint32_t rows = m.row_count(key.sheet).value_or(0);
    // The cells bound in the column, rows ascending: the same cells a walk
    // over every row index would find.
    sm->positions.for_each_in_column(key.col, rows, [&](std::uint32_t row, base::CellId cell) {
      if (!given.contains(cell)) annotate(checker, engine, cell, key.sheet, row, key.col, schema, out);
    });
  }
  return out;
}

}  // namespace storage
