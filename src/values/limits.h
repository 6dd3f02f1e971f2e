// Size limits on what one formula can build, so no input can exhaust memory.
#pragma once
#include <cstdint>

#include "values/cell_value.h"

namespace values {

// The longest text a text-growing operation (the & operator, SUBSTITUTE) may
// produce, in characters.
inline constexpr std::uint64_t kMaxResultTextChars = 2'000'000;

// The most bytes that the texts of one result built from an array may hold
// together (a function or the & operator applied element by element, a text
// joined from an array's elements): 64 MiB, some 33 texts of the longest
// length, so an array of millions of long texts is refused, never built.
inline constexpr std::uint64_t kMaxResultTextBytes = std::uint64_t{64} << 20;

// Counts the text bytes of a result while it is built.
class TextBudget {
 public:
  // Adds the bytes of a text (or of the texts in an array); false once the
  // total passes kMaxResultTextBytes.
  bool take(const CellValue& v) {
    if (v.is_text()) used_ += v.text_view().size();
    else if (v.is_array())
      for (const CellValue& e : v.as_array().data()) take(e);
    return used_ <= kMaxResultTextBytes;
  }
  bool take(std::uint64_t bytes) {
    used_ += bytes;
    return used_ <= kMaxResultTextBytes;
  }

 private:
  std::uint64_t used_ = 0;
};

}  // namespace values
