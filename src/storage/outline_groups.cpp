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

void write_grouping(StorageEngine& engine, base::SheetId sheet, const model::SheetGroupingConfig& config) {
  auto txn = document::transact_muted(*engine.storage.doc, engine.undo->mute,
                                      crdt::Origin(std::string(key::kOriginUser)));
  ZUV_ASSERT(txn.has_value(), "an outline write could not open its transaction");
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

std::expected<OutlineGroup, ComputeError> create_row_group(StorageEngine& engine, base::SheetId sheet, std::uint32_t a,
                                                           std::uint32_t b) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::uint32_t first = std::min(a, b), last = std::max(a, b);
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  const std::uint32_t level = outline_level_for(config.row_groups, first, last);
  if (level > kMaxOutlineLevel)
    return std::unexpected(ComputeError::eval(
        fmt::format("Cannot create group: maximum outline level ({}) exceeded", kMaxOutlineLevel)));
  auto id = new_outline_group_id(engine);
  if (!id) return std::unexpected(id.error());
  OutlineGroup group{.id = std::move(*id),
                     .sheet_id = base::id_hex(sheet),
                     .axis = model::OutlineAxis::Row,
                     .start = first,
                     .end = last,
                     .level = level,
                     .collapsed = false,
                     .parent_id = find_parent_group(config.row_groups, first, last, level),
                     .hidden = false,
                     .collapsed_on_member = false};
  config.row_groups.push_back(group);
  write_grouping(engine, sheet, config);
  return group;
}

std::expected<void, ComputeError> clear_row_groups_in_range(StorageEngine& engine, base::SheetId sheet,
                                                            std::uint32_t a, std::uint32_t b) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::uint32_t first = std::min(a, b), last = std::max(a, b);
  model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
  std::erase_if(config.row_groups, [&](const OutlineGroup& g) { return overlaps(g, first, last); });
  write_grouping(engine, sheet, config);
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
