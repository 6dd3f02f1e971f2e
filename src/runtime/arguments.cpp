#include "runtime/arguments.h"

#include "json/spec.h"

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

std::expected<OptionalTextArgument, json::Error> read_argument_record(std::type_identity<OptionalTextArgument>,
                                                                      json::Cursor& c) {
  auto text = json::read<std::optional<std::string>>(c);
  if (!text) return std::unexpected(std::move(text.error()));
  return OptionalTextArgument{std::move(*text)};
}

std::expected<OptionalNumberArgument, json::Error> read_argument_record(std::type_identity<OptionalNumberArgument>,
                                                                        json::Cursor& c) {
  auto value = json::read<std::optional<double>>(c);
  if (!value) return std::unexpected(std::move(value.error()));
  return OptionalNumberArgument{*value};
}

std::expected<OptionalU32Argument, json::Error> read_argument_record(std::type_identity<OptionalU32Argument>,
                                                                     json::Cursor& c) {
  auto value = json::read<std::optional<std::uint32_t>>(c);
  if (!value) return std::unexpected(std::move(value.error()));
  return OptionalU32Argument{*value};
}

std::expected<JsonValueArgument, json::Error> read_argument_record(std::type_identity<JsonValueArgument>,
                                                                   json::Cursor& c) {
  auto v = json::parse_value(c);
  if (!v) return std::unexpected(std::move(v.error()));
  return JsonValueArgument{std::move(*v)};
}

std::expected<TextListArgument, json::Error> read_argument_record(std::type_identity<TextListArgument>,
                                                                  json::Cursor& c) {
  auto items = json::read<std::vector<std::string>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return TextListArgument{std::move(*items)};
}

}  // namespace runtime
