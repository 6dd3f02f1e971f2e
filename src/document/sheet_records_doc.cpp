#include "document/sheet_records_doc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/saturating_cast.h"

#include "document/internal/read_json.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/record_io.h"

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

namespace {

// "+"-optional decimal digits that fit 64 bits.
std::optional<std::uint64_t> list_index_key(std::string_view k) {
  if (!k.empty() && k.front() == '+') k.remove_prefix(1);
  if (k.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : k) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

std::uint32_t stored_u32(const crdt::Out& out) {
  return base::saturating_cast<std::uint32_t>(internal::number_of(out).value_or(0.0));
}

bool stored_flag(const crdt::MapRef& map, std::string_view k, bool absent) {
  return internal::bool_of(map.get(k)).value_or(absent);
}

std::optional<model::OutlineGroup> read_outline_group(const crdt::MapRef& entry) {
  auto id = internal::text_of(entry.get(key::kId));
  if (!id) return std::nullopt;
  model::OutlineGroup g;
  g.id = std::move(*id);
  g.sheet_id = internal::text_of(entry.get(key::kGroupSheetId)).value_or("");
  g.axis = internal::text_of(entry.get(key::kGroupAxis)) == "column" ? model::OutlineAxis::Column
                                                                     : model::OutlineAxis::Row;
  g.start = stored_u32(entry.get(key::kGroupStart));
  g.end = stored_u32(entry.get(key::kGroupEnd));
  g.level = stored_u32(entry.get(key::kGroupLevel));
  g.collapsed = stored_flag(entry, key::kGroupCollapsed, false);
  g.parent_id = internal::text_of(entry.get(key::kGroupParentId));
  g.hidden = stored_flag(entry, key::kGroupHidden, false);
  g.collapsed_on_member = stored_flag(entry, key::kGroupCollapsedOnMember, false);
  return g;
}

}  // namespace

std::vector<model::OutlineGroup> read_outline_groups(const crdt::MapRef& map, std::string_view k) {
  auto list = crdt::as_map(map.get(k));
  if (!list) return {};
  // Keys in byte order, so that keys of another form take the same place on every replica.
  std::vector<std::string> keys = list->keys();
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<std::uint64_t, model::OutlineGroup>> read;
  for (const std::string& k2 : keys) {
    auto entry = crdt::as_map(list->get(k2));
    if (!entry) continue;
    auto group = read_outline_group(*entry);
    if (!group) continue;
    read.emplace_back(list_index_key(k2).value_or(read.size()), std::move(*group));
  }
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<model::OutlineGroup> out;
  out.reserve(read.size());
  for (auto& [order, g] : read) out.push_back(std::move(g));
  return out;
}

model::SheetGroupingConfig read_sheet_grouping(const crdt::MapRef& sheets, base::SheetId sheet) {
  model::SheetGroupingConfig config;
  auto grouping = get_sheet_submap_by_id(sheets, sheet, key::kGrouping);
  if (!grouping) return config;
  if (!grouping->contains(key::kRowGroups) && !grouping->contains(key::kColumnGroups) &&
      !grouping->contains(key::kSummaryRowsBelow))
    return config;
  config.row_groups = read_outline_groups(*grouping, key::kRowGroups);
  config.column_groups = read_outline_groups(*grouping, key::kColumnGroups);
  config.summary_rows_below = stored_flag(*grouping, key::kSummaryRowsBelow, true);
  config.summary_columns_right = stored_flag(*grouping, key::kSummaryColumnsRight, true);
  config.show_outline_symbols = stored_flag(*grouping, key::kShowOutlineSymbols, true);
  config.show_outline_level_buttons = stored_flag(*grouping, key::kShowOutlineLevelButtons, true);
  return config;
}

bool write_sheet_grouping(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet,
                          const model::SheetGroupingConfig& config) {
  auto sheet_map = get_sheet_map(sheets, base::id_hex(sheet));
  if (!sheet_map) return false;
  auto grouping = crdt::as_map(sheet_map->get(key::kGrouping));
  if (!grouping) grouping = sheet_map->set_map(txn, key::kGrouping);
  write_outline_groups(txn, *grouping, key::kRowGroups, config.row_groups);
  write_outline_groups(txn, *grouping, key::kColumnGroups, config.column_groups);
  grouping->set(txn, key::kSummaryRowsBelow, crdt::Any(config.summary_rows_below));
  grouping->set(txn, key::kSummaryColumnsRight, crdt::Any(config.summary_columns_right));
  grouping->set(txn, key::kShowOutlineSymbols, crdt::Any(config.show_outline_symbols));
  grouping->set(txn, key::kShowOutlineLevelButtons, crdt::Any(config.show_outline_level_buttons));
  return true;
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

std::string write_extra_sheet_views_json(std::span<const model::SheetView> views) {
  return json::to_json(std::vector<model::SheetView>(views.begin(), views.end()));
}

std::expected<std::vector<model::TrailingColRange>, json::Error> read_trailing_col_ranges(std::string_view text) {
  return json::read_text<std::vector<model::TrailingColRange>>(text);
}

namespace {

using ViewFlag = bool model::SheetViewOptions::*;
struct ViewFlagKey {
  std::string_view k;
  ViewFlag flag;
};
constexpr ViewFlagKey kViewFlags[] = {
    {key::kShowGridlines, &model::SheetViewOptions::show_gridlines},
    {key::kShowRowHeaders, &model::SheetViewOptions::show_row_headers},
    {key::kShowColumnHeaders, &model::SheetViewOptions::show_column_headers},
    {key::kRightToLeft, &model::SheetViewOptions::right_to_left},
    {key::kShowFormulas, &model::SheetViewOptions::show_formulas},
    {key::kShowZeroValues, &model::SheetViewOptions::show_zero_values},
};

using ProtectionFlag = bool model::SheetProtection::*;
struct ProtectionFlagKey {
  std::string_view k;
  ProtectionFlag flag;
};
// In the record's order; the two selection flags default to true.
constexpr ProtectionFlagKey kProtectionFlags[] = {
    {key::kIsProtected, &model::SheetProtection::is_protected},
    {key::kSelectLockedCells, &model::SheetProtection::select_locked_cells},
    {key::kSelectUnlockedCells, &model::SheetProtection::select_unlocked_cells},
    {key::kFormatCells, &model::SheetProtection::format_cells},
    {key::kFormatColumns, &model::SheetProtection::format_columns},
    {key::kFormatRows, &model::SheetProtection::format_rows},
    {key::kInsertColumns, &model::SheetProtection::insert_columns},
    {key::kInsertRows, &model::SheetProtection::insert_rows},
    {key::kInsertHyperlinks, &model::SheetProtection::insert_hyperlinks},
    {key::kDeleteColumns, &model::SheetProtection::delete_columns},
    {key::kDeleteRows, &model::SheetProtection::delete_rows},
    {key::kSort, &model::SheetProtection::sort},
    {key::kUseAutoFilter, &model::SheetProtection::use_auto_filter},
    {key::kUsePivotTableReports, &model::SheetProtection::use_pivot_table_reports},
    {key::kEditObjects, &model::SheetProtection::edit_objects},
    {key::kEditScenarios, &model::SheetProtection::edit_scenarios},
};

using ProtectionText = std::optional<std::string> model::SheetProtection::*;
struct ProtectionTextKey {
  std::string_view k;
  ProtectionText text;
};
constexpr ProtectionTextKey kProtectionTexts[] = {
    {key::kPasswordHash, &model::SheetProtection::password_hash},
    {key::kAlgorithmName, &model::SheetProtection::algorithm_name},
    {key::kSaltValue, &model::SheetProtection::salt_value},
};

std::optional<std::uint32_t> stored_u32_if_number(const crdt::Out& out) {
  auto n = internal::number_of(out);
  if (!n) return std::nullopt;
  return base::saturating_cast<std::uint32_t>(*n);
}

}  // namespace

model::SheetViewOptions read_view_options_map(const crdt::MapRef& meta) {
  model::SheetViewOptions o;
  o.zoom_scale = stored_u32_if_number(meta.get(key::kZoomScale));
  for (const auto& [k, flag] : kViewFlags) o.*flag = stored_flag(meta, k, o.*flag);
  return o;
}

void write_view_options(crdt::Txn& txn, const crdt::MapRef& meta, const model::SheetViewOptions& options) {
  crdt::MapRef m = meta;
  if (options.zoom_scale) m.set(txn, key::kZoomScale, crdt::Any(static_cast<double>(*options.zoom_scale)));
  else if (m.contains(key::kZoomScale)) m.remove(txn, key::kZoomScale);
  for (const auto& [k, flag] : kViewFlags) m.set(txn, k, crdt::Any(options.*flag));
}

std::pair<std::uint32_t, std::uint32_t> read_scroll_position_map(const crdt::MapRef& meta) {
  return {stored_u32_if_number(meta.get(key::kScrollTopRow)).value_or(0),
          stored_u32_if_number(meta.get(key::kScrollLeftCol)).value_or(0)};
}

std::optional<model::SplitViewConfig> read_split_config(const crdt::MapRef& meta) {
  return internal::read_json_text<model::SplitViewConfig>(meta, key::kSplitConfig);
}

void write_split_config(crdt::Txn& txn, const crdt::MapRef& meta, const std::optional<model::SplitViewConfig>& split) {
  crdt::MapRef m = meta;
  if (!split) {
    if (m.contains(key::kSplitConfig)) m.remove(txn, key::kSplitConfig);
    return;
  }
  m.set(txn, key::kSplitConfig, crdt::Any(json::to_json(*split)));
  // A split replaces frozen panes.
  m.set(txn, key::kFrozenRows, crdt::Any(0.0));
  m.set(txn, key::kFrozenCols, crdt::Any(0.0));
}

model::SheetProtection read_protection_details(const crdt::MapRef& details) {
  model::SheetProtection p;
  for (const auto& [k, flag] : kProtectionFlags) p.*flag = stored_flag(details, k, p.*flag);
  for (const auto& [k, text] : kProtectionTexts) p.*text = internal::text_of(details.get(k));
  p.spin_count = stored_u32_if_number(details.get(key::kSpinCount));
  return p;
}

crdt::PrelimMap protection_details_entries(const model::SheetProtection& protection) {
  crdt::PrelimMap m;
  for (const auto& [k, flag] : kProtectionFlags) m.entries.emplace_back(std::string(k), crdt::Any(protection.*flag));
  for (const auto& [k, text] : kProtectionTexts)
    if (protection.*text) m.entries.emplace_back(std::string(k), crdt::Any(*(protection.*text)));
  if (protection.spin_count)
    m.entries.emplace_back(std::string(key::kSpinCount), crdt::Any(static_cast<double>(*protection.spin_count)));
  return m;
}

crdt::PrelimMap print_settings_to_doc_entries(const model::PrintSettings& p) {
  crdt::PrelimMap m;
  auto put = [&m](std::string_view k, crdt::Any v) { m.entries.emplace_back(std::string(k), crdt::Input(std::move(v))); };
  auto count = [&put](std::string_view k, const std::optional<std::uint32_t>& n) {
    if (n) put(k, crdt::Any(static_cast<double>(*n)));
  };
  auto text = [&put](std::string_view k, const std::optional<std::string>& t) {
    if (t) put(k, crdt::Any(*t));
  };
  auto flag = [&put](std::string_view k, bool set) {
    if (set) put(k, crdt::Any(true));
  };
  put(key::kGridlines, crdt::Any(p.gridlines));
  put(key::kHeadings, crdt::Any(p.headings));
  put(key::kHCentered, crdt::Any(p.h_centered));
  put(key::kVCentered, crdt::Any(p.v_centered));
  put(key::kBlackAndWhite, crdt::Any(p.black_and_white));
  put(key::kDraft, crdt::Any(p.draft));
  count(key::kPaperSize, p.paper_size);
  text(key::kOrientation, p.orientation);
  count(key::kScale, p.scale);
  count(key::kFitToWidth, p.fit_to_width);
  count(key::kFitToHeight, p.fit_to_height);
  count(key::kFirstPageNumber, p.first_page_number);
  if (p.margins) put(key::kMargins, crdt::Any(json::to_json(*p.margins)));
  if (p.header_footer) put(key::kHeaderFooter, crdt::Any(json::to_json(*p.header_footer)));
  text(key::kPageOrder, p.page_order);
  if (p.use_printer_defaults) put(key::kUsePrinterDefaults, crdt::Any(*p.use_printer_defaults));
  count(key::kHorizontalDpi, p.horizontal_dpi);
  count(key::kVerticalDpi, p.vertical_dpi);
  text(key::kRId, p.r_id);
  flag(key::kUseFirstPageNumber, p.use_first_page_number);
  flag(key::kHasPrintOptions, p.has_print_options);
  flag(key::kHasPageSetup, p.has_page_setup);
  text(key::kCellComments, p.cell_comments);
  text(key::kPrintErrors, p.print_errors);
  return m;
}

std::string hf_images_to_json(std::span<const model::HeaderFooterImageInfo> images) {
  return json::to_json(std::vector<model::HeaderFooterImageInfo>(images.begin(), images.end()));
}

model::PrintSettings read_print_settings_map(const crdt::MapRef& map) {
  model::PrintSettings p;
  auto flag = [&map](std::string_view k) { return internal::bool_of(map.get(k)).value_or(false); };
  auto count = [&map](std::string_view k) -> std::optional<std::uint32_t> {
    auto n = internal::number_of(map.get(k));
    if (!n) return std::nullopt;
    if (std::isnan(*n)) return 0u;
    return base::saturating_cast<std::uint32_t>(*n);
  };
  auto text = [&map](std::string_view k) { return internal::text_of(map.get(k)); };
  p.gridlines = flag(key::kGridlines);
  p.headings = flag(key::kHeadings);
  p.h_centered = flag(key::kHCentered);
  p.v_centered = flag(key::kVCentered);
  p.black_and_white = flag(key::kBlackAndWhite);
  p.draft = flag(key::kDraft);
  p.paper_size = count(key::kPaperSize);
  p.orientation = text(key::kOrientation);
  p.scale = count(key::kScale);
  p.fit_to_width = count(key::kFitToWidth);
  p.fit_to_height = count(key::kFitToHeight);
  p.first_page_number = count(key::kFirstPageNumber);
  p.margins = internal::read_json_text<model::PageMargins>(map, key::kMargins);
  p.header_footer = internal::read_json_text<model::HeaderFooter>(map, key::kHeaderFooter);
  p.page_order = text(key::kPageOrder);
  p.use_printer_defaults = internal::bool_of(map.get(key::kUsePrinterDefaults));
  p.horizontal_dpi = count(key::kHorizontalDpi);
  p.vertical_dpi = count(key::kVerticalDpi);
  p.r_id = text(key::kRId);
  p.use_first_page_number = flag(key::kUseFirstPageNumber);
  p.has_print_options = flag(key::kHasPrintOptions);
  p.has_page_setup = flag(key::kHasPageSetup);
  p.cell_comments = text(key::kCellComments);
  p.print_errors = text(key::kPrintErrors);
  return p;
}

std::optional<std::vector<model::PageBreakEntry>> read_page_break_list(const crdt::MapRef& meta, std::string_view k) {
  auto text = internal::text_of(meta.get(k));
  if (!text) return std::nullopt;
  auto list = json::read_text<std::vector<model::PageBreakEntry>>(*text);
  if (!list) return std::vector<model::PageBreakEntry>{};
  return std::move(*list);
}

std::vector<model::HeaderFooterImageInfo> read_header_footer_images(const crdt::MapRef& meta) {
  return internal::read_json_text<std::vector<model::HeaderFooterImageInfo>>(meta, key::kHfImages).value_or(
      std::vector<model::HeaderFooterImageInfo>{});
}

std::optional<model::PrintRange> read_print_area(const crdt::MapRef& meta) {
  return internal::read_json_text<model::PrintRange>(meta, key::kPrintArea);
}

void set_print_area(crdt::Txn& txn, const crdt::MapRef& meta, const std::optional<model::PrintRange>& area) {
  crdt::MapRef m = meta;
  if (area) m.set(txn, key::kPrintArea, crdt::Any(json::to_json(*area)));
  else m.remove(txn, key::kPrintArea);
}

model::PrintTitles read_print_titles(const crdt::MapRef& meta) {
  return internal::read_json_text<model::PrintTitles>(meta, key::kPrintTitles).value_or(model::PrintTitles{});
}

void set_print_titles(crdt::Txn& txn, const crdt::MapRef& meta, const model::PrintTitles& titles) {
  crdt::MapRef m = meta;
  if (titles.repeat_rows || titles.repeat_cols) m.set(txn, key::kPrintTitles, crdt::Any(json::to_json(titles)));
  else m.remove(txn, key::kPrintTitles);
}

}  // namespace document
