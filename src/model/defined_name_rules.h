// The naming rules of defined names and the host's records for changing them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/spec_fwd.h"

namespace model {

// In the order the checks run.
enum class NameCheck : std::uint8_t {
  Empty,
  TooLong,
  InvalidFirstChar,
  InvalidChars,
  Reserved,
  CellReference,
  R1C1Reference,
  Duplicate,
};

inline constexpr std::size_t kMaxDefinedNameBytes = 255;

std::string name_check_message(NameCheck check);
// The first of the rules that look at the text alone (all but Duplicate)
// that the name breaks; none when it passes them. Length counts UTF-8 bytes.
std::optional<NameCheck> check_defined_name_text(std::string_view name);

struct NameValidationResult {
  bool valid = true;
  std::optional<NameCheck> error;
  std::optional<std::string> message;
  static NameValidationResult of(std::optional<NameCheck> check);
};

// A name to create.
struct DefinedNameInput {
  std::string name;
  std::string refers_to;
  std::optional<std::string> scope;
  std::optional<std::string> comment;
};

// A change of one name; null counts as absent.
struct NamedRangeUpdate {
  std::optional<std::string> name;
  std::optional<std::string> refers_to;
  std::optional<std::string> comment;
  std::optional<bool> visible;
};

const json::EnumSpec<NameCheck>& json_spec(json::Tag<NameCheck>);
const json::RecordSpec<NameValidationResult>& json_spec(json::Tag<NameValidationResult>);
const json::RecordSpec<DefinedNameInput>& json_spec(json::Tag<DefinedNameInput>);
const json::RecordSpec<NamedRangeUpdate>& json_spec(json::Tag<NamedRangeUpdate>);

}  // namespace model
