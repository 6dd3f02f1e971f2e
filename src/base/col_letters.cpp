#include "base/col_letters.h"

namespace base {

void col_to_letter(std::string& out, std::uint32_t col) {
  char buf[8];
  int pos = 8;
  std::uint64_t n = col;
  buf[--pos] = static_cast<char>('A' + n % 26);
  while (n > 25) {
    n = n / 26 - 1;
    buf[--pos] = static_cast<char>('A' + n % 26);
  }
  out.append(buf + pos, buf + 8);
}

std::string col_to_letter_string(std::uint32_t col) {
  std::string s;
  s.reserve(3);
  col_to_letter(s, col);
  return s;
}

std::optional<std::uint32_t> letter_to_col(std::string_view letters) {
  if (letters.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : letters) {
    std::uint64_t d;
    if (c >= 'A' && c <= 'Z') d = static_cast<std::uint64_t>(c - 'A' + 1);
    else if (c >= 'a' && c <= 'z') d = static_cast<std::uint64_t>(c - 'a' + 1);
    else return std::nullopt;
    if (value > 165191049) return std::nullopt;
    value = value * 26 + d;
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value - 1);
}

}  // namespace base
