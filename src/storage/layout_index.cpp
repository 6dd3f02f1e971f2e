#include "storage/layout_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace storage {
namespace {
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
}

LayoutIndex::LayoutIndex(std::uint64_t n, double default_size) : n_(n), default_(default_size) {}

double LayoutIndex::prefix(std::uint64_t k) const {
  if (stale_) {
    totals_.clear();
    double sum = 0;
    auto add = [&](std::uint64_t i) {
      sum += (hidden_.contains(i) ? 0.0 : stored_size(i)) - default_;
      totals_.emplace_back(i, sum);
    };
    // Both sets in index order, each index once.
    auto c = custom_.begin();
    auto h = hidden_.begin();
    while (c != custom_.end() || h != hidden_.end()) {
      if (h == hidden_.end() || (c != custom_.end() && c->first < *h)) {
        add((c++)->first);
      } else {
        if (c != custom_.end() && c->first == *h) ++c;
        add(*h++);
      }
    }
    stale_ = false;
  }
  auto it = std::lower_bound(totals_.begin(), totals_.end(), k,
                             [](const std::pair<std::uint64_t, double>& e, std::uint64_t x) { return e.first < x; });
  return it == totals_.begin() ? 0.0 : std::prev(it)->second;
}

double LayoutIndex::stored_size(std::uint64_t i) const {
  auto it = custom_.find(i);
  return it == custom_.end() ? default_ : it->second;
}

double LayoutIndex::offset_of(std::uint64_t i) const {
  if (i == 0) return 0;
  const double base = default_ * static_cast<double>(i);
  if (n_ == 0) return base;
  return base + prefix(i <= n_ ? i : n_);
}

std::vector<double> LayoutIndex::offsets_in_range(std::uint64_t start, std::uint64_t end) const {
  std::vector<double> out;
  const std::uint64_t stop = end < n_ ? end : n_;
  for (std::uint64_t i = start; i < stop; ++i) out.push_back(offset_of(i));
  return out;
}

void LayoutIndex::set_size(std::uint64_t i, double size) {
  if (i >= n_) return;
  if (std::abs(size - default_) < kEpsilon)
    custom_.erase(i);
  else
    custom_[i] = size;
  stale_ = true;
}

void LayoutIndex::hide(std::uint64_t i) {
  if (i >= n_ || !hidden_.insert(i).second) return;
  stale_ = true;
}

void LayoutIndex::unhide(std::uint64_t i) {
  if (i >= n_ || !hidden_.erase(i)) return;
  stale_ = true;
}

std::uint32_t LayoutIndex::index_at_offset(double pixel) const {
  if (!(pixel >= 0) || n_ == 0) return 0;
  // The last index whose start is at or before the pixel: starts never fall
  // as the index grows, and a hidden entry starts where the next one does.
  // Between two stored entries starts grow by the default: find the stretch
  // among the stored entries, then step within it.
  prefix(0);  // brings the totals up to date
  auto stretch_start = [&](std::size_t j) { return totals_[j].first + 1; };
  std::size_t lo = 0, hi = totals_.size();  // stretches [0, lo) start at or before the pixel
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (offset_of(stretch_start(mid)) <= pixel) lo = mid + 1;
    else hi = mid;
  }
  const std::uint64_t first = lo == 0 ? 0 : stretch_start(lo - 1);
  const std::uint64_t last = std::min<std::uint64_t>(lo < totals_.size() ? totals_[lo].first : n_, n_);
  std::uint64_t p = first;
  if (default_ > 0) {
    const double steps = std::floor((pixel - offset_of(first)) / default_);
    p = steps <= 0 ? first : steps >= static_cast<double>(last - first) ? last : first + static_cast<std::uint64_t>(steps);
  } else {
    p = last;
  }
  // Rounding in the division is mended against the offsets themselves.
  while (p < last && offset_of(p + 1) <= pixel) ++p;
  while (p > first && offset_of(p) > pixel) --p;
  return static_cast<std::uint32_t>(p < n_ - 1 ? p : n_ - 1);
}

double LayoutIndex::size_of(std::uint64_t i) const {
  if (i >= n_) return default_;
  if (hidden_.contains(i)) return 0;
  return stored_size(i);
}

void LayoutIndex::grow(std::uint64_t n) {
  if (n > n_) n_ = n;
}

}  // namespace storage
