// A sheet's view options, split view, protection record and the settings
// record built from them, as the sheet's "meta" map keeps them; the metadata,
// frozen panes, scroll position and protection state as the queries report them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "json/spec_fwd.h"

namespace model {

struct SheetViewOptions {
  std::optional<std::uint32_t> zoom_scale;  // percent
  bool show_gridlines = true;
  bool show_row_headers = true;
  bool show_column_headers = true;
  bool right_to_left = false;
  bool show_formulas = false;
  bool show_zero_values = true;
  friend bool operator==(const SheetViewOptions&, const SheetViewOptions&) = default;
};

enum class SplitDirection : std::uint8_t { Horizontal, Vertical, Both };

struct SplitViewConfig {
  SplitDirection direction = SplitDirection::Horizontal;
  std::uint32_t horizontal_position = 0;
  std::uint32_t vertical_position = 0;
  friend bool operator==(const SplitViewConfig&, const SplitViewConfig&) = default;
};

// The full protection record; each flag after the spin count allows users
// that action on the protected sheet. Hashes, salts and spin counts are the
// workbook's data: kept and returned as they are, never logged.
struct SheetProtection {
  bool is_protected = false;
  std::optional<std::string> password_hash;
  std::optional<std::string> algorithm_name;
  std::optional<std::string> salt_value;
  std::optional<std::uint32_t> spin_count;
  bool select_locked_cells = true;
  bool select_unlocked_cells = true;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool insert_hyperlinks = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool use_auto_filter = false;
  bool use_pivot_table_reports = false;
  bool edit_objects = false;
  bool edit_scenarios = false;
  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};

// The same fifteen permissions in the settings' order.
struct SheetProtectionOptions {
  bool select_locked_cells = true;
  bool select_unlocked_cells = true;
  bool insert_rows = false;
  bool insert_columns = false;
  bool insert_hyperlinks = false;
  bool delete_rows = false;
  bool delete_columns = false;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool sort = false;
  bool use_auto_filter = false;
  bool use_pivot_table_reports = false;
  bool edit_objects = false;
  bool edit_scenarios = false;
  static SheetProtectionOptions of(const SheetProtection& p);
  friend bool operator==(const SheetProtectionOptions&, const SheetProtectionOptions&) = default;
};

struct SheetSettings {
  bool show_gridlines = true;
  bool show_row_headers = true;
  bool show_column_headers = true;
  bool is_protected = false;
  std::optional<std::string> protection_password_hash;
  bool show_zero_values = true;
  std::optional<std::string> gridline_color;
  bool right_to_left = false;
  bool show_formulas = false;
  std::optional<std::uint32_t> zoom_scale;
  std::optional<SheetProtectionOptions> protection_options;
  double default_row_height = 20.0;  // pixels
  double default_col_width = 64.0;   // pixels
};

// What a sheet's "meta" map says about the sheet itself.
struct SheetMeta {
  std::string id;  // the id asked for, as 32 hex digits
  std::string name;
  std::optional<std::string> tab_color;
  double default_row_height = 15.0;  // points
  double default_col_width = 8.43;   // character widths
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_cols = 0;
  bool hidden = false;
};

struct FrozenPanes {
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

// Positions of the first visible cell, not pixels.
struct ScrollPosition {
  std::uint32_t top_row = 0;
  std::uint32_t left_col = 0;
};

struct SheetProtectionConfig {
  bool is_protected = false;
  std::optional<std::string> protection_password_hash;  // returned as stored, never logged
};

const json::RecordSpec<SheetViewOptions>& json_spec(json::Tag<SheetViewOptions>);
const json::RecordSpec<SheetMeta>& json_spec(json::Tag<SheetMeta>);
const json::RecordSpec<FrozenPanes>& json_spec(json::Tag<FrozenPanes>);
const json::RecordSpec<ScrollPosition>& json_spec(json::Tag<ScrollPosition>);
const json::RecordSpec<SheetProtectionConfig>& json_spec(json::Tag<SheetProtectionConfig>);
const json::EnumSpec<SplitDirection>& json_spec(json::Tag<SplitDirection>);
const json::RecordSpec<SplitViewConfig>& json_spec(json::Tag<SplitViewConfig>);
const json::RecordSpec<SheetProtection>& json_spec(json::Tag<SheetProtection>);
const json::RecordSpec<SheetProtectionOptions>& json_spec(json::Tag<SheetProtectionOptions>);
const json::RecordSpec<SheetSettings>& json_spec(json::Tag<SheetSettings>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::SplitViewConfig);
ZUV_JSON_EXTERN_CODEC(model::SheetProtection);
ZUV_JSON_EXTERN_CODEC(model::SheetViewOptions);
ZUV_JSON_EXTERN_CODEC(model::SheetMeta);
ZUV_JSON_EXTERN_CODEC(model::FrozenPanes);
ZUV_JSON_EXTERN_CODEC(model::ScrollPosition);
ZUV_JSON_EXTERN_CODEC(model::SheetProtectionConfig);
ZUV_JSON_EXTERN_CODEC(model::SheetProtectionOptions);
ZUV_JSON_EXTERN_CODEC(model::SheetSettings);
