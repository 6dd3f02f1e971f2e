// Defined names: their changes and the queries that read them.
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
#include "document/defined_name_lookup.h"
#include "document/defined_name_wire.h"
#include "document/workbook_records_doc.h"
#include "json/writer.h"
#include "storage/defined_names.h"
#include "storage/named_range_values.h"
#include "values/cell_value_json.h"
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

// Stored names as the host reads them (definitions as A1 text).
std::vector<model::DefinedName> shown(const EngineState& state, std::vector<model::DefinedName> names) {
  for (model::DefinedName& d : names) d = storage::shown_defined_name(state, std::move(d));
  return names;
}

std::string optional_name_json(const EngineState& state, std::optional<model::DefinedName> d) {
  if (!d) return "null";
  return json::to_json(storage::shown_defined_name(state, std::move(*d)));
}

std::vector<model::DefinedName> ordered_names(const EngineState& state) {
  return document::read_defined_names(state.storage.workbook);
}

std::vector<model::DefinedName> visible_names(const EngineState& state) {
  std::vector<model::DefinedName> visible;
  for (model::DefinedName& d : ordered_names(state))
    if (d.visible) visible.push_back(std::move(d));
  return visible;
}

std::string job_compute_get_all_named_ranges_wire(EngineState& state) {
  return document::write_defined_names_wire(visible_names(state));
}

std::string job_compute_get_named_range_by_id(EngineState& state, std::string id) {
  auto found = document::find_defined_name_by_id(state.storage.workbook, id);
  return optional_name_json(state, found ? std::optional(std::move(found->name)) : std::nullopt);
}

std::string job_compute_get_named_range_by_name(EngineState& state, std::string name, OptionalTextArgument scope) {
  return optional_name_json(state, document::get_defined_name_by_key(state.storage.workbook, name, scope.text));
}

std::string job_compute_get_named_ranges_by_scope(EngineState& state, OptionalTextArgument scope) {
  std::vector<model::DefinedName> in_scope;
  for (model::DefinedName& d : ordered_names(state))
    if (d.scope == scope.text) in_scope.push_back(std::move(d));
  return json::to_json(shown(state, std::move(in_scope)));
}

std::string job_compute_get_visible_named_ranges(EngineState& state) {
  return json::to_json(shown(state, visible_names(state)));
}

bool job_compute_named_range_exists(EngineState& state, std::string name, OptionalTextArgument scope) {
  return document::get_defined_name_by_key(state.storage.workbook, name, scope.text).has_value();
}

std::uint64_t job_compute_named_range_count(EngineState& state) {
  return document::defined_name_entry_count(state.storage.workbook);
}

std::string job_compute_validate_named_range_name(EngineState& state, std::string name, OptionalTextArgument scope,
                                                  OptionalTextArgument exclude_id) {
  return json::to_json(document::validate_defined_name(state.storage.workbook, name, scope.text, exclude_id.text));
}

// The name in the current sheet's scope, else the workbook's.
std::string job_compute_resolve_named_range(EngineState& state, std::string name, OptionalTextArgument current_sheet) {
  std::optional<model::DefinedName> found;
  if (current_sheet.text) found = document::get_defined_name_by_key(state.storage.workbook, name, current_sheet.text);
  if (!found) found = document::get_defined_name_by_key(state.storage.workbook, name, std::nullopt);
  return optional_name_json(state, std::move(found));
}

std::string job_compute_get_named_range_display_value(EngineState& state, std::string name,
                                                      OptionalTextArgument current_sheet) {
  return optional_text_json(storage::named_range_display_value(state, name, current_sheet.text));
}

std::string job_compute_get_named_range_type(EngineState& state, std::string name, OptionalTextArgument current_sheet) {
  return optional_text_json(storage::named_range_type(state, name, current_sheet.text));
}

std::string job_compute_get_named_range_typed_value(EngineState& state, std::string name,
                                                    OptionalTextArgument current_sheet) {
  auto v = storage::named_range_typed_value(state, name, current_sheet.text);
  std::string out = "null";
  if (v) {
    out.clear();
    json::TextWriter w(out);
    values::write_cell_value(w, *v);
  }
  return out;
}

std::string job_compute_get_named_range_array_values(EngineState& state, std::string name,
                                                     OptionalTextArgument current_sheet) {
  auto rows = storage::named_range_values(state, name, current_sheet.text);
  if (!rows) return "null";
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (const auto& row : *rows) {
    w.begin_array();
    for (const values::CellValue& v : row) values::write_cell_value(w, v);
    w.end_array();
  }
  w.end_array();
  return out;
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/names.def"
};

}  // namespace

const std::span<const JobEntry> names_jobs{entries};

}  // namespace runtime
