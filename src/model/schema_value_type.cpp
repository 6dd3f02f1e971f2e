#include "model/schema_value_type.h"

#include "json/spec.h"

namespace model {

const json::EnumSpec<SchemaValueType>& json_spec(json::Tag<SchemaValueType>) {
  static const json::EnumSpec<SchemaValueType> spec(
      "SchemaValueType", {"string", "number", "boolean", "date", "null", "currency", "percentage", "integer", "email",
                          "url", "phone", "time", "company", "person", "stock", "location", "distribution", "any"});
  return spec;
}

}  // namespace model
