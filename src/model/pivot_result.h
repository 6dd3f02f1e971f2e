// A computed pivot as the host receives it and as the output cells are
// written from it, and the expansion state the host sends with a request.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "json/error.h"
#include "json/spec_fwd.h"
#include "values/cell_value.h"

namespace model {

struct PivotHeaderCell {
  std::string key;
  values::CellValue value;
  std::string field_id;
  std::uint64_t depth = 0;
  std::uint64_t span = 1;  // value columns covered
  bool is_expandable = false;
  bool is_expanded = false;
  bool is_subtotal = false;
  bool is_grand_total = false;
  std::optional<std::string> parent_key;
  std::optional<std::vector<std::string>> child_keys;
};

// One column header row.
struct PivotHeaderLevel {
  std::vector<PivotHeaderCell> headers;
  std::string field_id;
};

struct PivotResultRow {
  std::string key;
  std::vector<PivotHeaderCell> headers;  // outermost group first
  std::vector<values::CellValue> values;
  std::uint64_t depth = 0;
  bool is_subtotal = false;
  bool is_grand_total = false;
};

struct PivotGrandTotals {
  std::optional<std::vector<values::CellValue>> row;
  std::optional<std::vector<std::vector<values::CellValue>>> column;  // one list per row
  std::optional<std::vector<values::CellValue>> grand;
  std::optional<std::string> row_label;
};

struct PivotRenderedBounds {
  std::uint32_t total_rows = 0;
  std::uint32_t total_cols = 0;
  std::uint32_t first_data_row = 0;
  std::uint32_t first_data_col = 0;
};

struct PivotResult {
  std::vector<PivotHeaderLevel> column_headers;
  std::vector<PivotResultRow> rows;
  PivotGrandTotals grand_totals;
  std::uint64_t source_row_count = 0;
  PivotRenderedBounds rendered_bounds;
  std::optional<std::vector<std::string>> errors;

  std::string to_json() const;
};

// Expanded group keys per axis; an empty set means every group is expanded.
struct PivotExpansionState {
  std::unordered_set<std::string> expanded_rows;
  std::unordered_set<std::string> expanded_columns;

  // Either a list of keys or an object of key -> expanded flag.
  struct SetOrMap : std::variant<std::vector<std::string>, std::map<std::string, bool>> {
    using variant::variant;
  };
  // The wire form: the two axes, each optional.
  struct Helper {
    std::optional<SetOrMap> expanded_rows;
    std::optional<SetOrMap> expanded_columns;
  };

  static std::expected<PivotExpansionState, json::Error> deserialize(std::string_view text);
};

const json::RecordSpec<PivotHeaderCell>& json_spec(json::Tag<PivotHeaderCell>);
const json::RecordSpec<PivotHeaderLevel>& json_spec(json::Tag<PivotHeaderLevel>);
const json::RecordSpec<PivotResultRow>& json_spec(json::Tag<PivotResultRow>);
const json::RecordSpec<PivotGrandTotals>& json_spec(json::Tag<PivotGrandTotals>);
const json::RecordSpec<PivotRenderedBounds>& json_spec(json::Tag<PivotRenderedBounds>);
const json::RecordSpec<PivotResult>& json_spec(json::Tag<PivotResult>);
const json::UnionSpec<PivotExpansionState::SetOrMap>& json_spec(json::Tag<PivotExpansionState::SetOrMap>);
const json::RecordSpec<PivotExpansionState::Helper>& json_spec(json::Tag<PivotExpansionState::Helper>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::PivotResult);
ZUV_JSON_EXTERN_CODEC(model::PivotExpansionState::Helper);
