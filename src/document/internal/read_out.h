// Typed views of a document read that own their result (a read returns its
// value by value, so a pointer into it would dangle).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/saturating_cast.h"
#include "crdt/doc.h"

namespace document::internal {

inline std::optional<std::string> text_of(const crdt::Out& out) {
  const crdt::Any* a = crdt::as_any(out);
  if (a && a->is<std::string>()) return a->as<std::string>();
  return std::nullopt;
}
inline std::optional<bool> bool_of(const crdt::Out& out) {
  const crdt::Any* a = crdt::as_any(out);
  if (a && a->is<bool>()) return a->as<bool>();
  return std::nullopt;
}
inline std::optional<double> number_of(const crdt::Out& out) {
  const crdt::Any* a = crdt::as_any(out);
  if (a && a->is<double>()) return a->as<double>();
  return std::nullopt;
}
// A number truncated and clamped into u32 (NaN gives 0).
inline std::optional<std::uint32_t> u32_of(const crdt::Out& out) {
  auto n = number_of(out);
  if (!n) return std::nullopt;
  return base::saturating_cast<std::uint32_t>(*n);
}

}  // namespace document::internal
