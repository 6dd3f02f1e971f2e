// Turning stored data-validation rules into the engine's forms: position keys
// of the covered ranges and the numeric bounds of a constraints record.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace values {

// The numeric bounds of a schema's constraints. Only these fields come from a
// validation rule; the schema record that carries them adds the rest.
struct SchemaConstraints {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> exclusive_min;    // "exclusiveMin"
  std::optional<double> exclusive_max;    // "exclusiveMax"
  std::optional<double> equal;
  std::optional<double> not_equal;        // "notEqual"
  std::optional<double> not_between_min;  // "notBetweenMin"
  std::optional<double> not_between_max;  // "notBetweenMax"
  friend bool operator==(const SchemaConstraints&, const SchemaConstraints&) = default;
};

struct ValidationCell {
  std::uint32_t row = 0;  // 0-based
  std::uint32_t col = 0;  // 0-based
  friend bool operator==(const ValidationCell&, const ValidationCell&) = default;
};

// "$B$5", "B$5", "b5" -> row 4, column 1. Leading "$" signs are skipped and
// "$" inside the row digits is dropped; the column has no sheet limit here.
std::optional<ValidationCell> parse_validation_cell(std::string_view text);

// "<row>:<col>", e.g. "4:1".
std::string validation_position_key(ValidationCell cell);

// One (start key, end key) pair per usable range text, in order; "A1:B2" gives
// both corners, a single cell (or a text with more than one ":", read by its
// first piece) gives that cell twice. Unreadable texts are skipped.
std::vector<std::pair<std::string, std::string>> validation_range_keys(std::span<const std::string> ranges);

// Operator codes 0 between, 1 not between, 2 equal, 3 not equal, 4 greater
// than, 5 less than, 6 at least, 7 at most; operands that are no number stay
// absent, as does everything for an unknown code.
SchemaConstraints validation_constraints(std::int32_t op, std::string_view first, std::optional<std::string_view> second);

}  // namespace values
