// Tag location. memchr does the vectorised byte search.
#include "xlsx/infra/scanner.h"

#include <cstring>

#include "base/fault.h"

namespace xlsx {

namespace {

bool is_name_end(char c) { return is_xml_space(c) || c == '/' || c == '>'; }
bool is_close_name_end(char c) { return is_xml_space(c) || c == '>'; }

bool name_matches(std::string_view name, std::string_view local) {
  if (name == local) return true;
  const auto colon = name.find(':');
  return colon != std::string_view::npos && name.substr(colon + 1) == local;
}

template <bool kClose>
std::optional<std::size_t> find_tag(std::string_view text, std::size_t start, std::string_view local) {
  ZUV_ASSERT(start <= text.size(), "find_tag: start beyond the text");
  for (std::size_t pos = start;;) {
    const auto lt = find_byte_in_range(text, '<', pos, text.size());
    if (!lt) return std::nullopt;
    if (text.size() - *lt - 1 < local.size()) return std::nullopt;
    std::size_t name_start = *lt + 1;
    if (kClose) {
      if (name_start >= text.size() || text[name_start] != '/') {
        pos = *lt + 1;
        continue;
      }
      ++name_start;
    }
    std::size_t name_end = name_start;
    while (name_end < text.size() && !(kClose ? is_close_name_end(text[name_end]) : is_name_end(text[name_end]))) {
      ++name_end;
    }
    if (name_matches(text.substr(name_start, name_end - name_start), local)) return *lt;
    pos = *lt + 1;
  }
}

}  // namespace

std::optional<std::size_t> find_byte_in_range(std::string_view text, char byte, std::size_t start, std::size_t end) {
  ZUV_ASSERT(end <= text.size(), "find_byte_in_range: end beyond the text");
  if (start >= end) return std::nullopt;
  const void* hit = std::memchr(text.data() + start, static_cast<unsigned char>(byte), end - start);
  if (!hit) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

std::optional<std::size_t> find_start_tag(std::string_view text, std::size_t start, std::string_view local_name) {
  return find_tag<false>(text, start, local_name);
}

std::optional<std::size_t> find_close_tag(std::string_view text, std::size_t start, std::string_view local_name) {
  return find_tag<true>(text, start, local_name);
}

}  // namespace xlsx
