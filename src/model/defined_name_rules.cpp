#include "model/defined_name_rules.h"

#include <array>

#include "base/ascii.h"
#include "base/unicode.h"
#include "json/spec.h"

namespace model {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters then digits, each run at least one long, nothing else; the letter
// run at most `max_letters` long.
bool letters_then_digits(std::string_view s, std::size_t max_letters) {
  std::size_t i = 0;
  while (i < s.size() && is_letter(s[i])) ++i;
  if (i == 0 || i > max_letters || i == s.size()) return false;
  for (std::size_t j = i; j < s.size(); ++j)
    if (!is_digit(s[j])) return false;
  return true;
}

bool looks_like_r1c1(std::string_view s) {
  if (s.size() < 4 || base::ascii_upper(s[0]) != 'R') return false;
  std::size_t i = 1;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == 1 || i >= s.size() || base::ascii_upper(s[i]) != 'C') return false;
  const std::size_t c = ++i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i > c && i == s.size();
}

}  // namespace

std::string name_check_message(NameCheck check) {
  switch (check) {
    case NameCheck::Empty: return "Name cannot be empty";
    case NameCheck::TooLong: return "Name cannot exceed " + std::to_string(kMaxDefinedNameBytes) + " characters";
    case NameCheck::InvalidFirstChar: return "Name must start with a letter, underscore, or backslash";
    case NameCheck::InvalidChars: return "Name can only contain letters, numbers, periods, and underscores";
    case NameCheck::Reserved: return "This name is reserved";
    case NameCheck::CellReference: return "Name cannot look like a cell reference";
    case NameCheck::R1C1Reference: return "Name cannot look like an R1C1 reference";
    case NameCheck::Duplicate: return "A name with this name already exists in this scope";
  }
  return {};
}

std::optional<NameCheck> check_defined_name_text(std::string_view name) {
  if (base::trim_white_space(name).empty()) return NameCheck::Empty;
  if (name.size() > kMaxDefinedNameBytes) return NameCheck::TooLong;
  const char first = name.front();
  if (!is_letter(first) && first != '_' && first != '\\') return NameCheck::InvalidFirstChar;
  for (char c : name.substr(1))
    if (!is_letter(c) && !is_digit(c) && c != '.' && c != '_') return NameCheck::InvalidChars;
  const std::string upper = base::ascii_upper_string(name);
  if (upper == "TRUE" || upper == "FALSE" || upper == "NULL" || (name.size() == 1 && is_letter(first)))
    return NameCheck::Reserved;
  if (letters_then_digits(name, 3)) return NameCheck::CellReference;
  if (looks_like_r1c1(name)) return NameCheck::R1C1Reference;
  return std::nullopt;
}

NameValidationResult NameValidationResult::of(std::optional<NameCheck> check) {
  if (!check) return {};
  return {false, check, name_check_message(*check)};
}

const json::EnumSpec<NameCheck>& json_spec(json::Tag<NameCheck>) {
  static const json::EnumSpec<NameCheck> spec(
      "NameValidationError", {"Empty", "TooLong", "InvalidFirstChar", "InvalidChars", "Reserved", "CellReference",
                              "R1C1Reference", "Duplicate"});
  return spec;
}

const json::RecordSpec<NameValidationResult>& json_spec(json::Tag<NameValidationResult>) {
  using R = NameValidationResult;
  static const json::RecordSpec<R> spec("NameValidationResult", {
      json::field("valid", &R::valid),
      json::field("error", &R::error).write(json::WriteRule::NullIfAbsent),
      json::field("message", &R::message).write(json::WriteRule::NullIfAbsent),
  });
  return spec;
}

const json::RecordSpec<DefinedNameInput>& json_spec(json::Tag<DefinedNameInput>) {
  using D = DefinedNameInput;
  static const json::RecordSpec<D> spec("DefinedNameInput", {
      json::field("name", &D::name),
      json::field("refersTo", &D::refers_to),
      json::field("scope", &D::scope).defaults(),
      json::field("comment", &D::comment).defaults(),
  });
  return spec;
}

const json::RecordSpec<NamedRangeUpdate>& json_spec(json::Tag<NamedRangeUpdate>) {
  using U = NamedRangeUpdate;
  static const json::RecordSpec<U> spec("NamedRangeUpdate", {
      json::field("name", &U::name).defaults(),
      json::field("refersTo", &U::refers_to).defaults(),
      json::field("comment", &U::comment).defaults(),
      json::field("visible", &U::visible).defaults(),
  });
  return spec;
}

}  // namespace model
