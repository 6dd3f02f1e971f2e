#include "storage/outline_groups.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/fault.h"
#include "base/id_allocator.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/sheet_records_doc.h"
#include "json/record_io.h"
#include "json/spec.h"
#include "model/snapshot.h"
#include "storage/sheet_growth.h"

namespace storage {
namespace {

namespace key = document::key;
using model::OutlineGroup;
using values::ComputeError;

std::expected<void, ComputeError> check_sheet(const StorageEngine& engine, base::SheetId sheet) {
  if (!document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet)))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

// `reach`: a new group's last row (column), which the sheet grows to in the same step.
void write_grouping(StorageEngine& engine, base::SheetId sheet, const model::SheetGroupingConfig& config,
                    std::optional<std::uint32_t> reach_row = std::nullopt,
                    std::optional<std::uint32_t> reach_col = std::nullopt) {
  auto txn = document::transact_muted(*engine.storage.doc, engine.undo->mute,
                                      crdt::Origin(std::string(key::kOriginUser)));
  ZUV_ASSERT(txn.has_value(), "an outline write could not open its transaction");
  if (reach_row || reach_col) grow_sheet_to(engine, **txn, sheet, reach_row, reach_col);
  document::write_sheet_grouping(**txn, engine.storage.sheets, sheet, config);
}

bool overlaps(const OutlineGroup& g, std::uint32_t first, std::uint32_t last) {
  return g.start <= last && g.end >= first;
}

std::vector<model::OutlineLevelEntry> outline_levels(std::span<const OutlineGroup> groups, bool summary_after,
                                                     std::uint32_t first, std::uint32_t last) {
  std::vector<model::OutlineLevelEntry> out;
  if (first > last) return out;
  out.reserve(std::size_t{last} - first + 1);
  std::vector<const OutlineGroup*> containing;
  for (std::uint64_t i = first; i <= last; ++i) {
    const auto r = static_cast<std::uint32_t>(i);
    containing.clear();
    for (const OutlineGroup& g : groups)
      if (g.start <= r && r <= g.end) containing.push_back(&g);
    model::OutlineLevelEntry e{.index = r, .level = 0, .visible = true, .is_summary = false, .group_ids = {}};
    for (const OutlineGroup* g : containing) {
      const std::uint32_t summary = summary_after ? g->end : g->start;
      e.level = std::max(e.level, g->level);
      if (r == summary) e.is_summary = true;
      else if (g->collapsed) e.visible = false;
    }
    std::stable_sort(containing.begin(), containing.end(),
                     [](const OutlineGroup* a, const OutlineGroup* b) { return a->level > b->level; });
    for (const OutlineGroup* g : containing) e.group_ids.push_back(g->id);
    out.push_back(std::move(e));
  }
  return out;
}

std::uint32_t deepest(std::span<const OutlineGroup> groups) {
  std::uint32_t level = 0;
  for (const OutlineGroup& g : groups) level = std::max(level, g.level);
  return level;
}

}  // namespace

std::expected<std::string, ComputeError> new_outline_group_id(StorageEngine& engine) {
  auto id = engine.client_allocator->allocate();
  if (!id) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  return "group-" + base::id_hex(*id);
}

std::uint32_t outline_level_for(std::span<const OutlineGroup> groups, std::uint32_t first, std::uint32_t last) {
  std::uint32_t level = 0;
  for (const OutlineGroup& g : groups)
    if (overlaps(g, first, last)) level = std::max(level, g.level);
  return level == UINT32_MAX ? level : level + 1;
}

std::optional<std::string> find_parent_group(std::span<const OutlineGroup> groups, std::uint32_t first,
                                             std::uint32_t last, std::uint32_t level) {
  if (level <= 1) return std::nullopt;
  const OutlineGroup* best = nullptr;
  for (const OutlineGroup& g : groups) {
    if (g.level != level - 1 || g.start > first || g.end < last) continue;
    if (best == nullptr || std::int64_t{g.end} - g.start < std::int64_t{best->end} - best->start) best = &g;
  }
  if (best == nullptr) return std::nullopt;
  return best->id;
}

namespace {

std::vector<OutlineGroup>& groups_of(model::SheetGroupingConfig& config, model::OutlineAxis axis) {
  return axis == model::OutlineAxis::Row ? config.row_groups : config.column_groups;
}

// The last row (column) of a host range, refused past the grid's limits.
std::expected<void, ComputeError> check_outline_position(model::OutlineAxis axis, std::uint32_t last) {
  return axis == model::OutlineAxis::Row ? check_sheet_position(last, std::nullopt)
                                         : check_sheet_position(std::nullopt, last);
}

}  // namespace

std::expected<OutlineGroup, ComputeError> create_outline_group(StorageEngine& engine, base::SheetId sheet,
                                                               model::OutlineAxis axis, std::uint32_t a,
                                                               std::uint32_t b) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::uint32_t first = std::min(a, b), last = std::max(a, b);
  if (auto ok = check_outline_position(axis, last); !ok) return std::unexpected(ok.error());
  const bool rows = axis == model::OutlineAxis::Row;
  const std::optional<std::uint32_t> reach_row = rows ? std::optional(last) : std::nullopt;
  const std::optional<std::uint32_t> reach_col = rows ? std::nullopt : std::optional(last);
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::vector<OutlineGroup>& groups = groups_of(config, axis);
  const std::uint32_t level = outline_level_for(groups, first, last);
  if (level > kMaxOutlineLevel)
    return std::unexpected(ComputeError::eval(
        fmt::format("Cannot create group: maximum outline level ({}) exceeded", kMaxOutlineLevel)));
  auto id = new_outline_group_id(engine);
  if (!id) return std::unexpected(id.error());
  OutlineGroup group{.id = std::move(*id),
                     .sheet_id = base::id_hex(sheet),
                     .axis = axis,
                     .start = first,
                     .end = last,
                     .level = level,
                     .collapsed = false,
                     .parent_id = find_parent_group(groups, first, last, level),
                     .hidden = false,
                     .collapsed_on_member = false};
  groups.push_back(group);
  write_grouping(engine, sheet, config, reach_row, reach_col);
  return group;
}

std::expected<OutlineGroup, ComputeError> create_row_group(StorageEngine& engine, base::SheetId sheet, std::uint32_t a,
                                                           std::uint32_t b) {
  return create_outline_group(engine, sheet, model::OutlineAxis::Row, a, b);
}

std::expected<void, ComputeError> clear_outline_groups_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                model::OutlineAxis axis, std::uint32_t a,
                                                                std::uint32_t b) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::uint32_t first = std::min(a, b), last = std::max(a, b);
  if (auto ok = check_outline_position(axis, last); !ok) return std::unexpected(ok.error());
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::erase_if(groups_of(config, axis), [&](const OutlineGroup& g) { return overlaps(g, first, last); });
  write_grouping(engine, sheet, config);
  return {};
}

std::expected<void, ComputeError> clear_row_groups_in_range(StorageEngine& engine, base::SheetId sheet,
                                                            std::uint32_t a, std::uint32_t b) {
  return clear_outline_groups_in_range(engine, sheet, model::OutlineAxis::Row, a, b);
}

std::expected<void, ComputeError> ungroup_outline_range(StorageEngine& engine, base::SheetId sheet,
                                                        model::OutlineAxis axis, std::uint32_t a, std::uint32_t b) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::uint32_t first = std::min(a, b), last = std::max(a, b);
  if (auto ok = check_outline_position(axis, last); !ok) return std::unexpected(ok.error());
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::vector<OutlineGroup>& groups = groups_of(config, axis);
  std::size_t chosen = groups.size();
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].start <= first && groups[i].end >= last && (chosen == groups.size() || groups[i].level > groups[chosen].level))
      chosen = i;
  if (chosen == groups.size()) return {};
  OutlineGroup& g = groups[chosen];
  if (first == g.start && last == g.end) {
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(chosen));
  } else if (first == g.start) {
    g.start = last + 1;
  } else if (last == g.end) {
    g.end = first - 1;
  } else {
    // Both parts are new groups; ids are taken before anything changes so a
    // spent allocator leaves the group whole.
    auto upper_id = new_outline_group_id(engine);
    if (!upper_id) return std::unexpected(upper_id.error());
    auto lower_id = new_outline_group_id(engine);
    if (!lower_id) return std::unexpected(lower_id.error());
    OutlineGroup upper = g, lower = g;
    for (OutlineGroup* part : {&upper, &lower}) part->collapsed = part->hidden = part->collapsed_on_member = false;
    upper.id = std::move(*upper_id);
    upper.end = first - 1;
    lower.id = std::move(*lower_id);
    lower.start = last + 1;
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(chosen));
    groups.push_back(std::move(upper));
    groups.push_back(std::move(lower));
  }
  write_grouping(engine, sheet, config);
  return {};
}

std::expected<std::optional<bool>, ComputeError> toggle_outline_group_collapsed(StorageEngine& engine,
                                                                                base::SheetId sheet,
                                                                                std::string_view id) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  auto group = find_outline_group(engine.storage, sheet, id);
  if (!group) return std::optional<bool>{};
  const bool state = !group->collapsed;
  if (auto set = set_outline_group_collapsed(engine, sheet, id, state); !set) return std::unexpected(set.error());
  return std::optional<bool>{state};
}

std::expected<void, ComputeError> set_outline_groups_collapsed(StorageEngine& engine, base::SheetId sheet,
                                                               std::optional<model::OutlineAxis> axis,
                                                               std::uint32_t min_level, bool collapsed) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  bool changed = false;
  for (model::OutlineAxis a : {model::OutlineAxis::Row, model::OutlineAxis::Column}) {
    if (axis && *axis != a) continue;
    for (OutlineGroup& g : groups_of(config, a))
      if (g.level >= min_level && g.collapsed != collapsed) {
        g.collapsed = collapsed;
        changed = true;
      }
  }
  if (changed) write_grouping(engine, sheet, config);
  return {};
}

model::OutlineAxis parse_outline_axis(std::string_view text) {
  return text == "col" || text == "column" || text == "columns" ? model::OutlineAxis::Column : model::OutlineAxis::Row;
}

const json::RecordSpec<OutlineSettingsUpdate>& json_spec(json::Tag<OutlineSettingsUpdate>) {
  using U = OutlineSettingsUpdate;
  static const json::RecordSpec<U> spec("OutlineSettingsUpdate",
                                        {
                                            json::field("summaryRowsBelow", &U::summary_rows_below),
                                            json::field("summaryColumnsRight", &U::summary_columns_right),
                                            json::field("showOutlineSymbols", &U::show_outline_symbols),
                                            json::field("showOutlineLevelButtons", &U::show_outline_level_buttons),
                                        });
  return spec;
}

std::expected<OutlineSettingsUpdate, json::Error> read_argument_record(std::type_identity<OutlineSettingsUpdate>,
                                                                       json::Cursor& c) {
  return json::read<OutlineSettingsUpdate>(c);
}

std::expected<void, ComputeError> update_outline_settings(StorageEngine& engine, base::SheetId sheet,
                                                          const OutlineSettingsUpdate& update) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  if (update.summary_rows_below) config.summary_rows_below = *update.summary_rows_below;
  if (update.summary_columns_right) config.summary_columns_right = *update.summary_columns_right;
  if (update.show_outline_symbols) config.show_outline_symbols = *update.show_outline_symbols;
  if (update.show_outline_level_buttons) config.show_outline_level_buttons = *update.show_outline_level_buttons;
  write_grouping(engine, sheet, config);
  return {};
}

std::expected<void, ComputeError> clear_all_outline_groups(StorageEngine& engine, base::SheetId sheet) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  write_grouping(engine, sheet, model::SheetGroupingConfig{});
  return {};
}

std::optional<OutlineGroup> find_outline_group(const document::WorkbookStorage& storage, base::SheetId sheet,
                                               std::string_view id) {
  model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  for (auto* list : {&config.row_groups, &config.column_groups})
    for (OutlineGroup& g : *list)
      if (g.id == id) return std::move(g);
  return std::nullopt;
}

std::expected<bool, ComputeError> set_outline_group_collapsed(StorageEngine& engine, base::SheetId sheet,
                                                              std::string_view id, bool collapsed) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  for (auto* list : {&config.row_groups, &config.column_groups})
    for (OutlineGroup& g : *list) {
      if (g.id != id) continue;
      if (g.collapsed == collapsed) return false;
      g.collapsed = collapsed;
      write_grouping(engine, sheet, config);
      return true;
    }
  return false;
}

std::vector<model::OutlineSymbol> outline_symbols_in_viewport(const document::WorkbookStorage& storage,
                                                              base::SheetId sheet, const OutlineViewport& viewport) {
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  std::vector<model::OutlineSymbol> out;
  const auto add = [&](std::span<const OutlineGroup> groups, model::OutlineAxis axis, bool summary_after,
                       std::uint32_t from, std::uint32_t to) {
    for (const OutlineGroup& g : groups) {
      model::OutlineSymbol s = model::OutlineSymbol::of(g, summary_after);
      s.axis = axis;  // the list decides, whatever a peer stored in "axis"
      if (s.index >= from && s.index <= to) out.push_back(std::move(s));
    }
  };
  add(config.row_groups, model::OutlineAxis::Row, config.summary_rows_below, viewport.start_row, viewport.end_row);
  add(config.column_groups, model::OutlineAxis::Column, config.summary_columns_right, viewport.start_col,
      viewport.end_col);
  return out;
}

std::vector<model::OutlineLevelEntry> row_outline_levels(const document::WorkbookStorage& storage, base::SheetId sheet,
                                                         std::uint32_t first, std::uint32_t last) {
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  return outline_levels(config.row_groups, config.summary_rows_below, first, last);
}

std::vector<model::OutlineLevelEntry> column_outline_levels(const document::WorkbookStorage& storage,
                                                            base::SheetId sheet, std::uint32_t first,
                                                            std::uint32_t last) {
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  return outline_levels(config.column_groups, config.summary_columns_right, first, last);
}

std::uint32_t max_outline_level(const document::WorkbookStorage& storage, base::SheetId sheet,
                                model::OutlineAxis axis) {
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  return deepest(axis == model::OutlineAxis::Row ? config.row_groups : config.column_groups);
}

std::uint32_t outline_index_count(const StorageEngine& engine, base::SheetId sheet, model::OutlineAxis axis) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return 0;
  const bool rows = axis == model::OutlineAxis::Row;
  const model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::uint64_t count = rows ? grid->row_ids().size() : grid->col_ids().size();
  for (const OutlineGroup& g : rows ? config.row_groups : config.column_groups)
    count = std::max<std::uint64_t>(count, std::uint64_t{g.end} + 1);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, rows ? model::kMaxRows : model::kMaxCols));
}

std::vector<std::uint32_t> outline_affected_indices(const document::WorkbookStorage& storage, base::SheetId sheet,
                                                    std::string_view id, model::OutlineAxis axis,
                                                    std::uint32_t count) {
  std::vector<std::uint32_t> out;
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  const bool rows = axis == model::OutlineAxis::Row;
  // The first group with the id across both lists decides; one of the other axis answers nothing.
  const OutlineGroup* found = nullptr;
  bool found_row = false;
  for (const OutlineGroup& g : config.row_groups)
    if (!found && g.id == id) found = &g, found_row = true;
  for (const OutlineGroup& g : config.column_groups)
    if (!found && g.id == id) found = &g;
  if (!found || found_row != rows || found->end < found->start || count == 0) return out;
  const std::uint32_t summary = (rows ? config.summary_rows_below : config.summary_columns_right) ? found->end
                                                                                                  : found->start;
  const std::uint32_t last = std::min(found->end, count - 1);
  for (std::uint64_t i = found->start; i <= last; ++i)
    if (i != summary) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

std::vector<model::OutlineLevelButton> outline_level_buttons(const document::WorkbookStorage& storage,
                                                             base::SheetId sheet) {
  const model::SheetGroupingConfig config = document::read_sheet_grouping(storage.sheets, sheet);
  std::vector<model::OutlineLevelButton> out;
  const auto add = [&](std::span<const OutlineGroup> groups, model::OutlineAxis axis) {
    const std::uint32_t max = deepest(groups);
    if (max == 0) return;
    // A stored level may be any number; the buttons stop at one past the deepest allowed.
    const std::uint32_t top = std::min(max, kMaxOutlineLevel) + 1;
    for (std::uint32_t level = 1; level <= top; ++level) out.push_back({level, axis});
  };
  add(config.row_groups, model::OutlineAxis::Row);
  add(config.column_groups, model::OutlineAxis::Column);
  return out;
}

std::vector<OutlineGroup> link_imported_outline_groups(std::vector<OutlineGroup> groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const OutlineGroup& a, const OutlineGroup& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    return a.level < b.level;
  });
  for (OutlineGroup& g : groups)
    if (g.level >= 2) g.parent_id = find_parent_group(groups, g.start, g.end, g.level);
  return groups;
}

void copy_sheet_outline(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds&) {
  if (!document::get_sheet_submap_by_id(engine.storage.sheets, source, key::kGrouping)) return;
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, source);
  // Source id to the copy's first group of that id: lookups by id take the first match.
  boost::unordered_flat_map<std::string, std::string> renamed;
  const std::string target_hex = base::id_hex(target);
  for (auto* list : {&config.row_groups, &config.column_groups})
    for (OutlineGroup& g : *list) {
      g.sheet_id = target_hex;
      // A spent allocator keeps the source's id, which the copy's sheet does not share.
      auto id = new_outline_group_id(engine);
      if (!id) continue;
      renamed.emplace(g.id, *id);
      g.id = std::move(*id);
    }
  for (auto* list : {&config.row_groups, &config.column_groups})
    for (OutlineGroup& g : *list)
      if (g.parent_id)
        if (auto it = renamed.find(*g.parent_id); it != renamed.end()) g.parent_id = it->second;
  document::write_sheet_grouping(txn, engine.storage.sheets, target, config);
}

}  // namespace storage
