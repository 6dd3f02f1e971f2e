// Row and column grouping (the outline) of a sheet and the records the
// outline queries return: groups, the grouping configuration, levels per
// row or column, collapse symbols and level buttons.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"

namespace model {

enum class OutlineAxis : std::uint8_t { Row, Column };

struct OutlineGroup {
  std::string id;
  std::string sheet_id;
  OutlineAxis axis = OutlineAxis::Row;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // inclusive
  std::uint32_t level = 0;
  bool collapsed = false;
  std::optional<std::string> parent_id;  // left out at the top level
  bool hidden = false;                   // written only when true
  bool collapsed_on_member = false;      // written only when true
};

struct SheetGroupingConfig {
  std::vector<OutlineGroup> row_groups;
  std::vector<OutlineGroup> column_groups;
  bool summary_rows_below = true;
  bool summary_columns_right = true;
  bool show_outline_symbols = true;
  bool show_outline_level_buttons = true;
};

struct OutlineLevelEntry {
  std::uint32_t index = 0;
  std::uint32_t level = 0;
  bool visible = false;
  bool is_summary = false;
  std::vector<std::string> group_ids;
};

struct OutlineSymbol {
  std::string id;
  OutlineAxis axis = OutlineAxis::Row;
  std::uint32_t index = 0;
  std::uint32_t level = 0;
  bool collapsed = false;
  std::string group_id;

  // The symbol of a group: on its last row (column) when summaries lie below
  // (right), else on its first.
  static OutlineSymbol of(const OutlineGroup& group, bool summary_after);
};

struct OutlineLevelButton {
  std::uint32_t level = 0;
  OutlineAxis axis = OutlineAxis::Row;
};

std::string write_outline_level_entries(const std::vector<OutlineLevelEntry>& entries);
std::string write_outline_symbols(const std::vector<OutlineSymbol>& symbols);
std::string write_outline_level_buttons(const std::vector<OutlineLevelButton>& buttons);

const json::EnumSpec<OutlineAxis>& json_spec(json::Tag<OutlineAxis>);
const json::RecordSpec<OutlineGroup>& json_spec(json::Tag<OutlineGroup>);
const json::RecordSpec<SheetGroupingConfig>& json_spec(json::Tag<SheetGroupingConfig>);
const json::RecordSpec<OutlineLevelEntry>& json_spec(json::Tag<OutlineLevelEntry>);
const json::RecordSpec<OutlineSymbol>& json_spec(json::Tag<OutlineSymbol>);
const json::RecordSpec<OutlineLevelButton>& json_spec(json::Tag<OutlineLevelButton>);

}  // namespace model
