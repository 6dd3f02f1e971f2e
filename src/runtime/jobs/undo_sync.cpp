// Undo, redo and undo groups; document sync between replicas.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document/update_structure.h"
#include "runtime/api_error.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/defined_name_setup.h"
#include "storage/resync.h"

namespace runtime {
namespace {

using values::ComputeError;

constexpr std::size_t kMaxStateVectorBytes = 1'048'576;
constexpr std::size_t kMaxSyncUpdateBytes = 67'108'864;

// One step of the undo manager, then the engine follows the document.
std::expected<BytesAndText, ComputeError> undo_step(EngineState& state, bool redo) {
  if (!state.undo || !state.undo->undo_manager) return empty_pair_reply();
  crdt::UndoManager& um = *state.undo->undo_manager;
  if ((redo ? um.redo_depth() : um.undo_depth()) == 0) return empty_pair_reply();
  auto stepped = redo ? um.redo() : um.undo();
  if (!stepped)
    return std::unexpected(ComputeError::internal_panic(
        "undo operation failed: the undo/redo operation is still pending; is a document transaction active?"));
  return edit_reply(storage::resync_from_document(state));
}

ComputeError sync_failure(std::string_view what, const SyncError& e) {
  return ComputeError::eval(fmt::format("sync {} failed: {}", what, e.text()));
}

// The whole document as one update, as a new replica applies it.
std::string job_compute_sync_full_state(EngineState& state) { return state.storage.doc->encode_full_state(); }

std::expected<BytesAndText, ComputeError> job_compute_undo(EngineState& state) { return undo_step(state, false); }
std::expected<BytesAndText, ComputeError> job_compute_redo(EngineState& state) { return undo_step(state, true); }

bool job_compute_can_undo(EngineState& state) { return state.undo && state.undo->undo_manager->can_undo(); }
bool job_compute_can_redo(EngineState& state) { return state.undo && state.undo->undo_manager->can_redo(); }

std::string job_compute_get_undo_state(EngineState& state) {
  std::size_t undo = state.undo ? state.undo->undo_manager->undo_depth() : 0;
  std::size_t redo = state.undo ? state.undo->undo_manager->redo_depth() : 0;
  std::string out;
  out.reserve(128);
  fmt::format_to(std::back_inserter(out), R"({{"canUndo":{},"canRedo":{},"undoDepth":{},"redoDepth":{}}})", undo > 0,
                 redo > 0, undo, redo);
  return out;
}

std::string job_compute_begin_undo_group(EngineState& state) {
  if (state.undo) storage::begin_undo_group(*state.undo);
  return storage::MutationResult{}.serialize();
}

std::string job_compute_end_undo_group(EngineState& state) {
  if (state.undo) storage::end_undo_group(*state.undo);
  return storage::MutationResult{}.serialize();
}

std::string job_compute_encode_state_vector(EngineState& state) { return state.storage.doc->encode_state_vector(); }

std::expected<std::string, ComputeError> job_compute_encode_diff(EngineState& state, std::vector<std::uint8_t> remote_sv) {
  if (remote_sv.size() > kMaxStateVectorBytes)
    return std::unexpected(sync_failure(
        "encode_diff", {SyncError::Kind::DecodeStateVector,
                        fmt::format("state vector too large: {} bytes (max {})", remote_sv.size(), kMaxStateVectorBytes)}));
  auto sv = crdt::decode_state_vector(
      std::string_view(reinterpret_cast<const char*>(remote_sv.data()), remote_sv.size()));
  if (!sv) return std::unexpected(sync_failure("encode_diff", {SyncError::Kind::DecodeStateVector, sv.error().message}));
  return state.storage.doc->encode_diff(*sv);
}

std::expected<BytesAndText, ComputeError> job_compute_apply_sync_update(EngineState& state,
                                                                       std::vector<std::uint8_t> update) {
  if (update.size() > kMaxSyncUpdateBytes)
    return std::unexpected(sync_failure(
        "update", {SyncError::Kind::DecodeUpdate,
                   fmt::format("update too large: {} bytes (max {})", update.size(), kMaxSyncUpdateBytes)}));
  // The document checks the whole update before integrating any of it, in a
  // transaction without origin: never an undo step, always observed.
  // A peer's update that breaks the workbook's skeleton is refused whole.
  std::optional<std::string> refusal;
  const crdt::UpdateCheck check = [&](const std::vector<crdt::KeyWrite>& writes) {
    refusal = document::check_update_structure(writes);
    return refusal;
  };
  auto applied = state.storage.doc->apply_update(
      std::string_view(reinterpret_cast<const char*>(update.data()), update.size()), crdt::Origin{}, check);
  if (!applied && refusal) return std::unexpected(ComputeError::invalid_input(*refusal));
  if (!applied) {
    const bool decode = applied.error().kind == crdt::ErrorKind::DecodeUpdate;
    return std::unexpected(sync_failure(
        "update", {decode ? SyncError::Kind::DecodeUpdate : SyncError::Kind::ApplyUpdate, applied.error().message}));
  }
  auto reply = edit_reply(storage::resync_from_document(state));
  // Definitions a peer wrote as plain text move to identity form once the
  // reply is built, so later row and column changes move them.
  if (reply) storage::convert_plain_defined_names(state);
  return reply;
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/undo_sync.def"
};

}  // namespace

const std::span<const JobEntry> undo_sync_jobs{entries};

}  // namespace runtime
