// Replies shared by the jobs of several subsystems.
#pragma once
#include <expected>
#include <optional>
#include <string>

#include "runtime/engine_state.h"
#include "runtime/frame.h"
#include "storage/cell_editing.h"
#include "storage/mutation_executor.h"
#include "values/compute_error.h"

namespace runtime {

// An edit's reply as the host takes it: the viewport patches and the report.
std::expected<BytesAndText, values::ComputeError> edit_reply(
    std::expected<storage::SetCellReply, values::ComputeError> reply);

// The pair reply of an executor edit: patches after a plain answer; any other
// successful form answers an empty report and the empty patch set.
std::expected<BytesAndText, values::ComputeError> mutation_pair_reply(EngineState& state, storage::MutationOutput out);

std::expected<std::string, values::ComputeError> mutation_text_reply(
    std::expected<storage::MutationResult, values::ComputeError> result);

// The empty report with the empty patch set.
BytesAndText empty_pair_reply();

// "null", or the text as one JSON string literal.
std::string optional_text_json(const std::optional<std::string>& text);

}  // namespace runtime
