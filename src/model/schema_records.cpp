#include "model/schema_records.h"

#include <cstdint>

#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

namespace {

template <class E>
std::optional<E> enum_by_name(std::string_view text) {
  const std::size_t i = json_spec(json::Tag<E>{}).find(text);
  if (i == std::string_view::npos) return std::nullopt;
  return static_cast<E>(i);
}

}  // namespace

namespace {

std::optional<std::uint32_t> position_number(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::optional<SchemaCellPosition> parse_schema_cell_position(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto row = position_number(text.substr(0, colon));
  auto col = position_number(text.substr(colon + 1));
  if (!row || !col) return std::nullopt;
  return SchemaCellPosition{*row, *col};
}

std::string schema_cell_position_text(SchemaCellPosition pos) {
  return std::to_string(pos.row) + ":" + std::to_string(pos.col);
}

std::string_view schema_type_name(SchemaValueType type) {
  return json_spec(json::Tag<SchemaValueType>{}).names()[static_cast<std::size_t>(type)];
}
std::optional<SchemaValueType> parse_schema_type_name(std::string_view text) {
  return enum_by_name<SchemaValueType>(text);
}
std::string_view schema_enforcement_name(SchemaEnforcement enforcement) {
  return json_spec(json::Tag<SchemaEnforcement>{}).names()[static_cast<std::size_t>(enforcement)];
}
std::optional<SchemaEnforcement> parse_schema_enforcement_name(std::string_view text) {
  return enum_by_name<SchemaEnforcement>(text);
}

const json::RecordSpec<IdentityRangeSchemaRef>& json_spec(json::Tag<IdentityRangeSchemaRef>) {
  using R = IdentityRangeSchemaRef;
  static const json::RecordSpec<R> spec("IdentityRangeSchemaRef",
                                        {
                                            field("startId", &R::start_id),
                                            field("endId", &R::end_id),
                                            field("sheetId", &R::sheet_id).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<SchemaConstraints>& json_spec(json::Tag<SchemaConstraints>) {
  using C = SchemaConstraints;
  constexpr auto omit = WriteRule::OmitIfAbsent;
  static const json::RecordSpec<C> spec(
      "SchemaConstraints", {
                               field("required", &C::required).write(omit),
                               field("allowBlank", &C::allow_blank).write(omit),
                               field("min", &C::min).write(omit),
                               field("max", &C::max).write(omit),
                               field("exclusiveMin", &C::exclusive_min).write(omit),
                               field("exclusiveMax", &C::exclusive_max).write(omit),
                               field("equal", &C::equal).write(omit),
                               field("notEqual", &C::not_equal).write(omit),
                               field("notBetweenMin", &C::not_between_min).write(omit),
                               field("notBetweenMax", &C::not_between_max).write(omit),
                               field("minLength", &C::min_length).write(omit),
                               field("maxLength", &C::max_length).write(omit),
                               field("pattern", &C::pattern).write(omit),
                               field("enum", &C::enum_values).write(omit),
                               field("enumSource", &C::enum_source).write(omit),
                               field("enumSourceFormula", &C::enum_source_formula).write(omit),
                               field("unique", &C::unique).write(omit),
                               field("formula", &C::formula).write(omit),
                           });
  return spec;
}

const json::EnumSpec<DistributionType>& json_spec(json::Tag<DistributionType>) {
  static const json::EnumSpec<DistributionType> spec(
      "DistributionType", {"normal", "uniform", "triangular", "lognormal", "beta", "exponential"});
  return spec;
}

const json::RecordSpec<DistributionConfig>& json_spec(json::Tag<DistributionConfig>) {
  using D = DistributionConfig;
  static const json::RecordSpec<D> spec("DistributionConfig", {
                                                                  field("type", &D::type),
                                                                  field("params", &D::params),
                                                              });
  return spec;
}

const json::RecordSpec<ColumnSchema>& json_spec(json::Tag<ColumnSchema>) {
  using S = ColumnSchema;
  static const json::RecordSpec<S> spec("ColumnSchema",
                                        {
                                            field("id", &S::id),
                                            field("name", &S::name),
                                            field("type", &S::type),
                                            field("constraints", &S::constraints).write(WriteRule::OmitIfAbsent),
                                            field("distribution", &S::distribution).write(WriteRule::OmitIfAbsent),
                                            field("description", &S::description).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<RangeSchemaDefinition>& json_spec(json::Tag<RangeSchemaDefinition>) {
  using D = RangeSchemaDefinition;
  static const json::RecordSpec<D> spec("RangeSchemaDefinition",
                                        {
                                            field("type", &D::type).write(WriteRule::OmitIfAbsent),
                                            field("constraints", &D::constraints).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<ErrorMessage>& json_spec(json::Tag<ErrorMessage>) {
  static const json::RecordSpec<ErrorMessage> spec(
      "ErrorMessage", {
                          field("title", &ErrorMessage::title).write(WriteRule::OmitIfAbsent),
                          field("message", &ErrorMessage::message).write(WriteRule::OmitIfAbsent),
                      });
  return spec;
}

const json::RecordSpec<InputMessage>& json_spec(json::Tag<InputMessage>) {
  static const json::RecordSpec<InputMessage> spec(
      "InputMessage", {
                          field("title", &InputMessage::title).write(WriteRule::OmitIfAbsent),
                          field("message", &InputMessage::message).write(WriteRule::OmitIfAbsent),
                      });
  return spec;
}

const json::RecordSpec<RangeSchemaUi>& json_spec(json::Tag<RangeSchemaUi>) {
  using U = RangeSchemaUi;
  static const json::RecordSpec<U> spec("RangeSchemaUi",
                                        {
                                            field("showDropdown", &U::show_dropdown).write(WriteRule::OmitIfAbsent),
                                            field("errorMessage", &U::error_message).write(WriteRule::OmitIfAbsent),
                                            field("inputMessage", &U::input_message).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<RangeSchema>& json_spec(json::Tag<RangeSchema>) {
  using S = RangeSchema;
  static const json::RecordSpec<S> spec("RangeSchema",
                                        {
                                            field("id", &S::id),
                                            field("createdAt", &S::created_at),
                                            field("ranges", &S::ranges),
                                            field("schema", &S::schema),
                                            field("enforcement", &S::enforcement).write(WriteRule::OmitIfAbsent),
                                            field("ui", &S::ui).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<SchemaMapEntryWire>& json_spec(json::Tag<SchemaMapEntryWire>) {
  using E = SchemaMapEntryWire;
  static const json::RecordSpec<E> spec("SchemaMapEntryWire", {
                                                                  field("sheetId", &E::sheet_id),
                                                                  field("column", &E::column),
                                                                  field("schema", &E::schema),
                                                              });
  return spec;
}

const json::RecordSpec<CellValidationResult>& json_spec(json::Tag<CellValidationResult>) {
  using R = CellValidationResult;
  static const json::RecordSpec<R> spec("CellValidationResult",
                                        {
                                            field("valid", &R::valid),
                                            field("errorMessage", &R::error_message).write(WriteRule::OmitIfAbsent),
                                            field("errorTitle", &R::error_title).write(WriteRule::OmitIfAbsent),
                                            field("enforcement", &R::enforcement),
                                        });
  return spec;
}

const json::RecordSpec<ColumnMapping>& json_spec(json::Tag<ColumnMapping>) {
  using M = ColumnMapping;
  static const json::RecordSpec<M> spec("ColumnMapping",
                                        {
                                            field("columnIndex", &M::column_index),
                                            field("dataPath", &M::data_path),
                                            field("headerText", &M::header_text).write(WriteRule::NullIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<DataBinding>& json_spec(json::Tag<DataBinding>) {
  using B = DataBinding;
  static const json::RecordSpec<B> spec(
      "DataBinding", {
                         field("id", &B::id),
                         field("sheetId", &B::sheet_id),
                         field("connectionId", &B::connection_id),
                         field("columnMappings", &B::column_mappings),
                         field("autoGenerateRows", &B::auto_generate_rows),
                         field("headerRow", &B::header_row),
                         field("dataStartRow", &B::data_start_row),
                         field("preserveHeaderFormatting", &B::preserve_header_formatting),
                         field("lastRefresh", &B::last_refresh).write(WriteRule::NullIfAbsent),
                         field("lastRowCount", &B::last_row_count).write(WriteRule::NullIfAbsent),
                     });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::IdentityRangeSchemaRef);
ZUV_JSON_CODEC(std::vector<model::IdentityRangeSchemaRef>);
ZUV_JSON_CODEC(model::SchemaConstraints);
ZUV_JSON_CODEC(model::DistributionConfig);
ZUV_JSON_CODEC(model::ColumnSchema);
ZUV_JSON_CODEC(model::RangeSchemaDefinition);
ZUV_JSON_CODEC(model::RangeSchemaUi);
ZUV_JSON_CODEC(model::RangeSchema);
ZUV_JSON_CODEC(std::vector<model::SchemaMapEntryWire>);
ZUV_JSON_CODEC(model::CellValidationResult);
ZUV_JSON_CODEC(model::ColumnMapping);
ZUV_JSON_CODEC(std::vector<model::ColumnMapping>);
ZUV_JSON_CODEC(model::DataBinding);
ZUV_JSON_CODEC(std::vector<model::DataBinding>);
