// The value types of column and range schemas, shared by the schema records
// and the validation results of recalculation reports.
#pragma once
#include <cstdint>

#include "json/spec_fwd.h"

namespace model {

enum class SchemaValueType : std::uint8_t {
  String,
  Number,
  Boolean,
  Date,
  Null,
  Currency,
  Percentage,
  Integer,
  Email,
  Url,
  Phone,
  Time,
  Company,
  Person,
  Stock,
  Location,
  Distribution,
  Any,
};

const json::EnumSpec<SchemaValueType>& json_spec(json::Tag<SchemaValueType>);

}  // namespace model
