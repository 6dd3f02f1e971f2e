// Engine jobs by method. A method listed here runs its job on the worker; any
// other method answers "not available yet". To build a method's engine side,
// write its job (see frame.h) and add one line:
//   template <> inline constexpr auto job_for<Method::compute_x> = &job_compute_x;
#pragma once
#include <cstddef>

#include <string>

#include "runtime/catalogue.h"
#include "runtime/engine_state.h"

namespace runtime {

template <Method M>
inline constexpr std::nullptr_t job_for = nullptr;

// The whole document as one update, as a new replica applies it.
inline std::string job_compute_sync_full_state(EngineState& state) { return state.storage.doc->encode_full_state(); }
template <> inline constexpr auto job_for<Method::compute_sync_full_state> = &job_compute_sync_full_state;

}  // namespace runtime
