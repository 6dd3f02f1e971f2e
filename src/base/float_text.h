// Reading a whole text as a double the way a standard reader does.
#pragma once
#include <optional>
#include <string_view>

namespace base {

// The text read whole by std::from_chars (an optional "-", decimal digits
// with a fraction and exponent, or the words for infinity and not-a-number);
// values past the range round to infinity or zero. None when anything is
// left over.
std::optional<double> read_whole_double(std::string_view text);

}  // namespace base
