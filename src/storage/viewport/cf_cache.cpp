#include "storage/viewport/cf_cache.h"

#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"
#include "values/colors.h"

namespace storage {

std::optional<std::vector<CfCellResult>> evaluate_sheet_conditional_formats(const StorageEngine&, base::SheetId) {
  return std::nullopt;
}

void refresh_sheet_cf_cache(StorageEngine& engine, base::SheetId sheet) {
  std::optional<std::vector<CfCellResult>> results;
  if (engine.cf_evaluation) results = engine.cf_evaluation(engine, sheet);
  if (!results) {
    engine.cf_caches.erase(sheet);
    return;
  }
  CfSheetResults by_position;
  by_position.reserve(results->size());
  for (CfCellResult& r : *results) {
    const base::GridPos at{r.row, r.col};
    by_position.insert_or_assign(at, std::move(r));
  }
  engine.cf_caches.insert_or_assign(sheet, std::move(by_position));
}

std::string cf_colour_text(const Rgba& c) {
  return values::color_text(values::RgbaColor::from_channels(c.r, c.g, c.b, c.a));
}

void apply_cf_style_to_format(model::CellFormat& format, const CfCellResult& result) {
  if (result.color_scale) format.background_color = cf_colour_text(*result.color_scale);
  else if (result.style && result.style->background_color) format.background_color = cf_colour_text(*result.style->background_color);
  if (!result.style) return;
  const CfStyle& s = *result.style;
  if (s.font_color) format.font_color = cf_colour_text(*s.font_color);
  if (s.bold) format.bold = s.bold;
  if (s.italic) format.italic = s.italic;
  if (s.underline) {
    static constexpr const char* kNames[] = {"none", "single", "double", "singleAccounting", "doubleAccounting"};
    format.underline_type = kNames[static_cast<int>(*s.underline)];
  }
  if (s.strikethrough) format.strikethrough = s.strikethrough;
  if (s.number_format) format.number_format = s.number_format;
}

void refresh_all_cf_caches(StorageEngine& engine) {
  if (auto order = read_sheet_order(engine.storage))
    for (base::SheetId sheet : *order) refresh_sheet_cf_cache(engine, sheet);
}

std::optional<ColourOverrides> cf_colour_overrides(const StorageEngine& engine, base::SheetId sheet) {
  auto it = engine.cf_caches.find(sheet);
  if (it == engine.cf_caches.end() || it->second.empty()) return std::nullopt;
  ColourOverrides out;
  out.reserve(it->second.size());
  for (const auto& [at, r] : it->second) {
    std::uint32_t fill = 0, font = 0;
    if (r.style && r.style->font_color) font = r.style->font_color->packed();
    if (r.color_scale) fill = r.color_scale->packed();
    else if (!r.style) continue;
    else if (r.style->background_color) fill = r.style->background_color->packed();
    if (fill == 0 && font == 0) continue;
    out.insert_or_assign(at, std::pair{fill, font});
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace storage
