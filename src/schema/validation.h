// Checking one cell value against a column schema: the blank test, the type
// test with its coercion fallback, then bounds, text and allowed-value checks.
// Every finding is an issue of the outcome; nothing fails.
#pragma once
#include <optional>
#include <vector>

#include "model/schema_records.h"
#include "scheduler/recalc_result.h"
#include "schema/patterns.h"
#include "values/cell_value.h"

namespace schema {

using scheduler::ValidationCode;
using scheduler::ValidationIssue;
using scheduler::ValidationSeverity;

struct ValidationOutcome {
  std::vector<ValidationIssue> issues;  // in the order the checks add them
  // Set only when the type test failed and the coercion succeeded.
  std::optional<values::CellValue> coerced;
  bool valid = true;
  SchemaType actual_type = SchemaType::Null;
};

ValidationOutcome validate_schema_value(const values::CellValue& value, const model::ColumnSchema& schema);

// The declared types that accept a value inferred as `actual`.
bool schema_type_accepts(SchemaType declared, SchemaType actual);

}  // namespace schema
