// Quoted stretches of formula text: a double-quoted text literal or an
// apostrophe-quoted name.
#pragma once
#include <string_view>

namespace formula::internal {

// End (exclusive) of the stretch whose opening quote is text[i]; a doubled
// quote does not close it, and an unclosed stretch runs to the end.
inline std::size_t quoted_end(std::string_view text, std::size_t i) {
  const char q = text[i];
  std::size_t j = i + 1;
  while (j < text.size()) {
    if (text[j] != q) {
      ++j;
      continue;
    }
    if (j + 1 < text.size() && text[j + 1] == q) {
      j += 2;
      continue;
    }
    return j + 1;
  }
  return text.size();
}

}  // namespace formula::internal
