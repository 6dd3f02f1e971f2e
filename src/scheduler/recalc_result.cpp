#include "scheduler/recalc_result.h"

#include "json/spec.h"

namespace scheduler {

using json::field;

const json::RecordSpec<RecalcError>& json_spec(json::Tag<RecalcError>) {
  static const json::RecordSpec<RecalcError> spec("RecalcError", {
                                                                     field("cellId", &RecalcError::cell_id),
                                                                     field("sheetId", &RecalcError::sheet_id),
                                                                     field("error", &RecalcError::error),
                                                                 });
  return spec;
}

const json::EnumSpec<ValidationCode>& json_spec(json::Tag<ValidationCode>) {
  static const json::EnumSpec<ValidationCode> spec(
      "ValidationCode", {"TYPE_MISMATCH", "INVALID_FORMAT", "REQUIRED", "MIN_VALUE", "MAX_VALUE", "MIN_LENGTH",
                         "MAX_LENGTH", "PATTERN", "ENUM", "UNIQUE", "FORMULA", "INVALID_EMAIL", "INVALID_URL",
                         "INVALID_PHONE", "INVALID_CURRENCY", "INVALID_PERCENTAGE", "INVALID_INTEGER", "INVALID_DATE"});
  return spec;
}

const json::EnumSpec<ValidationSeverity>& json_spec(json::Tag<ValidationSeverity>) {
  static const json::EnumSpec<ValidationSeverity> spec("ValidationSeverity", {"error", "warning", "info"});
  return spec;
}

const json::RecordSpec<ValidationIssue>& json_spec(json::Tag<ValidationIssue>) {
  static const json::RecordSpec<ValidationIssue> spec("ValidationIssue", {
                                                                             field("code", &ValidationIssue::code),
                                                                             field("message", &ValidationIssue::message),
                                                                             field("severity", &ValidationIssue::severity),
                                                                         });
  return spec;
}

const json::RecordSpec<ValidationAnnotation>& json_spec(json::Tag<ValidationAnnotation>) {
  static const json::RecordSpec<ValidationAnnotation> spec(
      "ValidationAnnotation", {
                                  field("cellId", &ValidationAnnotation::cell_id),
                                  field("sheetId", &ValidationAnnotation::sheet_id),
                                  field("row", &ValidationAnnotation::row),
                                  field("column", &ValidationAnnotation::column),
                                  field("errors", &ValidationAnnotation::errors),
                                  field("expectedType", &ValidationAnnotation::expected_type),
                                  field("actualType", &ValidationAnnotation::actual_type),
                              });
  return spec;
}

const json::RecordSpec<RecalcMetrics>& json_spec(json::Tag<RecalcMetrics>) {
  using M = RecalcMetrics;
  static const json::RecordSpec<M> spec("RecalcMetrics", {
                                                             field("cellsEvaluated", &M::cells_evaluated),
                                                             field("cellsSkippedClean", &M::cells_skipped_clean),
                                                             field("cellsWithErrors", &M::cells_with_errors),
                                                             field("topoLevels", &M::topo_levels),
                                                             field("maxDepsPerCell", &M::max_deps_per_cell),
                                                             field("totalDepEdges", &M::total_dep_edges),
                                                             field("rangeScans", &M::range_scans),
                                                             field("rangeScanTotalCells", &M::range_scan_total_cells),
                                                             field("rangeScanMaxCells", &M::range_scan_max_cells),
                                                             field("cacheHits", &M::cache_hits),
                                                             field("cacheMisses", &M::cache_misses),
                                                             field("cacheRebuilds", &M::cache_rebuilds),
                                                             field("cacheEvictions", &M::cache_evictions),
                                                             field("aggPrepassGroups", &M::agg_prepass_groups),
                                                             field("aggPrepassCells", &M::agg_prepass_cells),
                                                             field("levelsParallel", &M::levels_parallel),
                                                             field("levelsSequential", &M::levels_sequential),
                                                             field("parallelBatchCells", &M::parallel_batch_cells),
                                                             field("hashmapInserts", &M::hashmap_inserts),
                                                             field("hashmapCapacityGrows", &M::hashmap_capacity_grows),
                                                             field("projectionsRegistered", &M::projections_registered),
                                                             field("projectionsMaterialized", &M::projections_materialized),
                                                             field("projectionConflicts", &M::projection_conflicts),
                                                             field("timedOut", &M::timed_out),
                                                             field("hasCircularRefs", &M::has_circular_refs),
                                                             field("iterativeConverged", &M::iterative_converged),
                                                             field("iterativeIterations", &M::iterative_iterations),
                                                             field("iterativeMaxDelta", &M::iterative_max_delta),
                                                             field("circularCellCount", &M::circular_cell_count),
                                                         });
  return spec;
}

namespace {

template <class T>
auto list_of(const std::vector<T>& items) {
  return [&items](json::Sink& sink) {
    sink.begin_array();
    for (const auto& item : items) write_json(sink, item);
    sink.end_array();
  };
}

template <class T>
auto spec_of(const T& value) {
  return [&value](json::Sink& sink) { json::write(sink, value); };
}

}  // namespace

void write_json(json::Sink& sink, const ChangedCell& cell) {
  values::MemberWriter(sink)
      .text("cellId", cell.cell_id)
      .text("sheetId", cell.sheet_id)
      .uint("row", cell.row)
      .uint("col", cell.col)
      .cell("value", cell.value)
      .text_if("displayText", cell.display_text)
      .uint_if("formatIdx", cell.format_idx)
      .uint("extraFlags", cell.extra_flags)
      .cell_if("oldValue", cell.old_value)
      .end();
}

void write_json(json::Sink& sink, const ProjectionCell& cell) {
  values::MemberWriter(sink)
      .text("cellId", cell.cell_id)
      .uint("row", cell.row)
      .uint("col", cell.col)
      .cell("value", cell.value)
      .end();
}

void write_json(json::Sink& sink, const ProjectionChange& change) {
  values::MemberWriter(sink)
      .text("sourceCellId", change.source_cell_id)
      .text("sheetId", change.sheet_id)
      .with("projectionCells", list_of(change.projection_cells))
      .end();
}

void RecalcResult::serialize_into(json::Sink& sink) const {
  values::MemberWriter out(sink);
  out.with("changedCells", list_of(changed_cells))
      .with("projectionChanges", list_of(projection_changes))
      .with("errors", spec_of(errors))
      .with("validationAnnotations", spec_of(validation_annotations))
      .with("metrics", spec_of(metrics));
  if (!old_values.empty()) out.with("oldValues", [this](json::Sink& s) { values::write_cell_value_map(s, old_values); });
  out.end();
}

std::string RecalcResult::serialize() const {
  std::string out;
  out.reserve(128);
  json::TextWriter w(out);
  serialize_into(w);
  return out;
}

}  // namespace scheduler
