// The host's requests on data bindings: the record that creates one and the
// partial update, each member of which is optional.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "model/schema_records.h"

namespace model {

// Absent or null members take the stored defaults when the binding is made.
struct CreateBindingInput {
  std::string connection_id;
  std::vector<ColumnMapping> column_mappings;  // absent = none; null is refused
  std::optional<bool> auto_generate_rows;
  std::optional<std::int32_t> header_row;
  std::optional<std::int32_t> data_start_row;
  std::optional<bool> preserve_header_formatting;
};

// Absent or null members leave the binding's field as it is; a given
// mapping list replaces the whole list.
struct UpdateBindingFields {
  std::optional<std::string> connection_id;
  std::optional<std::vector<ColumnMapping>> column_mappings;
  std::optional<bool> auto_generate_rows;
  std::optional<std::int32_t> header_row;
  std::optional<std::int32_t> data_start_row;
  std::optional<bool> preserve_header_formatting;
};

// A new binding of the sheet (32 hex digits) under `id`, without refresh data.
DataBinding make_binding(std::string id, std::string sheet_hex, CreateBindingInput input);
void apply_binding_update(DataBinding& binding, UpdateBindingFields update);

const json::RecordSpec<CreateBindingInput>& json_spec(json::Tag<CreateBindingInput>);
const json::RecordSpec<UpdateBindingFields>& json_spec(json::Tag<UpdateBindingFields>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::CreateBindingInput);
ZUV_JSON_EXTERN_CODEC(model::UpdateBindingFields);
