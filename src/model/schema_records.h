// Range and column schemas: a declared value type with its constraints, bound
// to rectangles of a sheet (range schemas) or to one column (column schemas);
// and the data bindings that tie a block of a sheet to a host connection.
// One JSON form serves the host's records and the texts kept in the document.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/spec_fwd.h"
#include "model/name_tables.h"
#include "model/schema_value_type.h"

namespace model {

// Corners written "row:col" (0-based) by the engine's consumers; any texts
// are kept.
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
  // By name; a name given twice keeps its last value. The written order of
  // the parameters is no part of the format.
  std::map<std::string, double> params;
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

struct RangeSchemaDefinition {
  std::optional<SchemaValueType> type;
  std::optional<SchemaConstraints> constraints;
  bool operator==(const RangeSchemaDefinition&) const = default;
};

struct ErrorMessage {
  std::optional<std::string> title;
  std::optional<std::string> message;
  bool operator==(const ErrorMessage&) const = default;
};

struct InputMessage {
  std::optional<std::string> title;
  std::optional<std::string> message;
  bool operator==(const InputMessage&) const = default;
};

struct RangeSchemaUi {
  std::optional<bool> show_dropdown;
  std::optional<ErrorMessage> error_message;
  std::optional<InputMessage> input_message;
  bool operator==(const RangeSchemaUi&) const = default;
};

struct RangeSchema {
  std::string id;
  std::int64_t created_at = 0;
  std::vector<IdentityRangeSchemaRef> ranges;
  RangeSchemaDefinition schema;
  std::optional<SchemaEnforcement> enforcement;
  std::optional<RangeSchemaUi> ui;
  bool operator==(const RangeSchema&) const = default;
};

struct ColumnMapping {
  std::uint32_t column_index = 0;
  std::string data_path;
  std::optional<std::string> header_text;
  bool operator==(const ColumnMapping&) const = default;
};

struct DataBinding {
  std::string id;
  std::string sheet_id;
  std::string connection_id;
  std::vector<ColumnMapping> column_mappings;
  bool auto_generate_rows = true;
  std::int32_t header_row = 0;
  std::int32_t data_start_row = 1;
  bool preserve_header_formatting = true;
  std::optional<std::int64_t> last_refresh;
  std::optional<std::uint32_t> last_row_count;
  bool operator==(const DataBinding&) const = default;
};

// One entry of the host's schema map: the sheet as plain UUID text (read by
// the job), a column index and its schema.
struct SchemaMapEntryWire {
  std::string sheet_id;
  std::uint32_t column = 0;
  ColumnSchema schema;
  bool operator==(const SchemaMapEntryWire&) const = default;
};

// The answer to whether a typed value meets the schema that governs a cell.
struct CellValidationResult {
  bool valid = true;
  std::optional<std::string> error_message;
  std::optional<std::string> error_title;
  SchemaEnforcement enforcement = SchemaEnforcement::None;
  bool operator==(const CellValidationResult&) const = default;
};

// A range corner "<row>:<col>": two unsigned 32-bit decimals (0-based), each
// with an optional leading "+"; none for any other text.
struct SchemaCellPosition {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool operator==(const SchemaCellPosition&) const = default;
};
std::optional<SchemaCellPosition> parse_schema_cell_position(std::string_view text);
std::string schema_cell_position_text(SchemaCellPosition pos);

// Names as the document keeps them (the enumeration texts themselves).
std::string_view schema_type_name(SchemaValueType type);
std::optional<SchemaValueType> parse_schema_type_name(std::string_view text);
std::string_view schema_enforcement_name(SchemaEnforcement enforcement);
std::optional<SchemaEnforcement> parse_schema_enforcement_name(std::string_view text);

const json::RecordSpec<IdentityRangeSchemaRef>& json_spec(json::Tag<IdentityRangeSchemaRef>);
const json::RecordSpec<SchemaConstraints>& json_spec(json::Tag<SchemaConstraints>);
const json::EnumSpec<DistributionType>& json_spec(json::Tag<DistributionType>);
const json::RecordSpec<DistributionConfig>& json_spec(json::Tag<DistributionConfig>);
const json::RecordSpec<ColumnSchema>& json_spec(json::Tag<ColumnSchema>);
const json::RecordSpec<RangeSchemaDefinition>& json_spec(json::Tag<RangeSchemaDefinition>);
const json::RecordSpec<ErrorMessage>& json_spec(json::Tag<ErrorMessage>);
const json::RecordSpec<InputMessage>& json_spec(json::Tag<InputMessage>);
const json::RecordSpec<RangeSchemaUi>& json_spec(json::Tag<RangeSchemaUi>);
const json::RecordSpec<RangeSchema>& json_spec(json::Tag<RangeSchema>);
const json::RecordSpec<SchemaMapEntryWire>& json_spec(json::Tag<SchemaMapEntryWire>);
const json::RecordSpec<CellValidationResult>& json_spec(json::Tag<CellValidationResult>);
const json::RecordSpec<ColumnMapping>& json_spec(json::Tag<ColumnMapping>);
const json::RecordSpec<DataBinding>& json_spec(json::Tag<DataBinding>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::IdentityRangeSchemaRef);
ZUV_JSON_EXTERN_CODEC(std::vector<model::IdentityRangeSchemaRef>);
ZUV_JSON_EXTERN_CODEC(model::SchemaConstraints);
ZUV_JSON_EXTERN_CODEC(model::DistributionConfig);
ZUV_JSON_EXTERN_CODEC(model::ColumnSchema);
ZUV_JSON_EXTERN_CODEC(model::RangeSchemaDefinition);
ZUV_JSON_EXTERN_CODEC(model::RangeSchemaUi);
ZUV_JSON_EXTERN_CODEC(model::RangeSchema);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SchemaMapEntryWire>);
ZUV_JSON_EXTERN_CODEC(model::CellValidationResult);
ZUV_JSON_EXTERN_CODEC(model::ColumnMapping);
ZUV_JSON_EXTERN_CODEC(std::vector<model::ColumnMapping>);
ZUV_JSON_EXTERN_CODEC(model::DataBinding);
ZUV_JSON_EXTERN_CODEC(std::vector<model::DataBinding>);
