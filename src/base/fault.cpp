#include "base/fault.h"

namespace base {

void fault(const std::string& what) { throw Fault(what); }

}  // namespace base
