// The report of one recalculation: changed cells, spill areas, per-cell
// errors, schema validation results, counters and previous values; and its
// JSON text (compact, keys in declaration order, unset optional keys left out).
//
//   RecalcResult r;                     // empty lists, zero counters
//   r.changed_cells.push_back({.cell_id = id, .sheet_id = sid, .value = v});
//   std::string text = r.serialize();
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "model/schema_value_type.h"
#include "values/cell_value.h"
#include "values/cell_value_json.h"

namespace scheduler {

// Row or column of a cell the grid index does not place.
inline constexpr std::uint32_t kUnplaced = 0xFFFFFFFFu;

struct ChangedCell {
  std::string cell_id;
  std::string sheet_id;
  std::uint32_t row = kUnplaced;
  std::uint32_t col = kUnplaced;
  values::CellValue value;
  std::optional<std::string> display_text;
  std::optional<std::uint16_t> format_idx;
  std::uint16_t extra_flags = 0;
  std::optional<values::CellValue> old_value;
};

struct ProjectionCell {
  std::string cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  values::CellValue value;
};

struct ProjectionChange {
  std::string source_cell_id;
  std::string sheet_id;
  std::vector<ProjectionCell> projection_cells;
};

struct RecalcError {
  std::string cell_id;
  std::string sheet_id;
  std::string error;
};

enum class ValidationCode : std::uint8_t {
  TypeMismatch,
  InvalidFormat,
  Required,
  MinValue,
  MaxValue,
  MinLength,
  MaxLength,
  Pattern,
  Enum,
  Unique,
  Formula,
  InvalidEmail,
  InvalidUrl,
  InvalidPhone,
  InvalidCurrency,
  InvalidPercentage,
  InvalidInteger,
  InvalidDate,
};

enum class ValidationSeverity : std::uint8_t { Error, Warning, Info };

struct ValidationIssue {
  ValidationCode code = ValidationCode::TypeMismatch;
  std::string message;
  ValidationSeverity severity = ValidationSeverity::Error;
};

struct ValidationAnnotation {
  std::string cell_id;
  std::string sheet_id;
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::vector<ValidationIssue> errors;
  model::SchemaValueType expected_type = model::SchemaValueType::String;
  model::SchemaValueType actual_type = model::SchemaValueType::String;
};

struct RecalcMetrics {
  std::uint64_t cells_evaluated = 0;
  std::uint64_t cells_skipped_clean = 0;
  std::uint64_t cells_with_errors = 0;
  std::uint64_t topo_levels = 0;
  std::uint64_t max_deps_per_cell = 0;
  std::uint64_t total_dep_edges = 0;
  std::uint64_t range_scans = 0;
  std::uint64_t range_scan_total_cells = 0;
  std::uint64_t range_scan_max_cells = 0;
  std::uint64_t cache_hits = 0;
  std::uint64_t cache_misses = 0;
  std::uint64_t cache_rebuilds = 0;
  std::uint64_t cache_evictions = 0;
  std::uint64_t agg_prepass_groups = 0;
  std::uint64_t agg_prepass_cells = 0;
  std::uint64_t levels_parallel = 0;
  std::uint64_t levels_sequential = 0;
  std::uint64_t parallel_batch_cells = 0;
  std::uint64_t hashmap_inserts = 0;
  std::uint64_t hashmap_capacity_grows = 0;
  std::uint64_t projections_registered = 0;
  std::uint64_t projections_materialized = 0;
  std::uint64_t projection_conflicts = 0;
  bool timed_out = false;
  bool has_circular_refs = false;
  bool iterative_converged = false;
  std::uint32_t iterative_iterations = 0;
  double iterative_max_delta = 0.0;
  std::uint32_t circular_cell_count = 0;
};

struct RecalcResult {
  std::vector<ChangedCell> changed_cells;
  std::vector<ProjectionChange> projection_changes;
  std::vector<RecalcError> errors;
  std::vector<ValidationAnnotation> validation_annotations;
  RecalcMetrics metrics;
  values::CellValueMap old_values;

  // The report's JSON text; writing cannot fail.
  std::string serialize() const;
};

const json::RecordSpec<ChangedCell>& json_spec(json::Tag<ChangedCell>);
const json::RecordSpec<ProjectionCell>& json_spec(json::Tag<ProjectionCell>);
const json::RecordSpec<ProjectionChange>& json_spec(json::Tag<ProjectionChange>);
const json::RecordSpec<RecalcError>& json_spec(json::Tag<RecalcError>);
const json::EnumSpec<ValidationCode>& json_spec(json::Tag<ValidationCode>);
const json::EnumSpec<ValidationSeverity>& json_spec(json::Tag<ValidationSeverity>);
const json::RecordSpec<ValidationIssue>& json_spec(json::Tag<ValidationIssue>);
const json::RecordSpec<ValidationAnnotation>& json_spec(json::Tag<ValidationAnnotation>);
const json::RecordSpec<RecalcMetrics>& json_spec(json::Tag<RecalcMetrics>);
const json::RecordSpec<RecalcResult>& json_spec(json::Tag<RecalcResult>);

}  // namespace scheduler
