#include "model/pivot_result.h"

#include "json/spec.h"
#include "values/cell_value_json.h"

namespace model {

using json::field;
using json::WriteRule;

const json::RecordSpec<PivotHeaderCell>& json_spec(json::Tag<PivotHeaderCell>) {
  using C = PivotHeaderCell;
  static const json::RecordSpec<C> spec("PivotHeaderCell",
                                        {
                                            field("key", &C::key),
                                            field("value", &C::value).codec(values::cell_value_codec()),
                                            field("fieldId", &C::field_id),
                                            field("depth", &C::depth),
                                            field("span", &C::span),
                                            field("isExpandable", &C::is_expandable),
                                            field("isExpanded", &C::is_expanded),
                                            field("isSubtotal", &C::is_subtotal),
                                            field("isGrandTotal", &C::is_grand_total),
                                            field("parentKey", &C::parent_key).write(WriteRule::OmitIfAbsent),
                                            field("childKeys", &C::child_keys).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<PivotHeaderLevel>& json_spec(json::Tag<PivotHeaderLevel>) {
  static const json::RecordSpec<PivotHeaderLevel> spec("PivotColumnHeaderRow",
                                                       {
                                                           field("headers", &PivotHeaderLevel::headers),
                                                           field("fieldId", &PivotHeaderLevel::field_id),
                                                       });
  return spec;
}

const json::RecordSpec<PivotResultRow>& json_spec(json::Tag<PivotResultRow>) {
  using R = PivotResultRow;
  static const json::RecordSpec<R> spec("PivotResultRow", {
                                                              field("key", &R::key),
                                                              field("headers", &R::headers),
                                                              field("values", &R::values),
                                                              field("depth", &R::depth),
                                                              field("isSubtotal", &R::is_subtotal),
                                                              field("isGrandTotal", &R::is_grand_total),
                                                          });
  return spec;
}

const json::RecordSpec<PivotGrandTotals>& json_spec(json::Tag<PivotGrandTotals>) {
  using G = PivotGrandTotals;
  static const json::RecordSpec<G> spec("PivotGrandTotals",
                                        {
                                            field("row", &G::row).write(WriteRule::OmitIfAbsent),
                                            field("column", &G::column).write(WriteRule::OmitIfAbsent),
                                            field("grand", &G::grand).write(WriteRule::OmitIfAbsent),
                                            field("rowLabel", &G::row_label).write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<PivotRenderedBounds>& json_spec(json::Tag<PivotRenderedBounds>) {
  using B = PivotRenderedBounds;
  static const json::RecordSpec<B> spec("PivotRenderedBounds", {
                                                                   field("totalRows", &B::total_rows),
                                                                   field("totalCols", &B::total_cols),
                                                                   field("firstDataRow", &B::first_data_row),
                                                                   field("firstDataCol", &B::first_data_col),
                                                               });
  return spec;
}

const json::RecordSpec<PivotResult>& json_spec(json::Tag<PivotResult>) {
  using R = PivotResult;
  static const json::RecordSpec<R> spec("PivotResult", {
                                                           field("columnHeaders", &R::column_headers),
                                                           field("rows", &R::rows),
                                                           field("grandTotals", &R::grand_totals),
                                                           field("sourceRowCount", &R::source_row_count),
                                                           field("renderedBounds", &R::rendered_bounds),
                                                           field("errors", &R::errors).write(WriteRule::OmitIfAbsent),
                                                       });
  return spec;
}

const json::UnionSpec<PivotExpansionState::SetOrMap>& json_spec(json::Tag<PivotExpansionState::SetOrMap>) {
  using S = PivotExpansionState::SetOrMap;
  static const json::UnionSpec<S> spec("SetOrMap", json::untagged,
                                       {
                                           json::variant<std::vector<std::string>>("Set"),
                                           json::variant<std::map<std::string, bool>>("Map"),
                                       });
  return spec;
}

const json::RecordSpec<PivotExpansionState::Helper>& json_spec(json::Tag<PivotExpansionState::Helper>) {
  using H = PivotExpansionState::Helper;
  static const json::RecordSpec<H> spec("Helper", {
                                                      field("expandedRows", &H::expanded_rows).defaults(),
                                                      field("expandedColumns", &H::expanded_columns).defaults(),
                                                  });
  return spec;
}

namespace {

std::unordered_set<std::string> key_set(const std::optional<PivotExpansionState::SetOrMap>& given) {
  std::unordered_set<std::string> out;
  if (!given) return out;
  if (const auto* list = std::get_if<0>(&*given)) {
    out.insert(list->begin(), list->end());
  } else {
    for (const auto& [key, expanded] : std::get<1>(*given))
      if (expanded) out.insert(key);
  }
  return out;
}

}  // namespace

std::string PivotResult::to_json() const { return json::to_json(*this); }

std::expected<PivotExpansionState, json::Error> PivotExpansionState::deserialize(std::string_view text) {
  auto helper = json::read_text<Helper>(text);
  if (!helper) return std::unexpected(std::move(helper.error()));
  return PivotExpansionState{key_set(helper->expanded_rows), key_set(helper->expanded_columns)};
}

}  // namespace model

ZUV_JSON_CODEC(model::PivotResult);
ZUV_JSON_CODEC(model::PivotExpansionState::Helper);
