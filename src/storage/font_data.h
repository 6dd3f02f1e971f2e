// The built-in font files as embedded bytes, each under its face key.
#pragma once
#include <span>
#include <string_view>

namespace storage {

struct EmbeddedFont {
  std::string_view key;  // "carlito bold"
  std::span<const unsigned char> bytes;
};
std::span<const EmbeddedFont> embedded_fonts();

}  // namespace storage
