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
void write_list(json::Sink& sink, std::string_view key, const std::vector<T>& items) {
  sink.key(key);
  sink.begin_array();
  for (const auto& item : items) write_json(sink, item);
  sink.end_array();
}

}  // namespace

void write_json(json::Sink& sink, const ChangedCell& cell) {
  sink.begin_object();
  sink.key("cellId");
  sink.string(cell.cell_id);
  sink.key("sheetId");
  sink.string(cell.sheet_id);
  sink.key("row");
  sink.uinteger(cell.row);
  sink.key("col");
  sink.uinteger(cell.col);
  sink.key("value");
  values::write_cell_value(sink, cell.value);
  if (cell.display_text) {
    sink.key("displayText");
    sink.string(*cell.display_text);
  }
  if (cell.format_idx) {
    sink.key("formatIdx");
    sink.uinteger(*cell.format_idx);
  }
  sink.key("extraFlags");
  sink.uinteger(cell.extra_flags);
  if (cell.old_value) {
    sink.key("oldValue");
    values::write_cell_value(sink, *cell.old_value);
  }
  sink.end_object();
}

void write_json(json::Sink& sink, const ProjectionCell& cell) {
  sink.begin_object();
  sink.key("cellId");
  sink.string(cell.cell_id);
  sink.key("row");
  sink.uinteger(cell.row);
  sink.key("col");
  sink.uinteger(cell.col);
  sink.key("value");
  values::write_cell_value(sink, cell.value);
  sink.end_object();
}

void write_json(json::Sink& sink, const ProjectionChange& change) {
  sink.begin_object();
  sink.key("sourceCellId");
  sink.string(change.source_cell_id);
  sink.key("sheetId");
  sink.string(change.sheet_id);
  write_list(sink, "projectionCells", change.projection_cells);
  sink.end_object();
}

void RecalcResult::serialize_into(json::Sink& sink) const {
  sink.begin_object();
  write_list(sink, "changedCells", changed_cells);
  write_list(sink, "projectionChanges", projection_changes);
  sink.key("errors");
  json::write(sink, errors);
  sink.key("validationAnnotations");
  json::write(sink, validation_annotations);
  sink.key("metrics");
  json::write(sink, metrics);
  if (!old_values.empty()) {
    sink.key("oldValues");
    values::write_cell_value_map(sink, old_values);
  }
  sink.end_object();
}

std::string RecalcResult::serialize() const {
  std::string out;
  out.reserve(128);
  json::TextWriter w(out);
  serialize_into(w);
  return out;
}

}  // namespace scheduler
