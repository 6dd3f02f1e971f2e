#include "model/binding_requests.h"

#include <utility>

#include "json/spec.h"

namespace model {

DataBinding make_binding(std::string id, std::string sheet_hex, CreateBindingInput input) {
  const DataBinding defaults;
  DataBinding b;
  b.id = std::move(id);
  b.sheet_id = std::move(sheet_hex);
  b.connection_id = std::move(input.connection_id);
  b.column_mappings = std::move(input.column_mappings);
  b.auto_generate_rows = input.auto_generate_rows.value_or(defaults.auto_generate_rows);
  b.header_row = input.header_row.value_or(defaults.header_row);
  b.data_start_row = input.data_start_row.value_or(defaults.data_start_row);
  b.preserve_header_formatting = input.preserve_header_formatting.value_or(defaults.preserve_header_formatting);
  return b;
}

void apply_binding_update(DataBinding& b, UpdateBindingFields u) {
  if (u.connection_id) b.connection_id = std::move(*u.connection_id);
  if (u.column_mappings) b.column_mappings = std::move(*u.column_mappings);
  if (u.auto_generate_rows) b.auto_generate_rows = *u.auto_generate_rows;
  if (u.header_row) b.header_row = *u.header_row;
  if (u.data_start_row) b.data_start_row = *u.data_start_row;
  if (u.preserve_header_formatting) b.preserve_header_formatting = *u.preserve_header_formatting;
}

const json::RecordSpec<CreateBindingInput>& json_spec(json::Tag<CreateBindingInput>) {
  using I = CreateBindingInput;
  static const json::RecordSpec<I> spec("CreateBindingInput", {
      json::field("connectionId", &I::connection_id),
      json::field("columnMappings", &I::column_mappings).defaults(),
      json::field("autoGenerateRows", &I::auto_generate_rows),
      json::field("headerRow", &I::header_row),
      json::field("dataStartRow", &I::data_start_row),
      json::field("preserveHeaderFormatting", &I::preserve_header_formatting),
  });
  return spec;
}

const json::RecordSpec<UpdateBindingFields>& json_spec(json::Tag<UpdateBindingFields>) {
  using U = UpdateBindingFields;
  static const json::RecordSpec<U> spec("UpdateBindingFields", {
      json::field("connectionId", &U::connection_id),
      json::field("columnMappings", &U::column_mappings),
      json::field("autoGenerateRows", &U::auto_generate_rows),
      json::field("headerRow", &U::header_row),
      json::field("dataStartRow", &U::data_start_row),
      json::field("preserveHeaderFormatting", &U::preserve_header_formatting),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::CreateBindingInput);
ZUV_JSON_CODEC(model::UpdateBindingFields);
