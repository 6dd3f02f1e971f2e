#include "document/sheet_records_doc.h"

#include <cmath>
#include <vector>

#include "base/saturating_cast.h"

#include "document/internal/read_json.h"
#include "document/keys.h"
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

std::string write_selections_json(std::span<const model::Selection> selections) {
  return json::to_json(std::vector<model::Selection>(selections.begin(), selections.end()));
}

std::optional<std::vector<model::Selection>> read_selections(const crdt::MapRef& meta) {
  return internal::read_json_text<std::vector<model::Selection>>(meta, key::kSelections);
}

std::optional<std::vector<model::SheetView>> read_extra_sheet_views(const crdt::MapRef& meta) {
  return internal::read_json_text<std::vector<model::SheetView>>(meta, key::kExtraSheetViews);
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
