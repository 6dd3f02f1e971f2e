#include "runtime/arguments.h"

namespace runtime {

std::expected<base::Id128, std::string> parse_id_argument(std::string_view text) {
  auto content = json::read_argument<std::string>(text, [](json::Cursor& c) -> std::expected<std::string, json::Error> {
    auto s = c.read_string();
    if (!s) return std::unexpected(std::move(s.error()));
    return std::string(*s);
  });
  if (!content) return std::unexpected(std::move(content.error()));
  return base::parse_uuid(*content);
}

}  // namespace runtime
