#include "base/shared_str.h"

#include <cstddef>
#include <limits>
#include <new>

#include "base/fault.h"

namespace base {

SharedStr::SharedStr(std::string_view text) {
  if (text.empty()) return;
  ZUV_ASSERT(text.size() < std::numeric_limits<std::uint32_t>::max(), "SharedStr: text too long");
  void* mem = ::operator new(offsetof(Rep, data) + text.size() + 1);
  rep_ = static_cast<Rep*>(mem);
  new (&rep_->count) std::atomic<std::uint32_t>(1);
  rep_->size = static_cast<std::uint32_t>(text.size());
  std::memcpy(rep_->data, text.data(), text.size());
  rep_->data[text.size()] = '\0';
}

void SharedStr::release() noexcept {
  if (rep_ && rep_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    rep_->count.~atomic();
    ::operator delete(rep_);
  }
  rep_ = nullptr;
}

}  // namespace base
