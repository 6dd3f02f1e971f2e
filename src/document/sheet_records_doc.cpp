#include "document/sheet_records_doc.h"

#include <vector>

#include "document/internal/read_json.h"
#include "document/keys.h"
#include "json/spec.h"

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

}  // namespace document
