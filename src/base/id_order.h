// A sheet's row or column identities in order, kept as runs of identities
// counting up by one: the million rows of a new sheet are one run, so an
// order costs memory in proportion to its runs, never to its length.
//
//   IdOrder<RowId> rows;
//   rows.push_back(RowId(Id128{0, 7}));  // one run [7]
//   rows.push_back(RowId(Id128{0, 8}));  // the same run [7, 8]
//   rows[1];                              // RowId 8
//   rows.index_of(RowId(Id128{0, 8}));    // 1
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "base/id.h"

namespace base {

template <class Ident>
class IdOrder {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  Ident operator[](std::size_t i) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t x, const Run& r) { return x < r.start; });
    const Run& r = *std::prev(it);
    return Ident(Id128{r.first.hi, r.first.lo + (i - r.start)});
  }

  void push_back(Ident id) {
    const Id128 v = id.v;
    const auto pos = static_cast<std::uint32_t>(size_++);
    if (index_of(id)) {
      // A repeated identity (two replicas' concurrent edits can leave one):
      // its last place answers lookups, like a map filled in order.
      repeats_.insert_or_assign(id, pos);
      runs_.push_back({v, pos, 1, false});
      return;
    }
    if (!runs_.empty()) {
      Run& last = runs_.back();
      if (last.indexed && last.first.hi == v.hi && last.first.lo + last.len == v.lo && v.lo != 0) {
        ++last.len;
        return;
      }
    }
    by_first_.emplace(v, static_cast<std::uint32_t>(runs_.size()));
    runs_.push_back({v, pos, 1, true});
  }

  // count identities from `first` counting up, as count push_backs would.
  void push_run(Id128 first, std::uint32_t count) {
    if (count == 0) return;
    const Id128 last{first.hi, first.lo + (count - 1)};
    // Fresh identities only (a repeat's identity lies in an indexed run).
    bool fresh = first.lo <= last.lo && first.lo != 0;
    if (fresh) {
      auto it = by_first_.upper_bound(last);
      if (it != by_first_.begin()) {
        const Run& r = runs_[std::prev(it)->second];
        fresh = r.first.hi != first.hi || r.first.lo + r.len <= first.lo;
      }
    }
    if (!fresh) {
      for (std::uint32_t k = 0; k < count; ++k) push_back(Ident(Id128{first.hi, first.lo + k}));
      return;
    }
    const auto pos = static_cast<std::uint32_t>(size_);
    size_ += count;
    if (!runs_.empty()) {
      Run& tail = runs_.back();
      if (tail.indexed && tail.first.hi == first.hi && tail.first.lo + tail.len == first.lo) {
        tail.len += count;
        return;
      }
    }
    by_first_.emplace(first, static_cast<std::uint32_t>(runs_.size()));
    runs_.push_back({first, pos, count, true});
  }

  // Replaces the `remove` identities at `at` by `add`, in order: the order is
  // read out and built again, so runs stay runs.
  void splice(std::size_t at, std::size_t remove, std::span<const Ident> add) {
    std::vector<Ident> all(begin(), end());
    at = std::min(at, all.size());
    remove = std::min(remove, all.size() - at);
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + remove));
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
    *this = IdOrder{};
    for (Ident id : all) push_back(id);
  }

  // The place of an identity; a repeated one answers its last place.
  std::optional<std::uint32_t> index_of(Ident id) const {
    if (!repeats_.empty())
      if (auto it = repeats_.find(id); it != repeats_.end()) return it->second;
    auto it = by_first_.upper_bound(id.v);
    if (it == by_first_.begin()) return std::nullopt;
    const Run& r = runs_[std::prev(it)->second];
    if (r.first.hi != id.v.hi || id.v.lo - r.first.lo >= r.len) return std::nullopt;
    return static_cast<std::uint32_t>(r.start + (id.v.lo - r.first.lo));
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Ident;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Ident;
    const_iterator() = default;
    const_iterator(const IdOrder* o, std::size_t i) : o_(o), i_(i) {}
    Ident operator*() const { return (*o_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      auto t = *this;
      ++i_;
      return t;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const IdOrder* o_ = nullptr;
    std::size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  struct Run {
    Id128 first;
    std::uint32_t start;  // place of its first identity
    std::uint32_t len;
    bool indexed;  // found through by_first_ (a repeat is not)
  };
  std::vector<Run> runs_;  // by place
  // Indexed runs by first identity; their identity spans never overlap.
  std::map<Id128, std::uint32_t> by_first_;
  boost::unordered_flat_map<Ident, std::uint32_t, IdHash> repeats_;
  std::size_t size_ = 0;
};

}  // namespace base
