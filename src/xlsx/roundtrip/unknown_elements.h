// Children of a part's root that the reader does not model, kept as their
// exact XML text with where they stood, for the writer to give back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xlsx {

struct ElementPosition {
  enum class Kind : std::uint8_t { First, Last, After, Before, Index };
  Kind kind = Kind::Last;
  std::string name;         // After, Before: the sibling's element name
  std::uint64_t index = 0;  // Index: the child number
  friend bool operator==(const ElementPosition&, const ElementPosition&) = default;
};

struct UnknownElement {
  ElementPosition position;
  std::string parent;  // the root element's name, also the map key
  std::string raw_xml;
  std::string local_name;
  std::optional<std::string> prefix;  // before the first ':', possibly empty
};

using UnknownElementMap = std::unordered_map<std::string, std::vector<UnknownElement>>;

// [start, end) of the whole element whose '<' is at `start`, nesting counted
// over elements of the same local name only; nothing when it never closes.
std::optional<std::pair<std::size_t, std::size_t>> find_element_span(std::string_view part, std::size_t start);

UnknownElement make_unknown_element(std::string_view parent, std::string raw_xml, ElementPosition position);

void store_unknown_element(UnknownElementMap& map, UnknownElement element);

}  // namespace xlsx
