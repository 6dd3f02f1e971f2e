// What-if tools, filters, sorting, fill, outlines, slicers and the other data tools.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>

#include "json/record_io.h"
#include "json/spec.h"
#include "json/value.h"
#include "values/cell_value_json.h"
#include "document/filters_doc.h"
#include "document/schema_doc.h"
#include "document/sheet_records_doc.h"
#include "model/data_tool_requests.h"
#include "model/filter_records.h"
#include "model/outline_records.h"
#include "model/slicer_records.h"
#include "document/keys.h"
#include "model/binding_requests.h"
#include "model/scenarios.h"
#include "model/schema_records.h"
#include "model/search_options.h"
#include "model/text_to_columns_options.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/auto_fill.h"
#include "storage/copy_range.h"
#include "storage/merges.h"
#include "storage/mutation_executor.h"
#include "storage/filters.h"
#include "storage/mutation_result.h"
#include "storage/sort_range.h"
#include "storage/outline_auto.h"
#include "storage/outline_groups.h"
#include "storage/bindings.h"
#include "storage/cell_validation.h"
#include "storage/scenarios.h"
#include "storage/schema_map.h"
#include "storage/schema_store.h"
#include "storage/slicer_styles.h"
#include "storage/sheet_dimensions.h"
#include "storage/subtotals.h"
#include "storage/text_to_columns.h"
#include "storage/undo_state.h"
#include "storage/slicers.h"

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
std::expected<CreateBindingInput, json::Error> read_argument_record(std::type_identity<CreateBindingInput>,
                                                                    json::Cursor& c) {
  return json::read<CreateBindingInput>(c);
}
std::expected<UpdateBindingFields, json::Error> read_argument_record(std::type_identity<UpdateBindingFields>,
                                                                     json::Cursor& c) {
  return json::read<UpdateBindingFields>(c);
}

// Internal: only these jobs read a viewport argument here.
static std::expected<Viewport, json::Error> read_argument_record(std::type_identity<Viewport>, json::Cursor& c) {
  return json::read<Viewport>(c);
}

std::expected<BridgeSortOptions, json::Error> read_argument_record(std::type_identity<BridgeSortOptions>,
                                                                   json::Cursor& c) {
  return json::read<BridgeSortOptions>(c);
}
std::expected<CopyType, json::Error> read_argument_record(std::type_identity<CopyType>, json::Cursor& c) {
  return json::read<CopyType>(c);
}
std::expected<BridgeAutoFillRequest, json::Error> read_argument_record(std::type_identity<BridgeAutoFillRequest>,
                                                                       json::Cursor& c) {
  return json::read<BridgeAutoFillRequest>(c);
}
std::expected<SlicerCustomStyle, json::Error> read_argument_record(std::type_identity<SlicerCustomStyle>,
                                                                   json::Cursor& c) {
  return json::read<SlicerCustomStyle>(c);
}
std::expected<SubtotalOptions, json::Error> read_argument_record(std::type_identity<SubtotalOptions>,
                                                                 json::Cursor& c) {
  return json::read<SubtotalOptions>(c);
}

std::expected<ColumnSchema, json::Error> read_argument_record(std::type_identity<ColumnSchema>, json::Cursor& c) {
  return json::read<ColumnSchema>(c);
}
std::expected<RangeSchema, json::Error> read_argument_record(std::type_identity<RangeSchema>, json::Cursor& c) {
  return json::read<RangeSchema>(c);
}
std::expected<std::vector<SchemaMapEntryWire>, json::Error> read_argument_record(
    std::type_identity<std::vector<SchemaMapEntryWire>>, json::Cursor& c) {
  return json::read<std::vector<SchemaMapEntryWire>>(c);
}

// The preview's options: strict, every key required.
std::expected<TextToColumnsOptions, json::Error> read_argument_record(std::type_identity<TextToColumnsOptions>,
                                                                      json::Cursor& c) {
  return json::read<TextToColumnsOptions>(c);
}

}  // namespace model

namespace values {

// The value a slicer toggles: one cell value in its JSON form.
static std::expected<CellValue, json::Error> read_argument_record(std::type_identity<CellValue>, json::Cursor& c) {
  return read_cell_value(c);
}

}  // namespace values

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

// A write's reply: the empty report, or the error that refused it.
TextReply binding_write_reply(std::expected<void, ComputeError> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return storage::MutationResult{}.serialize();
}

TextReply job_compute_create_binding(EngineState& state, base::SheetId sheet, model::CreateBindingInput input) {
  auto binding = storage::create_binding(state, sheet, std::move(input));
  if (!binding) return std::unexpected(std::move(binding.error()));
  storage::MutationResult result;
  result.data = json::to_tree(*binding);
  return result.serialize();
}
TextReply job_compute_update_binding(EngineState& state, base::SheetId sheet, std::string binding_id,
                                     model::UpdateBindingFields updates) {
  return binding_write_reply(storage::update_binding(state, sheet, binding_id, std::move(updates)));
}
TextReply job_compute_remove_binding(EngineState& state, base::SheetId sheet, std::string binding_id) {
  return binding_write_reply(storage::remove_binding(state, sheet, binding_id));
}
TextReply job_compute_update_refresh_metadata(EngineState& state, base::SheetId sheet, std::string binding_id,
                                              std::int64_t last_refresh, std::uint32_t last_row_count) {
  return binding_write_reply(storage::update_refresh_metadata(state, sheet, binding_id, last_refresh, last_row_count));
}
std::string job_compute_remove_bindings_for_connection(EngineState& state, std::string connection_id) {
  storage::MutationResult result;
  result.data = json::Value::uinteger(storage::remove_bindings_for_connection(state, connection_id));
  return result.serialize();
}
std::string job_compute_get_binding(EngineState& state, base::SheetId sheet, std::string binding_id) {
  auto binding = storage::get_binding(state, sheet, binding_id);
  return binding ? json::to_json(*binding) : std::string("null");
}
std::string job_compute_get_all_bindings(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::list_bindings(state, sheet));
}
std::string job_compute_get_bindings_for_connection(EngineState& state, std::string connection_id) {
  return json::to_json(storage::list_bindings_for_connection(state, connection_id));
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

// The outline queries: they only read, and a sheet without an outline reads
// as the default record.
model::SheetGroupingConfig grouping_of(const EngineState& state, base::SheetId sheet) {
  return document::read_sheet_grouping(state.storage.sheets, sheet);
}
std::string job_compute_get_sheet_grouping_config(EngineState& state, base::SheetId sheet) {
  return json::to_json(grouping_of(state, sheet));
}
std::string job_compute_get_subtotal_config(EngineState& state, base::SheetId sheet) {
  return job_compute_get_sheet_grouping_config(state, sheet);
}
std::string job_compute_get_groups(EngineState& state, base::SheetId sheet, std::string axis) {
  model::SheetGroupingConfig config = grouping_of(state, sheet);
  return json::to_json(storage::parse_outline_axis(axis) == OutlineAxis::Row ? config.row_groups
                                                                              : config.column_groups);
}
std::string job_compute_get_group_in_sheet(EngineState& state, base::SheetId sheet, std::string id) {
  auto group = storage::find_outline_group(state.storage, sheet, id);
  return group ? json::to_json(*group) : std::string("null");
}
std::uint64_t job_compute_get_max_outline_level(EngineState& state, base::SheetId sheet, std::string axis) {
  return storage::max_outline_level(state.storage, sheet, storage::parse_outline_axis(axis));
}

// A host range cut to the indices the sheet has (none past the end).
std::vector<model::OutlineLevelEntry> levels_in(EngineState& state, base::SheetId sheet, OutlineAxis axis,
                                                std::uint32_t first, std::uint32_t last) {
  const std::uint32_t count = storage::outline_index_count(state, sheet, axis);
  if (count == 0 || first >= count) return {};
  last = std::min(last, count - 1);
  return axis == OutlineAxis::Row ? storage::row_outline_levels(state.storage, sheet, first, last)
                                  : storage::column_outline_levels(state.storage, sheet, first, last);
}
std::string job_compute_get_row_outline_levels(EngineState& state, base::SheetId sheet, std::uint32_t first,
                                               std::uint32_t last) {
  return model::write_outline_level_entries(levels_in(state, sheet, OutlineAxis::Row, first, last));
}
std::string job_compute_get_column_outline_levels(EngineState& state, base::SheetId sheet, std::uint32_t first,
                                                  std::uint32_t last) {
  return model::write_outline_level_entries(levels_in(state, sheet, OutlineAxis::Column, first, last));
}
// An index outside the sheet lies in no group: visible.
bool visible_by_groups(EngineState& state, base::SheetId sheet, OutlineAxis axis, std::uint32_t index) {
  auto entries = levels_in(state, sheet, axis, index, index);
  return entries.empty() || entries.front().visible;
}
bool job_compute_is_row_visible_by_groups(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return visible_by_groups(state, sheet, OutlineAxis::Row, row);
}
bool job_compute_is_column_visible_by_groups(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return visible_by_groups(state, sheet, OutlineAxis::Column, col);
}
std::string affected_by_group(EngineState& state, base::SheetId sheet, const std::string& id, OutlineAxis axis) {
  return json::to_json(storage::outline_affected_indices(state.storage, sheet, id, axis,
                                                         storage::outline_index_count(state, sheet, axis)));
}
std::string job_compute_get_affected_rows_by_group(EngineState& state, base::SheetId sheet, std::string id) {
  return affected_by_group(state, sheet, id, OutlineAxis::Row);
}
std::string job_compute_get_affected_columns_by_group(EngineState& state, base::SheetId sheet, std::string id) {
  return affected_by_group(state, sheet, id, OutlineAxis::Column);
}

std::vector<model::OutlineSymbol> symbols_in(EngineState& state, base::SheetId sheet, const model::Viewport& v) {
  return storage::outline_symbols_in_viewport(
      state.storage, sheet,
      {.start_row = v.start_row, .end_row = v.end_row, .start_col = v.start_col, .end_col = v.end_col});
}
std::string job_compute_get_outline_symbols(EngineState& state, base::SheetId sheet, model::Viewport viewport) {
  return model::write_outline_symbols(symbols_in(state, sheet, viewport));
}
bool job_compute_should_render_outlines(EngineState& state, base::SheetId sheet) {
  return grouping_of(state, sheet).show_outline_symbols &&
         (storage::max_outline_level(state.storage, sheet, OutlineAxis::Row) > 0 ||
          storage::max_outline_level(state.storage, sheet, OutlineAxis::Column) > 0);
}
std::string job_compute_get_outline_level_buttons(EngineState& state, base::SheetId sheet) {
  return model::write_outline_level_buttons(storage::outline_level_buttons(state.storage, sheet));
}
// Products saturate at the 32-bit maximum instead of wrapping.
std::string job_compute_get_outline_gutter_dimensions(EngineState& state, base::SheetId sheet,
                                                      std::uint32_t level_width, std::uint32_t level_height) {
  std::uint64_t width = 0, height = 0;
  if (grouping_of(state, sheet).show_outline_symbols) {
    constexpr std::uint64_t cap = UINT32_MAX;
    width = std::min(cap, std::uint64_t{level_width} * storage::max_outline_level(state.storage, sheet, OutlineAxis::Row));
    height = std::min(cap,
                      std::uint64_t{level_height} * storage::max_outline_level(state.storage, sheet, OutlineAxis::Column));
  }
  return fmt::format(R"({{"width":{},"height":{}}})", width, height);
}
std::string job_compute_get_outline_render_data(EngineState& state, base::SheetId sheet, model::Viewport viewport) {
  const model::SheetGroupingConfig config = grouping_of(state, sheet);
  std::string out = R"({"config":)" + json::to_json(config);
  out += R"(,"rowGroups":)" + json::to_json(config.row_groups);
  out += R"(,"columnGroups":)" + json::to_json(config.column_groups);
  out += fmt::format(R"(,"maxRowLevel":{},"maxColLevel":{})",
                     storage::max_outline_level(state.storage, sheet, OutlineAxis::Row),
                     storage::max_outline_level(state.storage, sheet, OutlineAxis::Column));
  out += R"(,"rowOutlineLevels":)" + model::write_outline_level_entries(levels_in(
                                         state, sheet, OutlineAxis::Row, viewport.start_row, viewport.end_row));
  out += R"(,"columnOutlineLevels":)" + model::write_outline_level_entries(levels_in(
                                            state, sheet, OutlineAxis::Column, viewport.start_col, viewport.end_col));
  out += R"(,"outlineSymbols":)" + model::write_outline_symbols(symbols_in(state, sheet, viewport));
  out += R"(,"levelButtons":)" + model::write_outline_level_buttons(
                                     storage::outline_level_buttons(state.storage, sheet));
  out += '}';
  return out;
}

// Sorting, copying and filling: executor edits answering patches and the report.
std::expected<BytesAndText, ComputeError> job_compute_sort_range(EngineState& state, base::SheetId sheet,
                                                                 std::uint32_t start_row, std::uint32_t start_col,
                                                                 std::uint32_t end_row, std::uint32_t end_col,
                                                                 model::BridgeSortOptions options) {
  return mutation_pair_reply(
      state, storage::execute_mutation(state, storage::SortRange{std::move(options), sheet,
                                                                 {start_row, start_col, end_row, end_col}}));
}

std::expected<BytesAndText, ComputeError> job_compute_copy_range(
    EngineState& state, base::SheetId source, std::uint32_t src_start_row, std::uint32_t src_start_col,
    std::uint32_t src_end_row, std::uint32_t src_end_col, base::SheetId target, std::uint32_t target_row,
    std::uint32_t target_col, model::CopyType copy_type, bool skip_blanks, bool transpose) {
  storage::CopyRange request{source, target, {src_start_row, src_start_col, src_end_row, src_end_col},
                             target_row, target_col, copy_type, skip_blanks, transpose};
  return mutation_pair_reply(state, storage::execute_mutation(state, std::move(request)));
}

std::expected<BytesAndText, ComputeError> job_compute_auto_fill(EngineState& state, base::SheetId sheet,
                                                                model::BridgeAutoFillRequest request) {
  auto rect = [](const model::BridgeFillRangeSpec& r) {
    return storage::CellRect{r.start_row, r.start_col, r.end_row, r.end_col};
  };
  storage::AutoFill fill{sheet,
                         std::move(request.direction),
                         std::move(request.mode),
                         rect(request.source_range),
                         rect(request.target_range),
                         request.step_value,
                         request.include_formulas,
                         request.include_values,
                         request.include_formats};
  return mutation_pair_reply(state, storage::execute_mutation(state, std::move(fill)));
}

// Whether merged cells meet the rectangle, given in either order.
std::string job_compute_check_sort_range_merges(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                                std::uint32_t start_col, std::uint32_t end_row,
                                                std::uint32_t end_col) {
  const storage::CellRect rect{std::min(start_row, end_row), std::min(start_col, end_col),
                               std::max(start_row, end_row), std::max(start_col, end_col)};
  if (storage::merges_in_range(state, sheet, rect).empty()) return R"({"hasMerges":false,"message":null})";
  return R"({"hasMerges":true,"message":"This operation requires the merged cells to be identically sized. )"
         R"(To sort or filter a range with merged cells, you must unmerge them first."})";
}

// Subtotal rows after each run of equal keys, and their removal; no patches.
TextReply job_compute_create_subtotals(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                       std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                       model::SubtotalOptions options) {
  storage::CreateSubtotals request{sheet, {start_row, start_col, end_row, end_col}, std::move(options)};
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, std::move(request))));
}
TextReply job_compute_remove_subtotals(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                       std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  const storage::CellRect rect{std::min(start_row, end_row), std::min(start_col, end_col),
                               std::max(start_row, end_row), std::max(start_col, end_col)};
  // The group removal and every row deletion are one undo step.
  storage::OneUndoStep step(state.undo.get());
  storage::EngineSheetEditor editor(state);
  if (auto removed = storage::remove_subtotal_rows(state, editor, sheet, rect); !removed)
    return std::unexpected(std::move(removed.error()));
  return storage::MutationResult{}.serialize();
}

// Duplicate removal through the executor; text to columns writes the
// document and the engine follows (no patches in either reply).
TextReply job_compute_remove_duplicates(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                        std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                        storage::IndexList columns, bool has_headers) {
  storage::RemoveDuplicates request{sheet, std::move(columns.items), {start_row, start_col, end_row, end_col},
                                    has_headers};
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, std::move(request))));
}
TextReply job_compute_text_to_columns(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                      std::uint32_t end_row, std::uint32_t source_col, std::uint32_t dest_row,
                                      std::uint32_t dest_col, JsonValueArgument options) {
  return mutation_text_reply(storage::text_to_columns_apply(state, sheet,
                                                            {start_row, end_row, source_col, dest_row, dest_col},
                                                            model::read_text_to_columns_options(options.value)));
}
TextReply job_compute_text_to_columns_simple(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                             std::uint32_t end_row, std::uint32_t source_col, std::uint32_t dest_row,
                                             std::uint32_t dest_col, std::string delimiter,
                                             OptionalTextArgument custom_delimiter, bool treat_consecutive_as_one,
                                             std::string text_qualifier) {
  return mutation_text_reply(storage::text_to_columns_apply(
      state, sheet, {start_row, end_row, source_col, dest_row, dest_col},
      storage::simple_text_to_columns_options(delimiter, custom_delimiter.text, treat_consecutive_as_one,
                                              text_qualifier)));
}
TextReply job_compute_preview_text_to_columns(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                              std::uint32_t end_row, std::uint32_t source_col,
                                              model::TextToColumnsOptions options, std::uint32_t max_preview_rows) {
  auto rows = storage::preview_text_to_columns(state, sheet, start_row, end_row, source_col,
                                               max_preview_rows, options);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return json::to_json(*rows);
}

// Filters: edits change the stored records only; applying one changes rows.
TextReply job_compute_create_filter(EngineState& state, base::SheetId sheet, JsonValueArgument config) {
  return mutation_text_reply(storage::create_filter(state, sheet, config.value));
}
TextReply job_compute_delete_filter(EngineState& state, base::SheetId sheet, std::string filter_id) {
  return mutation_text_reply(storage::delete_filter(state, sheet, filter_id));
}
TextReply job_compute_apply_filter(EngineState& state, base::SheetId sheet, std::string filter_id) {
  return mutation_text_reply(storage::apply_filter(state, sheet, filter_id));
}
TextReply job_compute_set_column_filter(EngineState& state, base::SheetId sheet, std::string filter_id,
                                        std::uint32_t header_col, model::ColumnFilter criteria) {
  return mutation_text_reply(storage::set_column_filter(state, sheet, filter_id, header_col, std::move(criteria)));
}
TextReply job_compute_clear_column_filter(EngineState& state, base::SheetId sheet, std::string filter_id,
                                          std::uint32_t header_col) {
  return mutation_text_reply(storage::clear_column_filter(state, sheet, filter_id, header_col));
}
TextReply job_compute_clear_all_column_filters(EngineState& state, base::SheetId sheet, std::string filter_id) {
  return mutation_text_reply(storage::clear_all_column_filters(state, sheet, filter_id));
}
TextReply job_compute_clear_all_filters(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::clear_all_filters(state, sheet));
}
TextReply job_compute_set_filter_sort_state(EngineState& state, base::SheetId sheet, std::string filter_id,
                                            model::SortStateArgument sort_state) {
  return mutation_text_reply(storage::set_filter_sort_state(state, sheet, filter_id, std::move(sort_state.state)));
}

std::vector<model::StoredFilter> sheet_filters(EngineState& state, base::SheetId sheet) {
  return document::read_sheet_filters(state.storage.sheets, base::id_hex(sheet));
}
std::string optional_filter_json(const std::optional<model::StoredFilter>& filter) {
  return filter ? json::to_json(*filter) : std::string("null");
}
std::string job_compute_get_filter(EngineState& state, base::SheetId sheet, std::string filter_id) {
  return optional_filter_json(document::read_stored_filter(state.storage.sheets, base::id_hex(sheet), filter_id));
}
std::string job_compute_get_filters_in_sheet(EngineState& state, base::SheetId sheet) {
  return model::stored_filters_to_json(storage::filters_in_sheet(state, sheet));
}
std::uint64_t job_compute_get_filter_count(EngineState& state, base::SheetId sheet) {
  auto filters = document::get_sheet_filters_map(state.storage.sheets, base::id_hex(sheet));
  return filters ? filters->size() : 0;
}
std::string job_compute_get_table_filter(EngineState& state, base::SheetId sheet, std::string table_id) {
  for (model::StoredFilter& f : sheet_filters(state, sheet))
    if (f.table_id == table_id) return json::to_json(f);
  return "null";
}
std::string job_compute_get_active_filters(EngineState& state, base::SheetId sheet) {
  std::vector<model::StoredFilter> filters = sheet_filters(state, sheet);
  std::erase_if(filters, [](const model::StoredFilter& f) { return f.column_filters.empty(); });
  return model::stored_filters_to_json(filters);
}
// Criteria over all filters, not the number of active filters.
std::uint64_t job_compute_get_active_filter_count(EngineState& state, base::SheetId sheet) {
  std::uint64_t n = 0;
  for (const model::StoredFilter& f : sheet_filters(state, sheet)) n += f.column_filters.size();
  return n;
}
std::string job_compute_get_filter_sort_state(EngineState& state, base::SheetId sheet, std::string filter_id) {
  auto filter = document::read_stored_filter(state.storage.sheets, base::id_hex(sheet), filter_id);
  return filter && filter->sort_state ? json::to_json(*filter->sort_state) : std::string("null");
}
std::string job_compute_get_unique_column_values(EngineState& state, base::SheetId sheet, std::string filter_id,
                                                 std::uint32_t header_col) {
  return json::to_json(storage::unique_column_values(state, sheet, filter_id, header_col));
}
std::string job_compute_get_filtered_record_count(EngineState& state, base::SheetId sheet, std::string filter_id) {
  auto count = storage::filtered_record_count(state, sheet, filter_id);
  if (!count) return "null";
  return fmt::format(R"({{"visible":{},"total":{}}})", count->visible, count->total);
}

// Default slicer and pivot table styles, and the named slicer style catalogue.
TextReply job_compute_set_default_slicer_style(EngineState& state, OptionalTextArgument style_id) {
  return mutation_text_reply(storage::set_default_style(state, document::key::kDefaultSlicerStyle, style_id.text));
}
std::string job_compute_get_default_slicer_style(EngineState& state) {
  return optional_text_json(storage::get_default_style(state, document::key::kDefaultSlicerStyle));
}
TextReply job_compute_set_default_pivot_table_style(EngineState& state, OptionalTextArgument style_id) {
  return mutation_text_reply(
      storage::set_default_style(state, document::key::kDefaultPivotTableStyle, style_id.text));
}
std::string job_compute_get_default_pivot_table_style(EngineState& state) {
  return optional_text_json(storage::get_default_style(state, document::key::kDefaultPivotTableStyle));
}
std::uint64_t job_compute_get_slicer_style_count(EngineState& state) { return storage::slicer_style_count(state); }
std::string job_compute_get_slicer_style(EngineState& state, std::string name) {
  auto style = storage::get_slicer_style(state, name);
  return style ? json::to_json(*style) : "null";
}
std::string job_compute_list_slicer_styles(EngineState& state) {
  return json::to_json(storage::list_slicer_styles(state));
}
TextReply job_compute_add_slicer_style(EngineState& state, std::string name, model::SlicerCustomStyle style,
                                       bool make_unique_name) {
  return mutation_text_reply(storage::add_slicer_style(state, name, style, make_unique_name));
}
TextReply job_compute_delete_slicer_style(EngineState& state, std::string name) {
  return mutation_text_reply(storage::delete_slicer_style(state, name));
}
TextReply job_compute_duplicate_slicer_style(EngineState& state, std::string name) {
  return mutation_text_reply(storage::duplicate_slicer_style(state, name));
}

// Slicer edits answer the empty report; a creation carries the stored slicer.
std::string empty_report() { return storage::MutationResult{}.serialize(); }

TextReply job_compute_create_slicer(EngineState& state, base::SheetId sheet, model::StoredSlicer config) {
  auto stored = storage::create_slicer(state, sheet, std::move(config));
  if (!stored) return std::unexpected(std::move(stored.error()));
  storage::MutationResult result;
  result.data = json::to_tree(*stored);
  return result.serialize();
}
std::string job_compute_delete_slicer(EngineState& state, base::SheetId, std::string slicer_id) {
  storage::delete_slicer(state, slicer_id);
  return empty_report();
}
std::string job_compute_update_slicer_config(EngineState& state, base::SheetId, std::string slicer_id,
                                             model::StoredSlicerUpdate update) {
  storage::update_slicer_config(state, slicer_id, update);
  return empty_report();
}
std::string job_compute_get_all_slicers(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::list_slicers(state, sheet));
}
std::string job_compute_get_all_slicers_workbook(EngineState& state) {
  return json::to_json(storage::list_slicers(state, std::nullopt));
}
std::string job_compute_get_slicer_state(EngineState& state, base::SheetId, std::string slicer_id) {
  auto slicer = storage::slicer_state(state, slicer_id);
  return slicer ? json::to_json(*slicer) : std::string("null");
}
std::string job_compute_toggle_slicer_item(EngineState& state, base::SheetId, std::string slicer_id,
                                           values::CellValue value) {
  storage::toggle_slicer_item(state, slicer_id, value);
  return empty_report();
}
std::string job_compute_clear_slicer_selection(EngineState& state, base::SheetId, std::string slicer_id) {
  storage::clear_slicer_selection(state, slicer_id);
  return empty_report();
}
TextReply job_compute_map_slicer_invalidation_reason(EngineState&, std::string reason) {
  auto name = storage::map_slicer_invalidation_reason(reason);
  if (!name) return std::unexpected(std::move(name.error()));
  return json::to_json(*name);
}
TextReply job_compute_map_slicer_disconnection_reason(EngineState&, std::string reason) {
  auto name = storage::map_slicer_disconnection_reason(reason);
  if (!name) return std::unexpected(std::move(name.error()));
  return json::to_json(*name);
}
std::string job_compute_get_slicer_items_from_cache(EngineState&, model::SlicerCache cache) {
  std::vector<model::SlicerDisplayItem> items;
  items.reserve(cache.items.size());
  for (const model::SlicerCacheItem& item : cache.items) items.push_back(model::display_item(item));
  return json::to_json(items);
}
bool job_compute_is_slicer_column_connected(EngineState&, std::string source_column_id,
                                            model::TableColumnList table_columns) {
  return storage::is_slicer_column_connected(source_column_id, table_columns.items);
}
std::string job_compute_find_slicers_for_table(EngineState&, model::SlicerList slicer_list, std::string table_id) {
  return json::to_json(storage::find_slicers_for_table(slicer_list.items, table_id));
}
std::string job_compute_find_disconnected_slicers(EngineState&, model::SlicerList slicer_list,
                                                  TextListArgument existing_table_ids) {
  return json::to_json(storage::find_disconnected_slicers(slicer_list.items, existing_table_ids.items));
}

// The host's schema map: engine memory only, one version for the whole map.
// Its sheet ids are plain UUID text; one that is not changes nothing.
std::expected<base::SheetId, ComputeError> schema_map_sheet(std::string_view text, std::string_view method) {
  auto id = base::parse_uuid(text);
  if (!id) return std::unexpected(ComputeError::invalid_input(fmt::format("{}: invalid sheet_id UUID", method)));
  return base::SheetId{*id};
}

std::expected<std::monostate, ComputeError> job_compute_set_schema_map(
    EngineState& state, std::vector<model::SchemaMapEntryWire> entries, double version) {
  std::vector<base::SheetId> sheets;
  sheets.reserve(entries.size());
  for (const auto& e : entries) {
    auto sheet = schema_map_sheet(e.sheet_id, "set_schema_map");
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    sheets.push_back(*sheet);
  }
  storage::SchemaMap map;
  map.version = storage::schema_map_version(version);
  for (std::size_t i = 0; i < entries.size(); ++i)
    storage::put_map_schema(map, state, sheets[i], entries[i].column, std::move(entries[i].schema));
  state.schema_map = std::move(map);
  return std::monostate{};
}

std::expected<bool, ComputeError> job_compute_update_schema(EngineState& state, std::string sheet_id,
                                                            std::uint32_t column, model::ColumnSchema schema,
                                                            double version) {
  auto sheet = schema_map_sheet(sheet_id, "update_schema");
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  const std::uint64_t v = storage::schema_map_version(version);
  // Without a map one is made at version 0, and the call counts as applied.
  const bool created = !state.schema_map;
  if (created) state.schema_map.emplace();
  storage::SchemaMap& map = *state.schema_map;
  if (map.version >= v) return created;
  storage::put_map_schema(map, state, *sheet, column, std::move(schema));
  map.version = v;
  return true;
}

std::expected<bool, ComputeError> job_compute_remove_schema(EngineState& state, std::string sheet_id,
                                                            std::uint32_t column, double version) {
  auto sheet = schema_map_sheet(sheet_id, "remove_schema");
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  const std::uint64_t v = storage::schema_map_version(version);
  if (!state.schema_map || state.schema_map->version >= v) return false;
  storage::erase_map_schema(*state.schema_map, state, *sheet, column);
  state.schema_map->version = v;
  return true;
}

std::string job_compute_clear_schemas(EngineState& state) {
  state.schema_map.reset();
  return empty_report();
}

// Column and range schemas kept in the document: each write one undo step.
TextReply job_compute_set_column_schema(EngineState& state, base::SheetId sheet, std::uint32_t col,
                                        model::ColumnSchema schema) {
  return empty_reply(storage::store_column_schema(state, sheet, col, schema));
}
TextReply job_compute_clear_column_schema(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return empty_reply(storage::clear_column_schema(state, sheet, col));
}
std::string job_compute_get_column_schema(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  auto schema = storage::find_column_schema(state, sheet, col);
  return schema ? json::to_json(*schema) : std::string("null");
}
std::string job_compute_get_all_column_schemas(EngineState& state, base::SheetId sheet) {
  std::string out = "[";
  for (const auto& [col, schema] : storage::sheet_column_schemas(state, sheet)) {
    if (out.size() > 1) out += ',';
    out += fmt::format("[{},{}]", col, json::to_json(schema));
  }
  return out + "]";
}

TextReply job_compute_set_range_schema(EngineState& state, base::SheetId sheet, model::RangeSchema schema) {
  return empty_reply(storage::store_range_schema(state, sheet, schema));
}
// The entry under `schema_id` is replaced whole; the record keeps its own id.
TextReply job_compute_update_range_schema(EngineState& state, base::SheetId sheet, std::string schema_id,
                                          model::RangeSchema updates) {
  return empty_reply(storage::store_range_schema(state, sheet, updates, schema_id));
}
TextReply job_compute_delete_range_schema(EngineState& state, base::SheetId sheet, std::string schema_id) {
  return empty_reply(storage::delete_range_schema_entry(state, sheet, schema_id));
}
std::string job_compute_get_range_schema(EngineState& state, base::SheetId sheet, std::string schema_id) {
  auto schema = storage::find_range_schema(state, sheet, schema_id);
  return schema ? json::to_json(*schema) : std::string("null");
}
std::string job_compute_get_range_schemas_for_sheet(EngineState& state, base::SheetId sheet) {
  return json::to_json(document::read_sheet_range_schemas(state.storage.sheets, base::id_hex(sheet)));
}

std::string job_compute_validate_cell_value(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                            std::uint32_t col, std::string value) {
  return json::to_json(storage::validate_cell_value(state, sheet, row, col, value));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/data_tools.def"
};

}  // namespace

const std::span<const JobEntry> data_tools_jobs{entries};

}  // namespace runtime
