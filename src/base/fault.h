// A broken internal invariant. Thrown, never returned; caught at the job
// boundary and at the method frame.
#pragma once
#include <stdexcept>
#include <string>

namespace base {

class Fault : public std::logic_error {
 public:
  explicit Fault(const std::string& what) : std::logic_error(what) {}
  explicit Fault(const char* what) : std::logic_error(what) {}
};

[[noreturn]] void fault(const std::string& what);

#define ZUV_ASSERT(cond, msg)                 \
  do {                                        \
    if (!(cond)) [[unlikely]]                 \
      ::base::fault(msg);                     \
  } while (0)

}  // namespace base
