#include "storage/viewport/cf_cache.h"

#include "cf/sheet_eval.h"
#include "cf/sheet_rules.h"
#include "document/cf_store.h"
#include "scheduler/levels.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"
#include "values/colors.h"

namespace storage {

namespace {

Rgba rgba(values::RgbaColor c) { return Rgba{c.r(), c.g(), c.b(), c.a()}; }
std::optional<Rgba> rgba(const std::optional<values::RgbaColor>& c) {
  return c ? std::optional<Rgba>(rgba(*c)) : std::nullopt;
}

CfCellResult to_render_result(cf::CfPositionResult&& r) {
  CfCellResult out;
  out.row = r.row;
  out.col = r.col;
  if (r.style) {
    const cf::CfRenderStyle& s = *r.style;
    CfStyle style;
    style.number_format = s.number_format;
    style.background_color = rgba(s.background_color);
    style.font_color = rgba(s.font_color);
    style.bold = s.bold;
    style.italic = s.italic;
    style.strikethrough = s.strikethrough;
    if (s.underline_type) style.underline = static_cast<CfUnderline>(*s.underline_type);
    out.style = std::move(style);
  }
  if (r.data_bar) {
    const cf::CfDataBarResult& b = *r.data_bar;
    out.data_bar = CfDataBar{b.fill_percent,  b.axis_position,         rgba(b.color),
                             rgba(b.negative_color), rgba(b.border_color), rgba(b.negative_border_color),
                             rgba(b.axis_color),     b.gradient,          b.is_negative,
                             b.show_value,           b.show_axis,         b.show_border};
  }
  out.color_scale = rgba(r.color_scale);
  if (r.icon)
    out.icon = CfIcon{r.icon->show_value, static_cast<std::uint8_t>(r.icon->icon_set),
                      static_cast<std::uint8_t>(r.icon->icon_index)};
  return out;
}

}  // namespace

std::optional<std::vector<CfCellResult>> evaluate_sheet_conditional_formats(const StorageEngine& engine,
                                                                            base::SheetId sheet) {
  if (!engine.mirror) return std::nullopt;
  const std::vector<model::ConditionalFormat> formats =
      document::read_sheet_conditional_formats(engine.storage.sheets, sheet);
  if (formats.empty()) return std::nullopt;
  const std::vector<cf::CfEvalRule> rules = cf::convert_sheet_cf_rules(formats, *engine.mirror, sheet);
  if (rules.empty()) return std::nullopt;
  cf::CfEvalOptions options;
  options.today = cf::cf_today();
  if (engine.scheduler) options.deadline = scheduler::deadline_after(engine.scheduler->recalc_time_limit);
  std::vector<CfCellResult> out;
  for (cf::CfPositionResult& r : cf::evaluate_conditional_formats(*engine.mirror, sheet, rules, options))
    out.push_back(to_render_result(std::move(r)));
  return out;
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
