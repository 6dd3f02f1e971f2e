// A set of identities that stays inline while small: most cells are read by
// one or two formulas, a few by very many.
#pragma once
#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <memory>

#include "base/id.h"

namespace graph {

using base::CellId;

class CellIdSet {
 public:
  // True when the id was not there yet.
  bool insert(CellId id) {
    if (big_) return big_->insert(id).second;
    for (CellId c : small_)
      if (c == id) return false;
    if (small_.size() < kInline) {
      small_.push_back(id);
      return true;
    }
    big_ = std::make_unique<boost::unordered_flat_set<CellId, base::IdHash>>(small_.begin(), small_.end());
    small_.clear();
    return big_->insert(id).second;
  }
  bool erase(CellId id) {
    if (big_) return big_->erase(id) != 0;
    for (auto it = small_.begin(); it != small_.end(); ++it) {
      if (*it == id) {
        *it = small_.back();
        small_.pop_back();
        return true;
      }
    }
    return false;
  }
  bool contains(CellId id) const {
    if (big_) return big_->contains(id);
    for (CellId c : small_)
      if (c == id) return true;
    return false;
  }
  std::size_t size() const { return big_ ? big_->size() : small_.size(); }
  bool empty() const { return size() == 0; }
  template <class F>
  void for_each(F&& f) const {
    if (big_) {
      for (CellId c : *big_) f(c);
    } else {
      for (CellId c : small_) f(c);
    }
  }

 private:
  static constexpr std::size_t kInline = 8;
  boost::container::small_vector<CellId, 2> small_;
  std::unique_ptr<boost::unordered_flat_set<CellId, base::IdHash>> big_;
};

}  // namespace graph
