// Engine jobs by method. A method listed here runs its job on the worker; any
// other method answers "not available yet". To build a method's engine side,
// write its job (see frame.h) and add one line:
//   template <> inline constexpr auto job_for<Method::compute_x> = &job_compute_x;
#pragma once
#include <cstddef>

#include "runtime/catalogue.h"

namespace runtime {

template <Method M>
inline constexpr std::nullptr_t job_for = nullptr;

}  // namespace runtime
