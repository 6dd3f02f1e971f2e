#include "runtime/jobs/replies.h"

#include "json/writer.h"
#include "storage/pending_changes.h"

namespace runtime {

std::expected<BytesAndText, values::ComputeError> edit_reply(
    std::expected<storage::SetCellReply, values::ComputeError> reply) {
  if (!reply) return std::unexpected(std::move(reply.error()));
  return BytesAndText{std::move(reply->patches), reply->result.serialize()};
}

std::expected<BytesAndText, values::ComputeError> mutation_pair_reply(EngineState& state, storage::MutationOutput out) {
  if (auto* failed = std::get_if<storage::MutationFailed>(&out)) return std::unexpected(std::move(failed->error));
  if (auto* plain = std::get_if<storage::MutationPlain>(&out))
    return BytesAndText{storage::encode_viewport_patches(state), plain->result.serialize()};
  return empty_pair_reply();
}

std::expected<std::string, values::ComputeError> mutation_text_reply(
    std::expected<storage::MutationResult, values::ComputeError> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return result->serialize();
}

BytesAndText empty_pair_reply() { return BytesAndText{{0, 0}, storage::MutationResult{}.serialize()}; }

std::string optional_text_json(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out;
  json::append_escaped(out, *text);
  return out;
}

}  // namespace runtime
