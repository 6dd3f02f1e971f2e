#include "storage/layout_index.h"

#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/fault.h"

namespace storage {
namespace {
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
}

LayoutIndex::LayoutIndex(std::uint64_t n, double default_size) : tree_(n + 1, 0.0), n_(n), default_(default_size) {}

double LayoutIndex::prefix(std::uint64_t k) const {
  double sum = 0;
  for (std::uint64_t j = k; j != 0; j &= j - 1) {
    if (j >= tree_.size()) base::fault(fmt::format("index {} out of bounds (n={})", j, n_));
    sum += tree_[j];
  }
  return sum;
}

void LayoutIndex::add(std::uint64_t i, double delta) {
  for (std::uint64_t j = i + 1; j <= n_; j += j & (~j + 1)) tree_[j] += delta;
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
  const bool hidden = hidden_.contains(i);
  const double old_effective = hidden ? 0.0 : stored_size(i);
  const double new_effective = hidden ? 0.0 : size;
  if (std::abs(size - default_) < kEpsilon)
    custom_.erase(i);
  else
    custom_[i] = size;
  if (std::abs(new_effective - old_effective) > kEpsilon) add(i, new_effective - old_effective);
}

void LayoutIndex::hide(std::uint64_t i) {
  if (i >= n_ || hidden_.contains(i)) return;
  const double x = stored_size(i);
  hidden_.insert(i);
  if (std::abs(x) > kEpsilon) add(i, -x);
}

void LayoutIndex::unhide(std::uint64_t i) {
  if (i >= n_ || !hidden_.erase(i)) return;
  const double x = stored_size(i);
  if (std::abs(x) > kEpsilon) add(i, x);
}

std::uint32_t LayoutIndex::index_at_offset(double pixel) const {
  if (!(pixel >= 0) || n_ == 0) return 0;
  std::uint64_t pos = 0;
  for (std::uint64_t t = std::bit_floor(n_); t >= 1; t >>= 1) {
    if (pos + t <= n_) {
      const double w = default_ * static_cast<double>(t) + tree_[pos + t];
      if (pixel >= w) {
        pos += t;
        pixel -= w;
      }
    }
  }
  const std::uint64_t last = n_ - 1;
  return static_cast<std::uint32_t>(pos < last ? pos : last);
}

double LayoutIndex::size_of(std::uint64_t i) const {
  if (i >= n_) return default_;
  if (hidden_.contains(i)) return 0;
  return stored_size(i);
}

void LayoutIndex::grow(std::uint64_t n) {
  if (n <= n_) return;
  // A new node covers only default entries beyond the old end: it holds the
  // old entries' part of its span, prefix(old end) - prefix(span start).
  const std::uint64_t old = n_;
  const double total = prefix(old);
  tree_.resize(n + 1, 0.0);
  n_ = n;
  for (std::uint64_t j = old + 1; j <= n; ++j) {
    const std::uint64_t start = j - (j & (~j + 1));
    if (start < old) tree_[j] = total - prefix(start);
  }
}

}  // namespace storage
