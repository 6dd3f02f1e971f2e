#include "xlsx/roundtrip/unknown_elements.h"

#include "base/fault.h"
#include "xlsx/infra/scanner.h"
#include "xlsx/infra/xml.h"

namespace xlsx {

namespace {

bool ends_open_name(char c) { return is_xml_space(c) || c == '/' || c == '>'; }
bool ends_close_name(char c) { return is_xml_space(c) || c == '>'; }

template <class Stop>
std::string_view name_at(std::string_view s, std::size_t pos, Stop stop) {
  std::size_t end = pos;
  while (end < s.size() && !stop(s[end])) ++end;
  return s.substr(pos, end - pos);
}

std::string_view local_part(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool same_element(std::string_view a, std::string_view b) { return a == b || local_part(a) == local_part(b); }

// The first '>' at or after `pos` outside double quotes (single quotes do not count).
std::optional<std::size_t> tag_close(std::string_view s, std::size_t pos) {
  bool quoted = false;
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (s[i] == '>' && !quoted) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_element_span(std::string_view part, std::size_t start) {
  ZUV_ASSERT(start < part.size(), "find_element_span: start beyond the part");
  if (part[start] != '<') return std::nullopt;
  const std::string_view name = name_at(part, start + 1, ends_open_name);
  if (name.empty()) return std::nullopt;
  const auto gt = tag_close(part, start + 1);
  if (!gt) return std::nullopt;
  if (part[*gt - 1] == '/') return std::pair{start, *gt + 1};

  std::size_t depth = 1;
  for (auto lt = find_byte_in_range(part, '<', *gt + 1, part.size()); lt;
       lt = find_byte_in_range(part, '<', *lt + 1, part.size())) {
    if (*lt + 1 < part.size() && part[*lt + 1] == '/') {
      const std::size_t name_start = *lt + 2;
      const std::string_view closing = name_at(part, name_start, ends_close_name);
      if (!same_element(closing, name)) continue;
      if (depth > 1) {
        --depth;
        continue;
      }
      if (name_start + closing.size() >= part.size()) return std::nullopt;
      const auto end = find_byte_in_range(part, '>', name_start + closing.size(), part.size());
      if (!end) return std::nullopt;
      return std::pair{start, *end + 1};
    }
    if (!same_element(name_at(part, *lt + 1, ends_open_name), name)) continue;
    const auto inner_gt = tag_close(part, *lt + 1);
    if (!inner_gt) return std::nullopt;
    if (part[*inner_gt - 1] != '/') ++depth;
  }
  return std::nullopt;
}

UnknownElement make_unknown_element(std::string_view parent, std::string raw_xml, ElementPosition position) {
  UnknownElement e{std::move(position), std::string(parent), std::move(raw_xml), {}, std::nullopt};
  const auto lt = e.raw_xml.find('<');
  if (lt == std::string::npos) return e;
  const std::string name = utf8_lossy(name_at(e.raw_xml, lt + 1, ends_open_name));
  const auto colon = name.find(':');
  if (colon == std::string::npos) {
    e.local_name = name;
  } else {
    e.prefix = name.substr(0, colon);
    e.local_name = name.substr(colon + 1);
  }
  return e;
}

void store_unknown_element(UnknownElementMap& map, UnknownElement element) {
  map[element.parent].push_back(std::move(element));
}

}  // namespace xlsx
