// The provided-fields rule of argument errors.
#include "json/argument.h"

#include "json/value.h"

namespace json {

std::string describe_missing_field_error(std::string message, std::string_view text) {
  if (message.find("missing field") == std::string::npos) return message;
  // Repeated keys keep their first position, so each is listed once, in order.
  auto v = parse_value(text, Duplicates::LastWins);
  if (!v || !v->is_object()) return message;
  const auto members = v->members();
  if (members.empty()) return message + ". No fields were provided";
  message += ". Provided fields: [";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i) message += ", ";
    message += members[i].key.view();
  }
  message += "]";
  return message;
}

}  // namespace json
