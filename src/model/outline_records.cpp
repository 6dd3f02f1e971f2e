#include "model/outline_records.h"

#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

OutlineSymbol OutlineSymbol::of(const OutlineGroup& group, bool summary_after) {
  return OutlineSymbol{group.id, group.axis, summary_after ? group.end : group.start, group.level, group.collapsed, group.id};
}

std::string write_outline_level_entries(const std::vector<OutlineLevelEntry>& entries) { return json::to_json(entries); }
std::string write_outline_symbols(const std::vector<OutlineSymbol>& symbols) { return json::to_json(symbols); }
std::string write_outline_level_buttons(const std::vector<OutlineLevelButton>& buttons) { return json::to_json(buttons); }

const json::EnumSpec<OutlineAxis>& json_spec(json::Tag<OutlineAxis>) {
  static const json::EnumSpec<OutlineAxis> spec("OutlineAxis", {"row", "column"});
  return spec;
}

const json::RecordSpec<OutlineGroup>& json_spec(json::Tag<OutlineGroup>) {
  using G = OutlineGroup;
  static const json::RecordSpec<G> spec(
      "OutlineGroup", {
                          field("id", &G::id),
                          field("sheetId", &G::sheet_id),
                          field("axis", &G::axis),
                          field("start", &G::start),
                          field("end", &G::end),
                          field("level", &G::level),
                          field("collapsed", &G::collapsed),
                          field("parentId", &G::parent_id).write(WriteRule::OmitIfAbsent),
                          field("hidden", &G::hidden).defaults().write(WriteRule::OnlyIfTrue),
                          field("collapsedOnMember", &G::collapsed_on_member).defaults().write(WriteRule::OnlyIfTrue),
                      });
  return spec;
}

const json::RecordSpec<SheetGroupingConfig>& json_spec(json::Tag<SheetGroupingConfig>) {
  using C = SheetGroupingConfig;
  static const json::RecordSpec<C> spec("SheetGroupingConfig", {
                                                                   field("rowGroups", &C::row_groups),
                                                                   field("columnGroups", &C::column_groups),
                                                                   field("summaryRowsBelow", &C::summary_rows_below),
                                                                   field("summaryColumnsRight", &C::summary_columns_right),
                                                                   field("showOutlineSymbols", &C::show_outline_symbols),
                                                                   field("showOutlineLevelButtons", &C::show_outline_level_buttons),
                                                               });
  return spec;
}

const json::RecordSpec<OutlineLevelEntry>& json_spec(json::Tag<OutlineLevelEntry>) {
  using E = OutlineLevelEntry;
  static const json::RecordSpec<E> spec("OutlineLevelEntry", {
                                                                 field("index", &E::index),
                                                                 field("level", &E::level),
                                                                 field("visible", &E::visible),
                                                                 field("isSummary", &E::is_summary),
                                                                 field("groupIds", &E::group_ids),
                                                             });
  return spec;
}

const json::RecordSpec<OutlineSymbol>& json_spec(json::Tag<OutlineSymbol>) {
  using S = OutlineSymbol;
  static const json::RecordSpec<S> spec("OutlineSymbol", {
                                                             field("id", &S::id),
                                                             field("axis", &S::axis),
                                                             field("index", &S::index),
                                                             field("level", &S::level),
                                                             field("collapsed", &S::collapsed),
                                                             field("groupId", &S::group_id),
                                                         });
  return spec;
}

const json::RecordSpec<OutlineLevelButton>& json_spec(json::Tag<OutlineLevelButton>) {
  static const json::RecordSpec<OutlineLevelButton> spec("OutlineLevelButton", {
                                                                                   field("level", &OutlineLevelButton::level),
                                                                                   field("axis", &OutlineLevelButton::axis),
                                                                               });
  return spec;
}

}  // namespace model
