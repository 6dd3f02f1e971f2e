// Mints identities: high half from the base, low half the base's low half OR-ed
// with a running counter. Shared by all grid indexes; allocate is lock-free.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/id.h"

namespace base {

inline constexpr const char* kIdAllocatorExhausted = "identity allocator exhausted";

class IdAllocator {
 public:
  IdAllocator(Id128 base, std::uint64_t next) : base_(base), next_(next) {}

  // None once the counter is spent: the counter never wraps.
  std::optional<Id128> allocate();

  // Raises the counter to at least `floor` (used to step over existing ids).
  void ensure_at_least(std::uint64_t floor);

  Id128 base() const { return base_; }
  std::uint64_t next() const { return next_.load(std::memory_order_relaxed); }

 private:
  Id128 base_;
  std::atomic<std::uint64_t> next_;
};

using SharedIdAllocator = std::shared_ptr<IdAllocator>;

}  // namespace base
