// The evaluated conditional formats of each sheet, kept so that viewport
// payloads and patches read a cell's outcome without evaluating again: per
// sheet, one result per position (the evaluator's last for that position).
//
//   storage::refresh_sheet_cf_cache(engine, sheet);
//   if (auto colours = storage::cf_colour_overrides(engine, sheet)) ...
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/grid_index.h"
#include "base/hash.h"
#include "base/id.h"
#include "model/cell_format.h"
#include "storage/viewport/patch.h"

namespace storage {

struct StorageEngine;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  // 0xRRGGBBAA.
  std::uint32_t packed() const {
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
  }
};

enum class CfUnderline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

struct CfStyle {
  std::optional<std::string> number_format;
  std::optional<Rgba> background_color;
  std::optional<Rgba> font_color;
  std::optional<bool> bold, italic, strikethrough;
  std::optional<CfUnderline> underline;
};

struct CfDataBar {
  double fill_percent = 0;
  double axis_position = 0;
  Rgba color;
  std::optional<Rgba> negative_color, border_color, negative_border_color, axis_color;
  bool gradient = false, is_negative = false, show_value = true, show_axis = false, show_border = false;
};

struct CfIcon {
  bool show_value = true;
  std::uint8_t set_name = 0;
  std::uint8_t icon_index = 0;
};

struct CfCellResult {
  std::optional<CfStyle> style;
  std::optional<CfDataBar> data_bar;
  std::uint32_t row = 0, col = 0;
  std::optional<Rgba> color_scale;
  std::optional<CfIcon> icon;
};

using CfSheetResults = boost::unordered_flat_map<base::GridPos, CfCellResult, base::PositionHash>;
// A sheet without conditional formats has no entry.
using CfRenderCache = boost::unordered_flat_map<base::SheetId, CfSheetResults, base::IdHash>;

// The sheet's evaluated results, in evaluation order; none when the sheet
// has no rule to evaluate.
using CfEvaluation = std::function<std::optional<std::vector<CfCellResult>>(const StorageEngine&, base::SheetId)>;

// The sheet's stored conditional formats evaluated against the mirror; none
// when the sheet has no rule that converts.
std::optional<std::vector<CfCellResult>> evaluate_sheet_conditional_formats(const StorageEngine& engine,
                                                                            base::SheetId sheet);

// Replaces the sheet's entry with the results of the engine's evaluation (a
// later result for a position wins), or removes it when there is no rule.
void refresh_sheet_cf_cache(StorageEngine& engine, base::SheetId sheet);
// Every sheet of the workbook's sheet order, in that order.
void refresh_all_cf_caches(StorageEngine& engine);

// Puts the result's conditional style on a cell's format: a colour scale's
// colour (else the style's fill) as the fill, then the style's font colour,
// bold, italic, underline, strikethrough and number format where it sets them.
void apply_cf_style_to_format(model::CellFormat& format, const CfCellResult& result);
// "#rrggbb", or "#aarrggbb" when the colour is not opaque.
std::string cf_colour_text(const Rgba& c);

// Per position, the conditional fill (a colour scale's colour, else the
// style's fill) and font colour; none when the sheet has no entry or no
// result carries a colour.
std::optional<ColourOverrides> cf_colour_overrides(const StorageEngine& engine, base::SheetId sheet);

}  // namespace storage
