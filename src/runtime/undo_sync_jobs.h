// The engine side of undo and redo, undo groups, document sync between
// replicas and the display of identity formulas.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "formula/identity.h"
#include "json/cursor.h"
#include "json/error.h"
#include "runtime/engine_state.h"
#include "runtime/frame.h"
#include "values/compute_error.h"

namespace formula {
// The reader of the method argument, found by argument-dependent lookup.
std::expected<IdentityFormula, json::Error> read_argument_record(std::type_identity<IdentityFormula>, json::Cursor& c);
}  // namespace formula

namespace runtime {

inline constexpr std::size_t kMaxStateVectorBytes = 1'048'576;
inline constexpr std::size_t kMaxSyncUpdateBytes = 67'108'864;

std::expected<BytesAndText, values::ComputeError> job_compute_undo(EngineState& state);
std::expected<BytesAndText, values::ComputeError> job_compute_redo(EngineState& state);
bool job_compute_can_undo(EngineState& state);
bool job_compute_can_redo(EngineState& state);
// {"canUndo":..,"canRedo":..,"undoDepth":..,"redoDepth":..}
std::string job_compute_get_undo_state(EngineState& state);
// Both answer the empty report.
std::string job_compute_begin_undo_group(EngineState& state);
std::string job_compute_end_undo_group(EngineState& state);

std::string job_compute_encode_state_vector(EngineState& state);
std::expected<std::string, values::ComputeError> job_compute_encode_diff(EngineState& state,
                                                                         std::vector<std::uint8_t> remote_sv);
std::expected<BytesAndText, values::ComputeError> job_compute_apply_sync_update(EngineState& state,
                                                                               std::vector<std::uint8_t> update);

// "=" and the formula in A1 form as seen from `sheet`.
std::string job_compute_to_a1_display(EngineState& state, base::SheetId sheet, formula::IdentityFormula formula);

}  // namespace runtime
