#include "document/sheet_records_doc.h"

#include <vector>

#include "document/internal/read_json.h"
#include "document/keys.h"
#include "json/spec.h"

namespace document {

void write_outline_groups(crdt::Txn& txn, const crdt::MapRef& map, std::string_view k,
                          std::span<const model::OutlineGroup> groups) {
  crdt::MapRef parent = map;
  parent.set_map(txn, k);
  auto list = crdt::as_map(parent.get(k));
  if (!list) return;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const model::OutlineGroup& g = groups[i];
    const std::string index = std::to_string(i);
    list->set_map(txn, index);
    auto entry = crdt::as_map(list->get(index));
    if (!entry) continue;
    entry->set(txn, key::kId, crdt::Any(g.id));
    entry->set(txn, key::kGroupSheetId, crdt::Any(g.sheet_id));
    entry->set(txn, key::kGroupAxis, crdt::Any(g.axis == model::OutlineAxis::Row ? "row" : "column"));
    entry->set(txn, key::kGroupStart, crdt::Any(static_cast<double>(g.start)));
    entry->set(txn, key::kGroupEnd, crdt::Any(static_cast<double>(g.end)));
    entry->set(txn, key::kGroupLevel, crdt::Any(static_cast<double>(g.level)));
    entry->set(txn, key::kGroupCollapsed, crdt::Any(g.collapsed));
    if (g.parent_id) entry->set(txn, key::kGroupParentId, crdt::Any(*g.parent_id));
    if (g.hidden) entry->set(txn, key::kGroupHidden, crdt::Any(true));
    if (g.collapsed_on_member) entry->set(txn, key::kGroupCollapsedOnMember, crdt::Any(true));
  }
}

std::string write_selections_json(std::span<const model::Selection> selections) {
  return json::to_json(std::vector<model::Selection>(selections.begin(), selections.end()));
}

std::optional<std::vector<model::Selection>> read_selections(const crdt::MapRef& meta) {
  return internal::read_json_text<std::vector<model::Selection>>(meta, key::kSelections);
}

std::optional<std::vector<model::SheetView>> read_extra_sheet_views(const crdt::MapRef& meta) {
  return internal::read_json_text<std::vector<model::SheetView>>(meta, key::kExtraSheetViews);
}

}  // namespace document
