// The shape check a host's pivot configuration passes before it is read as a
// PivotTableConfig, and the pivot builder's configuration faults.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"

namespace model {

// Nothing when the shape is acceptable, otherwise a report for a person:
// missing members, members of the wrong kind, the members given and a hint.
std::optional<std::string> validate_pivot_config_json(const json::Value& config);

struct PivotConfigError {
  enum class Kind : std::uint8_t {
    MissingField,
    UnknownField,
    InvalidValue,
    InvalidFilter,
    DuplicatePlacement,  // `detail` is the area name
    InvalidFormula,
    Validation,  // `detail` only
    Multiple,    // `items` only
  };
  Kind kind = Kind::Validation;
  std::string field;
  std::string detail;
  std::vector<PivotConfigError> items;

  std::string text() const;
};

}  // namespace model
