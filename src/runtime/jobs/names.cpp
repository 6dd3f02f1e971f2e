// Defined names: their changes.
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "json/spec.h"
#include "model/defined_name_rules.h"
#include "model/snapshot.h"
#include "model/workbook_records.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/defined_names.h"
#include "storage/mutation_executor.h"

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<DefinedNameInput, json::Error> read_argument_record(std::type_identity<DefinedNameInput>,
                                                                  json::Cursor& c) {
  return json::read<DefinedNameInput>(c);
}
std::expected<NamedRangeUpdate, json::Error> read_argument_record(std::type_identity<NamedRangeUpdate>,
                                                                  json::Cursor& c) {
  return json::read<NamedRangeUpdate>(c);
}
std::expected<NamedRangeDef, json::Error> read_argument_record(std::type_identity<NamedRangeDef>, json::Cursor& c) {
  return json::read<NamedRangeDef>(c);
}
std::expected<std::vector<DefinedName>, json::Error> read_argument_record(
    std::type_identity<std::vector<DefinedName>>, json::Cursor& c) {
  return json::read<std::vector<DefinedName>>(c);
}

}  // namespace model

namespace runtime {
namespace {

using values::ComputeError;
using TextReply = std::expected<std::string, ComputeError>;

TextReply job_compute_create_named_range(EngineState& state, model::DefinedNameInput input) {
  return mutation_text_reply(storage::names_result(storage::execute_mutation(state, storage::CreateNamedRange{std::move(input)})));
}

TextReply job_compute_update_named_range(EngineState& state, std::string id, model::NamedRangeUpdate updates) {
  return mutation_text_reply(
      storage::names_result(storage::execute_mutation(state, storage::UpdateNamedRange{std::move(id), std::move(updates)})));
}

TextReply job_compute_import_named_ranges(EngineState& state, std::vector<model::DefinedName> names) {
  return mutation_text_reply(storage::names_result(storage::execute_mutation(state, storage::ImportNamedRanges{std::move(names)})));
}

TextReply job_compute_set_named_range(EngineState& state, std::string name, model::NamedRangeDef def) {
  return mutation_text_reply(storage::set_named_range(state, name, def));
}

TextReply job_compute_remove_named_range(EngineState& state, std::string name) {
  return mutation_text_reply(storage::remove_named_range(state, name));
}

TextReply job_compute_remove_named_range_by_id(EngineState& state, std::string id) {
  return mutation_text_reply(storage::remove_named_range_by_id(state, id));
}

TextReply job_compute_remove_named_ranges_by_scope(EngineState& state, OptionalTextArgument scope) {
  return mutation_text_reply(storage::remove_named_ranges_by_scope(state, scope.text));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/names.def"
};

}  // namespace

const std::span<const JobEntry> names_jobs{entries};

}  // namespace runtime
