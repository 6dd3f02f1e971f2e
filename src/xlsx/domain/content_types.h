// The package's "[Content_Types].xml": extension and part-name declarations,
// kept verbatim (no reference decoding) for the writer to give back.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xlsx {

struct ContentTypes {
  std::vector<std::pair<std::string, std::string>> defaults;   // (extension, content type)
  std::vector<std::pair<std::string, std::string>> overrides;  // (part name without one leading '/', content type)
};

// The part has no element of this name.
struct MissingElement {
  std::string element;
  friend bool operator==(const MissingElement&, const MissingElement&) = default;
};

// Double-quoted value of `probe` (e.g. `Extension="`) in one start tag, raw;
// nothing when unterminated.
std::optional<std::string_view> scan_attr_raw(std::string_view tag, std::string_view probe);

// Fails only when no `Types` element is found.
std::expected<ContentTypes, MissingElement> read_content_types(std::string_view part);

}  // namespace xlsx
