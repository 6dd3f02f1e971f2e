#include "model/worksheet_refs.h"

#include <limits>

#include "base/col_letters.h"
#include "base/unicode.h"

namespace model {

namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

struct CellRef {
  std::uint32_t row, col;  // 1-based
};

// One reference at the start of `s`; `pos` ends after it.
std::optional<CellRef> read_cell_ref(std::string_view s, std::size_t& pos) {
  if (pos < s.size() && s[pos] == '$') ++pos;
  std::uint64_t col = 0;
  const std::size_t letters = pos;
  for (; pos < s.size() && s[pos] >= 'A' && s[pos] <= 'Z'; ++pos) {
    col = std::min(col * 26 + static_cast<std::uint64_t>(s[pos] - 'A' + 1), kU32Max);
  }
  if (pos == letters) return std::nullopt;
  if (pos < s.size() && s[pos] == '$') ++pos;
  std::uint64_t row = 0;
  const std::size_t digits = pos;
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
    row = std::min(row * 10 + static_cast<std::uint64_t>(s[pos] - '0'), kU32Max);
  }
  if (pos == digits || row == 0 || col == 0) return std::nullopt;
  return CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)};
}

// Optional sign, digits with an optional point (at least one digit), optional exponent.
bool is_decimal_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<MergeRange> parse_merge_ref(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view left = text.substr(0, colon);
  const std::string_view right = text.substr(colon + 1);
  std::size_t lpos = 0, rpos = 0;
  const auto a = read_cell_ref(left, lpos);
  const auto b = read_cell_ref(right, rpos);
  if (!a || !b || lpos != left.size() || rpos != right.size()) return std::nullopt;
  return MergeRange{std::string(text), a->row - 1, a->col - 1, b->row - 1, b->col - 1};
}

std::string format_a1_ref(std::uint32_t row, std::uint32_t col) {
  std::string out;
  base::col_to_letter(out, col);
  out += std::to_string(static_cast<std::uint64_t>(row) + 1);
  return out;
}

std::optional<std::string> check_universal_measure(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  std::string_view number;
  if (t.size() > 2 && t.ends_with("emu")) {
    number = t.substr(0, t.size() - 3);
  } else {
    if (t.size() < 2) return std::nullopt;
    const std::string_view unit = t.substr(t.size() - 2);
    if (unit != "mm" && unit != "cm" && unit != "in" && unit != "pt" && unit != "pc" && unit != "pi") return std::nullopt;
    number = t.substr(0, t.size() - 2);
  }
  if (!is_decimal_number(number)) return std::nullopt;
  return std::string(t);
}

SheetPane make_sheet_pane(std::optional<std::string_view> top_left_cell, double x_split, double y_split,
                          PanePosition active_pane, PaneState state) {
  return SheetPane{top_left_cell ? std::optional<std::string>(*top_left_cell) : std::nullopt, x_split, y_split,
                   active_pane, state};
}

}  // namespace model
