// Reading "[Content_Types].xml" by byte scanning, in document order.
#include "xlsx/domain/content_types.h"

#include "xlsx/infra/scanner.h"
#include "xlsx/infra/xml.h"

namespace xlsx {

namespace {

bool is_delimiter(char c) { return is_xml_space(c) || c == '/' || c == '>'; }

// True when text[lt] is '<' followed by `name` and a delimiter or the end.
bool opens(std::string_view text, std::size_t lt, std::string_view name) {
  const std::string_view rest = text.substr(lt + 1);
  return rest.starts_with(name) && (rest.size() == name.size() || is_delimiter(rest[name.size()]));
}

// End (exclusive) of the tag at `lt`: the first '>' outside double quotes.
std::optional<std::size_t> tag_end(std::string_view text, std::size_t lt) {
  bool quoted = false;
  for (std::size_t i = lt + 1; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == '>' && !quoted) return i + 1;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> pair_of(std::string_view tag, std::string_view first_probe) {
  const auto first = scan_attr_raw(tag, first_probe);
  if (!first) return std::nullopt;
  const auto type = scan_attr_raw(tag, "ContentType=\"");
  if (!type) return std::nullopt;
  return std::pair{utf8_lossy(*first), utf8_lossy(*type)};
}

}  // namespace

std::optional<std::string_view> scan_attr_raw(std::string_view tag, std::string_view probe) {
  const auto c = find_attr(tag, probe);
  if (!c) return std::nullopt;
  const auto q = tag.find('"', *c);
  if (q == std::string_view::npos) return std::nullopt;
  return tag.substr(*c, q - *c);
}

std::expected<ContentTypes, MissingElement> read_content_types(std::string_view part) {
  std::optional<std::size_t> types;
  for (auto lt = find_byte_in_range(part, '<', 0, part.size()); lt;
       lt = find_byte_in_range(part, '<', *lt + 1, part.size())) {
    if (opens(part, *lt, "Types")) {
      types = lt;
      break;
    }
  }
  if (!types) return std::unexpected(MissingElement{"Types"});

  ContentTypes out;
  for (auto lt = find_byte_in_range(part, '<', *types + 1, part.size()); lt;
       lt = find_byte_in_range(part, '<', *lt + 1, part.size())) {
    const bool is_default = opens(part, *lt, "Default");
    if (!is_default && !opens(part, *lt, "Override")) continue;
    const auto end = tag_end(part, *lt);
    if (!end) continue;
    const std::string_view tag = part.substr(*lt, *end - *lt);
    if (is_default) {
      if (auto p = pair_of(tag, "Extension=\"")) out.defaults.push_back(std::move(*p));
    } else if (auto p = pair_of(tag, "PartName=\"")) {
      if (p->first.starts_with('/')) p->first.erase(0, 1);
      out.overrides.push_back(std::move(*p));
    }
  }
  return out;
}

}  // namespace xlsx
