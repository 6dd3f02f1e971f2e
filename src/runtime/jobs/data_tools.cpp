// What-if tools, filters, sorting, fill, outlines, slicers and the other data tools.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>

#include "json/record_io.h"
#include "json/spec.h"
#include "json/value.h"
#include "model/outline_records.h"
#include "model/scenarios.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/mutation_result.h"
#include "storage/outline_auto.h"
#include "storage/outline_groups.h"
#include "storage/scenarios.h"

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<ScenarioCreateInput, json::Error> read_argument_record(std::type_identity<ScenarioCreateInput>,
                                                                     json::Cursor& c) {
  return json::read<ScenarioCreateInput>(c);
}
std::expected<ScenarioUpdateInput, json::Error> read_argument_record(std::type_identity<ScenarioUpdateInput>,
                                                                     json::Cursor& c) {
  return json::read<ScenarioUpdateInput>(c);
}

}  // namespace model

namespace runtime {
namespace {

using values::ComputeError;
using TextReply = std::expected<std::string, ComputeError>;

TextReply job_compute_create_scenario(EngineState& state, model::ScenarioCreateInput input) {
  return mutation_text_reply(storage::create_scenario(state, std::move(input)));
}

TextReply job_compute_update_scenario(EngineState& state, std::string scenario_id, model::ScenarioUpdateInput input) {
  return mutation_text_reply(storage::update_scenario(state, scenario_id, std::move(input)));
}

TextReply job_compute_remove_scenario(EngineState& state, std::string scenario_id) {
  return storage::remove_scenario(state, scenario_id).serialize();
}

std::string job_compute_get_all_scenarios(EngineState& state) {
  return json::to_json(storage::read_scenarios(state.storage.workbook));
}

TextReply job_compute_set_active_scenario(EngineState& state, OptionalTextArgument scenario_id) {
  return storage::set_active_scenario(state, scenario_id.text).serialize();
}

using storage::ChangeAxis;
using storage::ChangeKind;
using storage::MutationResult;
using model::OutlineAxis;

using TextResult = std::expected<std::string, ComputeError>;

// A result listing the sheet's grouping changes, in order.
MutationResult grouping_result(base::SheetId sheet, std::initializer_list<std::pair<ChangeAxis, ChangeKind>> changes) {
  MutationResult out;
  for (auto [axis, kind] : changes)
    out.grouping_changes.push_back({.sheet_id = base::uuid_hyphenated(sheet.v), .axis = axis, .kind = kind});
  return out;
}

ChangeAxis change_axis(OutlineAxis axis) { return axis == OutlineAxis::Row ? ChangeAxis::Row : ChangeAxis::Col; }

// The new group as the result's data.
TextResult group_reply(EngineState& state, base::SheetId sheet, OutlineAxis axis, std::uint32_t a, std::uint32_t b) {
  auto group = storage::create_outline_group(state, sheet, axis, a, b);
  if (!group) return std::unexpected(std::move(group.error()));
  MutationResult out = grouping_result(sheet, {{change_axis(axis), ChangeKind::Set}});
  out.data = json::to_tree(*group);
  return mutation_text_reply(std::move(out));
}
TextResult job_compute_group_rows(EngineState& state, base::SheetId sheet, std::uint32_t a, std::uint32_t b) {
  return group_reply(state, sheet, OutlineAxis::Row, a, b);
}
TextResult job_compute_group_columns(EngineState& state, base::SheetId sheet, std::uint32_t a, std::uint32_t b) {
  return group_reply(state, sheet, OutlineAxis::Column, a, b);
}

TextResult ungroup_reply(EngineState& state, base::SheetId sheet, OutlineAxis axis, std::uint32_t a, std::uint32_t b) {
  if (auto ok = storage::ungroup_outline_range(state, sheet, axis, a, b); !ok) return std::unexpected(std::move(ok.error()));
  return mutation_text_reply(grouping_result(sheet, {{change_axis(axis), ChangeKind::Removed}}));
}
TextResult job_compute_ungroup_rows(EngineState& state, base::SheetId sheet, std::uint32_t a, std::uint32_t b) {
  return ungroup_reply(state, sheet, OutlineAxis::Row, a, b);
}
TextResult job_compute_ungroup_columns(EngineState& state, base::SheetId sheet, std::uint32_t a, std::uint32_t b) {
  return ungroup_reply(state, sheet, OutlineAxis::Column, a, b);
}

TextResult both_axes_reply(base::SheetId sheet, std::expected<void, ComputeError> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return mutation_text_reply(grouping_result(sheet, {{ChangeAxis::Row, ChangeKind::Set}, {ChangeAxis::Col, ChangeKind::Set}}));
}
TextResult job_compute_set_group_collapsed(EngineState& state, base::SheetId sheet, std::string id, bool collapsed) {
  auto done = storage::set_outline_group_collapsed(state, sheet, id, collapsed);
  if (!done) return std::unexpected(std::move(done.error()));
  return both_axes_reply(sheet, {});
}
TextResult job_compute_expand_all_groups(EngineState& state, base::SheetId sheet) {
  return both_axes_reply(sheet, storage::set_outline_groups_collapsed(state, sheet, std::nullopt, 0, false));
}
TextResult job_compute_collapse_all_groups(EngineState& state, base::SheetId sheet) {
  return both_axes_reply(sheet, storage::set_outline_groups_collapsed(state, sheet, std::nullopt, 0, true));
}

TextResult job_compute_toggle_group_collapsed(EngineState& state, base::SheetId sheet, std::string id) {
  auto state_now = storage::toggle_outline_group_collapsed(state, sheet, id);
  if (!state_now) return std::unexpected(std::move(state_now.error()));
  MutationResult out = grouping_result(sheet, {{ChangeAxis::Row, ChangeKind::Set}});
  out.data = *state_now ? json::Value::boolean(**state_now) : json::Value();
  return mutation_text_reply(std::move(out));
}

TextResult empty_reply(std::expected<void, ComputeError> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return mutation_text_reply(MutationResult{});
}
TextResult job_compute_set_level_collapsed(EngineState& state, base::SheetId sheet, std::string axis,
                                           std::uint32_t level, bool collapsed) {
  return empty_reply(
      storage::set_outline_groups_collapsed(state, sheet, storage::parse_outline_axis(axis), level, collapsed));
}
TextResult job_compute_clear_row_grouping(EngineState& state, base::SheetId sheet, std::uint32_t a, std::uint32_t b) {
  return empty_reply(storage::clear_outline_groups_in_range(state, sheet, OutlineAxis::Row, a, b));
}
TextResult job_compute_clear_column_grouping(EngineState& state, base::SheetId sheet, std::uint32_t a,
                                             std::uint32_t b) {
  return empty_reply(storage::clear_outline_groups_in_range(state, sheet, OutlineAxis::Column, a, b));
}
TextResult job_compute_clear_all_grouping(EngineState& state, base::SheetId sheet) {
  return empty_reply(storage::clear_all_outline_groups(state, sheet));
}
TextResult job_compute_set_outline_settings(EngineState& state, base::SheetId sheet,
                                            storage::OutlineSettingsUpdate update) {
  return empty_reply(storage::update_outline_settings(state, sheet, update));
}

TextResult job_compute_auto_outline(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                    std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  auto made = storage::auto_outline(state, sheet, start_row, start_col, end_row, end_col);
  if (!made) return std::unexpected(std::move(made.error()));
  MutationResult out = grouping_result(sheet, {{ChangeAxis::Row, ChangeKind::Set}});
  out.data = json::Value::uinteger(*made);
  return mutation_text_reply(std::move(out));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/data_tools.def"
};

}  // namespace

const std::span<const JobEntry> data_tools_jobs{entries};

}  // namespace runtime
