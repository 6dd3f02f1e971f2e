#include "scheduler/recalc_result.h"

#include "json/spec.h"

namespace scheduler {

using json::field;
using json::WriteRule;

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

const json::RecordSpec<ChangedCell>& json_spec(json::Tag<ChangedCell>) {
  using C = ChangedCell;
  static const json::RecordSpec<C> spec("ChangedCell", {
                                                           field("cellId", &C::cell_id),
                                                           field("sheetId", &C::sheet_id),
                                                           field("row", &C::row),
                                                           field("col", &C::col),
                                                           field("value", &C::value).codec(values::cell_value_codec()),
                                                           field("displayText", &C::display_text).write(WriteRule::OmitIfAbsent),
                                                           field("formatIdx", &C::format_idx).write(WriteRule::OmitIfAbsent),
                                                           field("extraFlags", &C::extra_flags),
                                                           field("oldValue", &C::old_value).write(WriteRule::OmitIfAbsent),
                                                       });
  return spec;
}

const json::RecordSpec<ProjectionCell>& json_spec(json::Tag<ProjectionCell>) {
  using C = ProjectionCell;
  static const json::RecordSpec<C> spec("ProjectionCell", {
                                                              field("cellId", &C::cell_id),
                                                              field("row", &C::row),
                                                              field("col", &C::col),
                                                              field("value", &C::value).codec(values::cell_value_codec()),
                                                          });
  return spec;
}

const json::RecordSpec<ProjectionChange>& json_spec(json::Tag<ProjectionChange>) {
  using C = ProjectionChange;
  static const json::RecordSpec<C> spec("ProjectionChange", {
                                                                field("sourceCellId", &C::source_cell_id),
                                                                field("sheetId", &C::sheet_id),
                                                                field("projectionCells", &C::projection_cells),
                                                            });
  return spec;
}

const json::RecordSpec<RecalcResult>& json_spec(json::Tag<RecalcResult>) {
  using R = RecalcResult;
  static const json::RecordSpec<R> spec(
      "RecalcResult", {
                          field("changedCells", &R::changed_cells),
                          field("projectionChanges", &R::projection_changes),
                          field("errors", &R::errors),
                          field("validationAnnotations", &R::validation_annotations),
                          field("metrics", &R::metrics),
                          field("oldValues", &R::old_values)
                              .codec(values::cell_value_map_codec())
                              .defaults()
                              .write(WriteRule::OmitIfEmpty),
                      });
  return spec;
}

std::string RecalcResult::serialize() const {
  std::string out;
  out.reserve(128);
  json::TextWriter w(out);
  json::write(w, *this);
  return out;
}

}  // namespace scheduler
