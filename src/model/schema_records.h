// Range and column schemas: a declared value type with its constraints, bound
// to rectangles of a sheet (range schemas) or to one column (column schemas).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/schema_value_type.h"

namespace model {

// Corners written "row:col" (0-based); read by the consumers, kept as texts.
struct IdentityRangeSchemaRef {
  std::string start_id;
  std::string end_id;
  std::optional<std::string> sheet_id;
  bool operator==(const IdentityRangeSchemaRef&) const = default;
};

struct SchemaConstraints {
  std::optional<bool> required;
  std::optional<bool> allow_blank;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> exclusive_min;
  std::optional<double> exclusive_max;
  std::optional<double> equal;
  std::optional<double> not_equal;
  std::optional<double> not_between_min;
  std::optional<double> not_between_max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  std::optional<std::string> pattern;
  std::optional<std::vector<std::string>> enum_values;  // "enum"
  std::optional<IdentityRangeSchemaRef> enum_source;
  std::optional<std::string> enum_source_formula;
  std::optional<bool> unique;
  std::optional<std::string> formula;
  bool operator==(const SchemaConstraints&) const = default;
};

enum class DistributionType : std::uint8_t { Normal, Uniform, Triangular, Lognormal, Beta, Exponential };

struct DistributionConfig {
  DistributionType type = DistributionType::Normal;
  std::unordered_map<std::string, double> params;  // no order kept
  bool operator==(const DistributionConfig&) const = default;
};

struct ColumnSchema {
  std::string id;
  std::string name;
  SchemaValueType type = SchemaValueType::String;
  std::optional<SchemaConstraints> constraints;
  std::optional<DistributionConfig> distribution;
  std::optional<std::string> description;
  bool operator==(const ColumnSchema&) const = default;
};

}  // namespace model
