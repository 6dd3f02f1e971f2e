// Cell formats and styles of the workbook.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cf/range_algebra.h"
#include "cf/result_json.h"
#include "cf/sheet_eval.h"
#include "json/argument.h"
#include "json/record_io.h"
#include "json/spec.h"
#include "model/cf_presets.h"
#include "model/cf_records.h"
#include "model/position_records.h"
#include "model/cf_wire_records.h"
#include "scheduler/levels.h"
#include "json/writer.h"
#include "model/cell_format.h"
#include "model/cell_style_def.h"
#include "model/settings_records.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "document/cf_store.h"
#include "storage/cf_editing.h"
#include "storage/viewport/cf_cache.h"
#include "storage/custom_cell_styles.h"
#include "storage/displayed_format.h"
#include "storage/formatting.h"
#include "storage/mutation_result.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "storage/workbook_settings.h"

namespace model {

std::expected<ConditionalFormat, json::Error> read_argument_record(std::type_identity<ConditionalFormat>,
                                                                   json::Cursor& c) {
  return json::read<ConditionalFormat>(c);
}
std::expected<CFRule, json::Error> read_argument_record(std::type_identity<CFRule>, json::Cursor& c) {
  return json::read<CFRule>(c);
}
std::expected<std::vector<SheetRangeRaw>, json::Error> read_argument_record(
    std::type_identity<std::vector<SheetRangeRaw>>, json::Cursor& c) {
  return json::read<std::vector<SheetRangeRaw>>(c);
}


std::expected<ThemeData, json::Error> read_argument_record(std::type_identity<ThemeData>, json::Cursor& c) {
  return json::read<ThemeData>(c);
}

std::expected<CellFormat, json::Error> read_argument_record(std::type_identity<CellFormat>, json::Cursor& c) {
  return json::read<CellFormat>(c);
}

std::expected<CellStyleDef, json::Error> read_argument_record(std::type_identity<CellStyleDef>, json::Cursor& c) {
  return json::read<CellStyleDef>(c);
}

// [index, format] pairs of the row and column list setters.
std::expected<std::vector<std::pair<std::uint32_t, CellFormat>>, json::Error> read_argument_record(
    std::type_identity<std::vector<std::pair<std::uint32_t, CellFormat>>>, json::Cursor& c) {
  return json::read<std::vector<std::pair<std::uint32_t, CellFormat>>>(c);
}

}  // namespace model

namespace runtime {

// The host's rule list, read rule by rule: a rule missing a field is reported
// with the keys that rule gave (the whole argument is an array, so the usual
// note, which lists an outermost object's keys, would say nothing).
struct CfRuleListArgument {
  std::vector<model::CFRuleWire> rules;
};
std::expected<CfRuleListArgument, json::Error> read_argument_record(std::type_identity<CfRuleListArgument>,
                                                                    json::Cursor& c) {
  auto kind = c.peek();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind != json::Kind::Array) {
    auto refused = json::read<std::vector<model::CFRuleWire>>(c);
    if (!refused) return std::unexpected(std::move(refused.error()));
    return CfRuleListArgument{std::move(*refused)};
  }
  if (auto open = c.begin_array(); !open) return std::unexpected(std::move(open.error()));
  CfRuleListArgument out;
  for (;;) {
    auto more = c.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    const std::size_t start = c.offset();
    auto rule = json::read<model::CFRuleWire>(c);
    if (!rule) {
      json::Error e = std::move(rule.error());
      json::Cursor element(c.text().substr(start));
      if (e.message.find("missing field") != std::string::npos && element.skip_value()) {
        e.message = json::describe_missing_field_error(e.text(), c.text().substr(start, element.offset()));
        e.position.reset();
      }
      return std::unexpected(std::move(e));
    }
    out.rules.push_back(std::move(*rule));
  }
  return out;
}

// Rectangles as [start row, start column, end row, end column], corners
// kept as given.
struct RangeListArgument {
  std::vector<storage::CellRect> ranges;
};
std::expected<RangeListArgument, json::Error> read_argument_record(std::type_identity<RangeListArgument>,
                                                                   json::Cursor& c) {
  using Quad = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
  auto quads = json::read<std::vector<Quad>>(c);
  if (!quads) return std::unexpected(std::move(quads.error()));
  RangeListArgument out;
  out.ranges.reserve(quads->size());
  for (const auto& [r1, c1, r2, c2] : *quads) out.ranges.push_back({r1, c1, r2, c2});
  return out;
}

// One rectangle, corners ordered on reading.
struct CfRangeArgument {
  model::SheetRangeRaw range;
};
std::expected<CfRangeArgument, json::Error> read_argument_record(std::type_identity<CfRangeArgument>,
                                                                 json::Cursor& c) {
  auto r = model::read_sheet_range(c);
  if (!r) return std::unexpected(std::move(r.error()));
  return CfRangeArgument{*r};
}

// [row, column, CellFormat] triples.
struct PositionFormatListArgument {
  std::vector<storage::PositionFormat> updates;
};
std::expected<PositionFormatListArgument, json::Error> read_argument_record(
    std::type_identity<PositionFormatListArgument>, json::Cursor& c) {
  auto triples = json::read<std::vector<std::tuple<std::uint32_t, std::uint32_t, model::CellFormat>>>(c);
  if (!triples) return std::unexpected(std::move(triples.error()));
  PositionFormatListArgument out;
  out.updates.reserve(triples->size());
  for (auto& [row, col, format] : *triples) out.updates.push_back({row, col, std::move(format)});
  return out;
}

namespace {

using values::ComputeError;

std::string format_grid_json(const storage::FormatGrid& grid) {
  std::string out = "[";
  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (r) out += ',';
    out += '[';
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      if (c) out += ',';
      out += model::write_cell_format_json(grid[r][c]);
    }
    out += ']';
  }
  return out + "]";
}

std::expected<std::string, ComputeError> grid_reply(std::expected<storage::FormatGrid, ComputeError> grid) {
  if (!grid) return std::unexpected(std::move(grid.error()));
  return format_grid_json(*grid);
}

using CfPair = std::expected<BytesAndText, ComputeError>;
using CfText = std::expected<std::string, ComputeError>;

// Conditional-format edits answered with the sheet's viewports drawn whole.
CfPair cf_pair(EngineState& state, base::SheetId sheet, storage::CfEdit edit) {
  if (!edit) return std::unexpected(std::move(edit.error()));
  return BytesAndText{storage::encode_sheet_viewports(state, sheet), edit->serialize()};
}
CfText cf_text(storage::CfEdit edit) { return mutation_text_reply(std::move(edit)); }

CfPair job_compute_add_cf_rule(EngineState& state, base::SheetId sheet, model::ConditionalFormat format) {
  return cf_pair(state, sheet, storage::add_cf_format(state, sheet, std::move(format)));
}
CfText job_compute_add_rule_to_cf(EngineState& state, base::SheetId sheet, std::string format_id, model::CFRule rule) {
  return cf_text(storage::add_rule_to_cf(state, sheet, format_id, std::move(rule)));
}
CfPair job_compute_update_cf_rule(EngineState& state, base::SheetId sheet, std::string rule_id,
                                  JsonValueArgument updates) {
  return cf_pair(state, sheet, storage::update_cf_format(state, sheet, rule_id, updates.value));
}
CfText job_compute_update_rule_in_cf(EngineState& state, base::SheetId sheet, std::string format_id,
                                     std::string rule_id, JsonValueArgument updates) {
  return cf_text(storage::update_rule_in_cf(state, sheet, format_id, rule_id, updates.value));
}
CfText job_compute_update_cf_ranges(EngineState& state, base::SheetId sheet, std::string format_id,
                                    std::vector<model::SheetRangeRaw> ranges) {
  return cf_text(storage::update_cf_ranges(state, sheet, format_id, std::move(ranges)));
}
CfPair job_compute_reorder_cf_rules(EngineState& state, base::SheetId sheet, TextListArgument ids) {
  return cf_pair(state, sheet, storage::reorder_cf_formats(state, sheet, ids.items));
}
CfPair job_compute_delete_cf_rule(EngineState& state, base::SheetId sheet, std::string rule_id) {
  return cf_pair(state, sheet, storage::delete_cf_format(state, sheet, rule_id));
}
CfText job_compute_delete_rule_from_cf(EngineState& state, base::SheetId sheet, std::string format_id,
                                       std::string rule_id) {
  return cf_text(storage::delete_rule_from_cf(state, sheet, format_id, rule_id));
}
CfText job_compute_clear_cf_formats_for_sheet(EngineState& state, base::SheetId sheet) {
  return cf_text(storage::clear_cf_formats_for_sheet(state, sheet));
}

std::string formats_json(const std::vector<model::ConditionalFormat>& formats) {
  std::vector<json::Value> items;
  items.reserve(formats.size());
  for (const model::ConditionalFormat& f : formats) items.push_back(model::conditional_format_to_json_value(f));
  return json::to_text(json::Value::array(std::move(items)));
}

std::string job_compute_get_all_cf_rules(EngineState& state, base::SheetId sheet) {
  return formats_json(document::read_sheet_conditional_formats(state.storage.sheets, sheet));
}
std::string job_compute_get_cf_rules_for_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col) {
  return formats_json(document::conditional_formats_at_cell(state.storage.sheets, sheet, row, col));
}
bool job_compute_has_cf_for_cell(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return !document::conditional_formats_at_cell(state.storage.sheets, sheet, row, col).empty();
}
std::string job_compute_get_conditional_format(EngineState& state, base::SheetId sheet, std::string format_id) {
  auto cf = document::sheet_cf_map(state.storage.sheets, base::id_hex(sheet));
  auto entry = cf ? crdt::as_map(cf->get(format_id)) : std::nullopt;
  auto format = entry ? document::read_conditional_format(*entry) : std::nullopt;
  return format ? json::to_text(model::conditional_format_to_json_value(*format)) : "null";
}
// The cell's layers with the position's conditional result over them.
std::string job_compute_get_cell_format_with_cf(EngineState& state, base::SheetId sheet, base::CellId cell,
                                                std::uint32_t row, std::uint32_t col) {
  model::CellFormat format = storage::get_effective_cell_format(state, sheet, cell, row, col);
  if (auto it = state.cf_caches.find(sheet); it != state.cf_caches.end())
    if (auto at = it->second.find(base::GridPos{row, col}); at != it->second.end())
      storage::apply_cf_style_to_format(format, at->second);
  return model::write_cell_format_json(format);
}

bool job_compute_cf_is_valid_range(EngineState&, CfRangeArgument r) {
  return r.range.start_row <= r.range.end_row && r.range.start_col <= r.range.end_col;
}
bool job_compute_cf_range_contains(EngineState&, CfRangeArgument outer, CfRangeArgument inner) {
  return cf::range_contains(outer.range, inner.range);
}
bool job_compute_cf_ranges_overlap(EngineState&, CfRangeArgument a, CfRangeArgument b) {
  return cf::ranges_overlap(a.range, b.range);
}
std::string job_compute_cf_intersect_ranges(EngineState&, CfRangeArgument a, CfRangeArgument b) {
  auto r = cf::intersect_ranges(a.range, b.range);
  return r ? model::serialize_range_rect(*r) : "null";
}
std::string job_compute_cf_subtract_range(EngineState&, CfRangeArgument original, CfRangeArgument subtract) {
  return model::serialize_range_rects(cf::subtract_range(original.range, subtract.range));
}

std::string job_compute_get_icon_set_presets(EngineState&) { return json::to_json(model::icon_set_presets()); }

// The kind of preset an id names (case counts), as a JSON string; null for none.
std::string job_compute_get_cf_preset_by_id(EngineState&, std::string id) {
  static constexpr std::string_view kDataBars[] = {
      "databar-blue-gradient",  "databar-blue-solid", "databar-green-gradient",  "databar-green-solid",
      "databar-red-gradient",   "databar-red-solid",  "databar-orange-gradient", "databar-orange-solid"};
  static constexpr std::string_view kColorScales[] = {
      "colorscale-green-yellow-red", "colorscale-red-yellow-green", "colorscale-green-white-red",
      "colorscale-red-white-green",  "colorscale-blue-white-red",   "colorscale-red-white-blue",
      "colorscale-white-blue",       "colorscale-white-red",        "colorscale-white-green",
      "colorscale-yellow-green"};
  if (std::find(std::begin(kDataBars), std::end(kDataBars), id) != std::end(kDataBars)) return "\"dataBar\"";
  if (std::find(std::begin(kColorScales), std::end(kColorScales), id) != std::end(kColorScales))
    return "\"colorScale\"";
  for (const model::IconSetPreset& p : model::icon_set_presets())
    if (p.id == id) return "\"iconSet\"";
  return "null";
}

// The displayed format; the same answer under both names.
std::string job_compute_get_resolved_format(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                            std::uint32_t col) {
  return model::write_cell_format_json(storage::FormatReader(state, sheet).displayed(row, col));
}
std::string job_compute_get_displayed_cell_properties(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                      std::uint32_t col) {
  return job_compute_get_resolved_format(state, sheet, row, col);
}
std::expected<std::string, ComputeError> job_compute_query_range_properties(EngineState& state, base::SheetId sheet,
                                                                            std::uint32_t start_row,
                                                                            std::uint32_t start_col,
                                                                            std::uint32_t end_row,
                                                                            std::uint32_t end_col) {
  return grid_reply(storage::query_range_properties(state, sheet, start_row, start_col, end_row, end_col));
}
std::expected<std::string, ComputeError> job_compute_get_displayed_range_properties(
    EngineState& state, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
    std::uint32_t end_col) {
  return grid_reply(storage::get_displayed_range_properties(state, sheet, start_row, start_col, end_row, end_col));
}
std::expected<std::string, ComputeError> job_compute_set_cell_properties_batch(EngineState& state, base::SheetId sheet,
                                                                               PositionFormatListArgument updates) {
  return mutation_text_reply(storage::set_cell_properties_batch(state, sheet, updates.updates));
}

// The touched cells drawn again, and the report.
BytesAndText formatted_reply(EngineState& state, base::SheetId sheet, const storage::FormattedCells& done) {
  std::vector<storage::RenderedCell> cells;
  cells.reserve(done.touched.size());
  for (const storage::TouchedCell& t : done.touched) cells.push_back({t.cell, t.row, t.col});
  return BytesAndText{storage::encode_cells_patch(state, sheet, cells), done.result.serialize()};
}

// A host's range past the largest sheet is refused before anything is
// written, bulk ones included (other callers clear whole sheets in bulk).
std::expected<void, ComputeError> check_host_ranges(const RangeListArgument& ranges) {
  for (const storage::CellRect& r : ranges.ranges)
    if (r.start_row <= r.end_row && r.start_col <= r.end_col)
      if (auto ok = storage::check_sheet_position(r.end_row, r.end_col); !ok) return ok;
  return {};
}

std::expected<BytesAndText, ComputeError> formatted_reply(
    EngineState& state, base::SheetId sheet, std::expected<storage::FormattedCells, ComputeError> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return formatted_reply(state, sheet, *done);
}

std::expected<BytesAndText, ComputeError> job_compute_set_format_for_ranges(EngineState& state, base::SheetId sheet,
                                                                            RangeListArgument ranges,
                                                                            model::CellFormat format) {
  if (auto ok = storage::validate_cell_format(format); !ok) return std::unexpected(std::move(ok.error()));
  if (!state.grid(sheet)) return formatted_reply(state, sheet, storage::set_format_for_ranges(state, sheet, {}, format));
  if (auto ok = check_host_ranges(ranges); !ok) return std::unexpected(std::move(ok.error()));
  return formatted_reply(state, sheet, storage::set_format_for_ranges(state, sheet, ranges.ranges, format));
}

std::expected<BytesAndText, ComputeError> job_compute_clear_format_for_ranges(EngineState& state, base::SheetId sheet,
                                                                              RangeListArgument ranges) {
  if (state.grid(sheet))
    if (auto ok = check_host_ranges(ranges); !ok) return std::unexpected(std::move(ok.error()));
  return formatted_reply(state, sheet, storage::clear_format_for_ranges(state, sheet, ranges.ranges));
}

std::expected<BytesAndText, ComputeError> job_compute_toggle_format_property(EngineState& state, base::SheetId sheet,
                                                                             RangeListArgument ranges,
                                                                             std::string property,
                                                                             std::uint32_t active_row,
                                                                             std::uint32_t active_col) {
  if (state.grid(sheet))
    if (auto ok = check_host_ranges(ranges); !ok) return std::unexpected(std::move(ok.error()));
  return formatted_reply(state, sheet, storage::toggle_format_property(state, sheet, ranges.ranges, property,
                                                                       active_row, active_col));
}


// The row or column indexes of the format getters.
struct IndexListArgument {
  std::vector<std::uint32_t> items;
};
std::expected<IndexListArgument, json::Error> read_argument_record(std::type_identity<IndexListArgument>,
                                                                   json::Cursor& c) {
  auto v = json::read<std::vector<std::uint32_t>>(c);
  if (!v) return std::unexpected(std::move(v.error()));
  return IndexListArgument{std::move(*v)};
}

std::expected<std::string, ComputeError> edit_text(std::expected<storage::MutationResult, ComputeError> done) {
  if (!done) return std::unexpected(std::move(done.error()));
  return done->serialize();
}

// [[index, format or null], ...] in the order asked.
std::string line_formats_json(const std::vector<std::pair<std::uint32_t, std::optional<model::CellFormat>>>& lines) {
  std::string out = "[";
  for (const auto& [index, format] : lines) {
    if (out.size() > 1) out += ',';
    out += '[';
    out += std::to_string(index);
    out += ',';
    out += format ? model::write_cell_format_json(*format) : "null";
    out += ']';
  }
  out += ']';
  return out;
}

// Fixed: the workbook's styles do not change it.
std::string job_compute_get_default_font(EngineState&) { return R"({"name":"Calibri","size":11,"color":"#000000"})"; }

std::string job_compute_set_culture(EngineState& state, std::string culture) {
  storage::set_culture(state, culture);
  return storage::MutationResult{}.serialize();
}
std::string job_compute_set_workbook_theme(EngineState& state, model::ThemeData theme) {
  storage::apply_workbook_theme(state, theme);
  return storage::MutationResult{}.serialize();
}
std::expected<std::string, values::ComputeError> job_compute_get_workbook_theme(EngineState& state) {
  auto theme = storage::get_workbook_theme(state);
  if (!theme) return std::unexpected(std::move(theme.error()));
  return json::to_json(*theme);
}

std::expected<std::string, ComputeError> job_compute_set_cell_format(EngineState& state, base::SheetId sheet,
                                                                    base::CellId cell, model::CellFormat format) {
  return edit_text(storage::set_cell_format(state, sheet, cell, format));
}
std::expected<std::string, ComputeError> job_compute_clear_cell_format(EngineState& state, base::SheetId sheet,
                                                                      base::CellId cell) {
  return edit_text(storage::clear_cell_format(state, sheet, cell));
}
// The cell's own format by its id, the other layers by the position given.
// Host rules over the sheet's current values; nothing is stored or cached.
std::string job_compute_eval_cf(EngineState& state, base::SheetId sheet, CfRuleListArgument wires) {
  std::vector<cf::CfEvalRule> rules;
  for (model::CFRuleWire& w : wires.rules)
    if (auto r = cf::convert_cf_rule(std::move(w))) rules.push_back(std::move(*r));
  if (!state.mirror || rules.empty()) return "[]";
  cf::CfEvalOptions options;
  options.today = cf::cf_today();
  if (state.scheduler) options.deadline = scheduler::deadline_after(state.scheduler->recalc_time_limit);
  return cf::cf_results_json(cf::evaluate_conditional_formats(*state.mirror, sheet, rules, options));
}

std::string job_compute_get_cell_format(EngineState& state, base::SheetId sheet, base::CellId cell, std::uint32_t row,
                                        std::uint32_t col) {
  return model::write_cell_format_json(storage::get_effective_cell_format(state, sheet, cell, row, col));
}

std::expected<std::string, ComputeError> job_compute_set_row_format(EngineState& state, base::SheetId sheet,
                                                                   std::uint32_t row, model::CellFormat format) {
  return edit_text(storage::set_row_format(state, sheet, row, format));
}
std::expected<std::string, ComputeError> job_compute_set_col_format(EngineState& state, base::SheetId sheet,
                                                                   std::uint32_t col, model::CellFormat format) {
  return edit_text(storage::set_col_format(state, sheet, col, format));
}
std::expected<std::string, ComputeError> job_compute_set_row_formats(
    EngineState& state, base::SheetId sheet, std::vector<std::pair<std::uint32_t, model::CellFormat>> updates) {
  return edit_text(storage::set_row_formats(state, sheet, updates));
}
std::expected<std::string, ComputeError> job_compute_set_col_formats(
    EngineState& state, base::SheetId sheet, std::vector<std::pair<std::uint32_t, model::CellFormat>> updates) {
  return edit_text(storage::set_col_formats(state, sheet, updates));
}
std::string job_compute_get_row_formats(EngineState& state, base::SheetId sheet, IndexListArgument rows) {
  return line_formats_json(storage::get_row_formats(state, sheet, rows.items));
}
std::string job_compute_get_col_formats(EngineState& state, base::SheetId sheet, IndexListArgument cols) {
  return line_formats_json(storage::get_col_formats(state, sheet, cols.items));
}

std::string job_compute_create_custom_cell_style(EngineState& state, model::CellStyleDef style) {
  return storage::create_custom_cell_style(state, style).serialize();
}
// The id given is the key; the record's own id is stored as it is.
std::string job_compute_update_custom_cell_style(EngineState& state, std::string id, model::CellStyleDef style) {
  return storage::update_custom_cell_style(state, id, style).serialize();
}
std::string job_compute_delete_custom_cell_style(EngineState& state, std::string id) {
  return storage::delete_custom_cell_style(state, id).serialize();
}
std::string job_compute_get_all_custom_cell_styles(EngineState& state) {
  return storage::custom_cell_styles_json(state);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/formats.def"
};

}  // namespace

const std::span<const JobEntry> formats_jobs{entries};

}  // namespace runtime
