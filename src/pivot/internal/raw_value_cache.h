// A per-value result remembered by the value's exact form: a Number by its
// bits, a Text by its bytes. Pivot item identity is a function of that form,
// so a pass over many rows keys each distinct value once.
#pragma once
#include <bit>
#include <cstdint>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>

#include "values/cell_value.h"

namespace pivot::internal {

template <class T>
class RawValueCache {
 public:
  // compute(v) for a value not met before; other kinds are rare and not kept.
  // Texts are kept as views: the values must outlive the cache.
  template <class F>
  T get(const values::CellValue& v, F&& compute) {
    if (v.is_number()) {
      const auto bits = std::bit_cast<std::uint64_t>(v.as_number());
      if (const auto it = numbers_.find(bits); it != numbers_.end()) return it->second;
      return numbers_.emplace(bits, compute(v)).first->second;
    }
    if (v.is_text()) {
      const std::string_view text = v.text_view();
      if (const auto it = texts_.find(text); it != texts_.end()) return it->second;
      return texts_.emplace(text, compute(v)).first->second;
    }
    return compute(v);
  }

 private:
  boost::unordered_flat_map<std::uint64_t, T> numbers_;
  boost::unordered_flat_map<std::string_view, T> texts_;
};

}  // namespace pivot::internal
