// Exact keyword matching for the spreadsheet-file vocabularies: candidates
// are bucketed by length at compile time, so a lookup compares only keywords
// of the input's length, allocates nothing and never folds case.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace model::internal {

struct KeywordEntry {
  std::string_view text;
  std::uint16_t member;
};

inline constexpr std::size_t kMaxKeywordLength = 48;

template <std::size_t N>
class KeywordTable {
 public:
  constexpr explicit KeywordTable(const std::array<KeywordEntry, N>& entries) : sorted_(entries) {
    // Stable insertion sort by length keeps the declared order within a bucket.
    for (std::size_t i = 1; i < N; ++i) {
      for (std::size_t j = i; j > 0 && sorted_[j - 1].text.size() > sorted_[j].text.size(); --j) {
        const KeywordEntry t = sorted_[j];
        sorted_[j] = sorted_[j - 1];
        sorted_[j - 1] = t;
      }
    }
    std::size_t k = 0;
    for (std::size_t len = 0; len <= kMaxKeywordLength + 1; ++len) {
      while (k < N && sorted_[k].text.size() < len) ++k;
      starts_[len] = static_cast<std::uint16_t>(k);
    }
  }

  constexpr std::optional<std::uint16_t> find(std::string_view s) const {
    if (s.size() > kMaxKeywordLength) return std::nullopt;
    for (std::size_t i = starts_[s.size()]; i < starts_[s.size() + 1]; ++i) {
      if (std::memcmp(sorted_[i].text.data(), s.data(), s.size()) == 0) return sorted_[i].member;
    }
    return std::nullopt;
  }

 private:
  std::array<KeywordEntry, N> sorted_;
  std::array<std::uint16_t, kMaxKeywordLength + 2> starts_{};
};

// A table whose member numbers are the positions of `words`.
template <std::size_t N>
constexpr KeywordTable<N> plain_table(const std::array<std::string_view, N>& words) {
  std::array<KeywordEntry, N> entries{};
  for (std::size_t i = 0; i < N; ++i) entries[i] = {words[i], static_cast<std::uint16_t>(i)};
  return KeywordTable<N>(entries);
}

template <class E, std::size_t N>
E match_keyword(const KeywordTable<N>& table, std::string_view text, E fallback) {
  const auto member = table.find(text);
  return member ? static_cast<E>(*member) : fallback;
}

// One vocabulary for the catalogue walk: its keywords in member order and its parser.
struct Vocabulary {
  std::string_view enum_name;
  const std::string_view* words;
  std::size_t count;
  int (*parse)(std::string_view);
  int fallback;  // the member number unknown text gives
};

}  // namespace model::internal
