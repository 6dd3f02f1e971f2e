// A record kept as JSON text under a map key; none when absent, not a text,
// or unreadable. Pulls in the JSON engine: include from .cpp files only.
#pragma once
#include <optional>
#include <string_view>

#include "crdt/doc.h"
#include "document/internal/read_out.h"
#include "json/record_io.h"

namespace document::internal {

template <class T>
std::optional<T> read_json_text(const crdt::MapRef& map, std::string_view k) {
  auto text = text_of(map.get(k));
  if (!text) return std::nullopt;
  auto v = json::read_text<T>(*text);
  if (!v) return std::nullopt;
  return std::move(*v);
}

}  // namespace document::internal
