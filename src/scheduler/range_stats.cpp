#include "scheduler/range_stats.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "base/hash.h"
#include "base/unicode.h"

namespace scheduler {

std::size_t Fx64Hash::operator()(std::uint64_t x) const noexcept {
  base::FxHasher h;
  h.add(x);
  return h.finish();
}

std::size_t FxTextHash::operator()(const std::string& s) const noexcept {
  base::FxHasher h;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < 8; ++k) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i + k])) << (8 * k);
    h.add(w);
  }
  for (; i < s.size(); ++i) h.add(static_cast<unsigned char>(s[i]));
  h.add(s.size());
  return h.finish();
}

std::uint64_t number_key(double x) {
  if (std::isnan(x)) return 0x7ff8000000000000ULL;
  if (x == 0) return 0;
  return std::bit_cast<std::uint64_t>(x);
}

RangeValueStats range_value_stats(std::span<const values::CellValue> values) {
  RangeValueStats st;
  for (const values::CellValue& v : values) {
    if (v.is_number()) {
      const double x = v.as_number();
      ++st.number_counts[number_key(x)];
      st.numbers.push_back(x);
      st.sum += x;
    } else if (v.is_text()) {
      ++st.text_counts[base::to_lower(v.text_view())];
    } else if (v.is_boolean()) {
      ++st.boolean_counts[v.as_boolean()];
    }
  }
  if (!st.numbers.empty()) {
    double k = 0, m = 0, s = 0;
    for (double x : st.numbers) {
      k += 1;
      const double d = x - m;
      m += d / k;
      s += d * (x - m);
    }
    st.mean = m;
    const auto n = st.numbers.size();
    st.std_dev = n == 1 ? 0 : std::sqrt(s / static_cast<double>(n - 1));
    if (n <= 20) {
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && st.numbers[j] < st.numbers[j - 1]; --j) std::swap(st.numbers[j], st.numbers[j - 1]);
    } else if (!std::ranges::is_sorted(st.numbers)) {
      if (std::ranges::is_sorted(st.numbers, std::ranges::greater{}) &&
          std::ranges::adjacent_find(st.numbers, std::ranges::equal_to{}) == st.numbers.end())
        std::ranges::reverse(st.numbers);
      else
        std::ranges::sort(st.numbers);
    }
    st.count = n;
    st.min = st.numbers.front();
    st.max = st.numbers.back();
  } else {
    st.sum = 0;
  }
  st.numeric_text_counts = count_numeric_texts(st.text_counts);
  return st;
}

NumberCounts count_numeric_texts(const TextCounts& text_counts) {
  NumberCounts out;
  for (const auto& [text, n] : text_counts) {
    if (text.find_first_of("eE") != std::string::npos) continue;
    std::string_view t = text;
    // from_chars takes no "+" and accepts "nan(...)"; the plain words only.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+' || (t.front() == '-' && t.size() > 1 && t[1] == '+')) continue;
    if (t.find('(') != std::string_view::npos) continue;
    double x = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
    if (ec != std::errc() || p != t.data() + t.size()) continue;
    out[number_key(x)] += n;
  }
  return out;
}

}  // namespace scheduler
