#include "base/float_text.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace base {

std::optional<double> read_whole_double(std::string_view t) {
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range && end == t.data() + t.size()) {
    // from_chars does not tell overflow from underflow; strtod does.
    const std::string copy(t);
    return std::strtod(copy.c_str(), nullptr);
  }
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace base
