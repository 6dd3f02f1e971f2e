#include "base/id_allocator.h"

#include <limits>

namespace base {

std::optional<Id128> IdAllocator::allocate() {
  std::uint64_t c = next_.load(std::memory_order_relaxed);
  do {
    if (c == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  } while (!next_.compare_exchange_weak(c, c + 1, std::memory_order_relaxed));
  return Id128{base_.hi, base_.lo | c};
}

void IdAllocator::ensure_at_least(std::uint64_t floor) {
  std::uint64_t c = next_.load(std::memory_order_relaxed);
  while (c < floor && !next_.compare_exchange_weak(c, floor, std::memory_order_relaxed)) {
  }
}

}  // namespace base
