#include "storage/print_setup.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/col_letters.h"
#include "document/keys.h"
#include "document/sheet_records_doc.h"
#include "document/workbook_records_doc.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;

// One "user" transaction on the sheet's "meta" map; without the map nothing
// is written and the sheet is reported missing.
PrintReply write_meta(StorageEngine& engine, base::SheetId sheet,
                      const std::function<void(crdt::Txn&, const crdt::MapRef&)>& write) {
  auto meta = get_sheet_meta_map(engine.storage.sheets, sheet);
  if (!meta) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  {
    auto txn = user_transaction(engine);
    write(*txn, *meta);
    txn->commit();
  }
  return MutationResult{};
}

std::optional<ComputeError> out_of_grid(std::string_view what, std::uint32_t index, std::uint32_t limit) {
  if (index < limit) return std::nullopt;
  return ComputeError::invalid_input(fmt::format("{} {} is beyond the sheet's last ({})", what, index, limit - 1));
}

std::optional<ComputeError> check_pair(std::string_view what, const std::optional<std::pair<std::uint32_t, std::uint32_t>>& p,
                                       std::uint32_t limit) {
  if (!p) return std::nullopt;
  if (auto e = out_of_grid(what, p->first, limit)) return e;
  return out_of_grid(what, p->second, limit);
}

}  // namespace

std::optional<model::PrintRange> read_print_area(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_print_area(*meta) : std::nullopt;
}

model::PrintTitles read_print_titles(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_print_titles(*meta) : model::PrintTitles{};
}

model::PrintSettings read_print_settings(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return {};
  auto map = crdt::as_map(meta->get(key::kPrintSettings));
  return map ? document::read_print_settings_map(*map) : model::PrintSettings{};
}

PrintReply set_print_area(StorageEngine& engine, base::SheetId sheet, const std::optional<model::PrintRange>& area) {
  if (area) {
    for (std::uint32_t row : {area->start_row, area->end_row})
      if (auto e = out_of_grid("print area row", row, base::kMaxRows)) return std::unexpected(*e);
    for (std::uint32_t col : {area->start_col, area->end_col})
      if (auto e = out_of_grid("print area column", col, base::kMaxCols)) return std::unexpected(*e);
  }
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    document::set_print_area(txn, meta, area);
  });
}

PrintReply set_print_titles(StorageEngine& engine, base::SheetId sheet, const model::PrintTitles& titles) {
  if (auto e = check_pair("print title row", titles.repeat_rows, base::kMaxRows)) return std::unexpected(*e);
  if (auto e = check_pair("print title column", titles.repeat_cols, base::kMaxCols)) return std::unexpected(*e);
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    document::set_print_titles(txn, meta, titles);
  });
}

PrintReply set_print_settings(StorageEngine& engine, base::SheetId sheet, const model::PrintSettings& settings) {
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    crdt::MapRef m = meta;
    m.set_map(txn, key::kPrintSettings, document::print_settings_to_doc_entries(settings));
  });
}

PageBreaks read_page_breaks(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return {};
  return {document::read_page_break_list(*meta, key::kRowBreaks).value_or(std::vector<model::PageBreakEntry>{}),
          document::read_page_break_list(*meta, key::kColBreaks).value_or(std::vector<model::PageBreakEntry>{})};
}

namespace {

std::string_view break_key(bool rows) { return rows ? key::kRowBreaks : key::kColBreaks; }

// Checks the index and the sheet, then hands `change` the stored list; a
// list it reports unchanged is not written.
PrintReply change_page_breaks(StorageEngine& engine, base::SheetId sheet, bool rows, std::uint32_t index,
                              const std::function<bool(std::vector<model::PageBreakEntry>&)>& change) {
  if (auto e = out_of_grid(rows ? "page break row" : "page break column", index, rows ? base::kMaxRows : base::kMaxCols))
    return std::unexpected(*e);
  if (!get_sheet_meta_map(engine.storage.sheets, sheet))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  PageBreaks breaks = read_page_breaks(engine.storage, sheet);
  std::vector<model::PageBreakEntry>& list = rows ? breaks.rows : breaks.cols;
  if (!change(list)) return MutationResult{};
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    crdt::MapRef m = meta;
    m.set(txn, break_key(rows), crdt::Any(document::serialize_page_breaks(list)));
  });
}

bool has_break(const std::vector<model::PageBreakEntry>& list, std::uint32_t index) {
  return std::any_of(list.begin(), list.end(), [&](const model::PageBreakEntry& b) { return b.id == index; });
}

}  // namespace

PrintReply add_page_break(StorageEngine& engine, base::SheetId sheet, bool rows, std::uint32_t index) {
  return change_page_breaks(engine, sheet, rows, index, [&](std::vector<model::PageBreakEntry>& list) {
    if (has_break(list, index)) return false;
    // Both directions span the widest column extent, as files write them.
    list.push_back({index, 0, base::kMaxCols - 1, true, false});
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return true;
  });
}

PrintReply remove_page_break(StorageEngine& engine, base::SheetId sheet, bool rows, std::uint32_t index) {
  return change_page_breaks(engine, sheet, rows, index, [&](std::vector<model::PageBreakEntry>& list) {
    return std::erase_if(list, [&](const model::PageBreakEntry& b) { return b.id == index; }) > 0;
  });
}

PrintReply clear_page_breaks(StorageEngine& engine, base::SheetId sheet) {
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    crdt::MapRef m = meta;
    for (bool rows : {true, false}) m.set(txn, break_key(rows), crdt::Any(document::serialize_page_breaks({})));
  });
}

std::vector<model::HeaderFooterImageInfo> read_hf_images(const document::WorkbookStorage& storage,
                                                         base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_header_footer_images(*meta) : std::vector<model::HeaderFooterImageInfo>{};
}

namespace {

PrintReply write_hf_images(StorageEngine& engine, base::SheetId sheet,
                           const std::function<void(std::vector<model::HeaderFooterImageInfo>&)>& change) {
  return write_meta(engine, sheet, [&](crdt::Txn& txn, const crdt::MapRef& meta) {
    std::vector<model::HeaderFooterImageInfo> images = document::read_header_footer_images(meta);
    change(images);
    crdt::MapRef m = meta;
    m.set(txn, key::kHfImages, crdt::Any(document::hf_images_to_json(images)));
  });
}

}  // namespace

PrintReply set_hf_image(StorageEngine& engine, base::SheetId sheet, const model::HeaderFooterImageInfo& info) {
  if (info.src.size() > kMaxPictureSourceBytes)
    return std::unexpected(ComputeError::invalid_input(fmt::format(
        "a header or footer picture's source of {} bytes exceeds the limit of {} bytes", info.src.size(),
        kMaxPictureSourceBytes)));
  return write_hf_images(engine, sheet, [&](std::vector<model::HeaderFooterImageInfo>& images) {
    auto at = std::find_if(images.begin(), images.end(), [&](const auto& i) { return i.position == info.position; });
    if (at != images.end()) *at = info;
    else images.push_back(info);
  });
}

PrintReply remove_hf_image(StorageEngine& engine, base::SheetId sheet, model::HeaderFooterImagePosition position) {
  return write_hf_images(engine, sheet, [&](std::vector<model::HeaderFooterImageInfo>& images) {
    std::erase_if(images, [&](const model::HeaderFooterImageInfo& i) { return i.position == position; });
  });
}

void copy_print_setup(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                      const CopiedCellIds&) {
  auto from = get_sheet_meta_map(engine.storage.sheets, source);
  auto to = get_sheet_meta_map(engine.storage.sheets, target);
  if (!from || !to) return;
  // Indexes only: nothing in the setup names a cell identity.
  if (auto area = document::read_print_area(*from); document::read_print_area(*to) != area)
    document::set_print_area(txn, *to, area);
  if (auto titles = document::read_print_titles(*from); document::read_print_titles(*to) != titles)
    document::set_print_titles(txn, *to, titles);
  if (auto settings = crdt::as_map(from->get(key::kPrintSettings))) {
    const model::PrintSettings want = document::read_print_settings_map(*settings);
    auto had = crdt::as_map(to->get(key::kPrintSettings));
    if (!had || document::read_print_settings_map(*had) != want)
      to->set_map(txn, key::kPrintSettings, document::print_settings_to_doc_entries(want));
  }
  for (bool rows : {true, false}) {
    auto breaks = document::read_page_break_list(*from, break_key(rows));
    if (breaks && document::read_page_break_list(*to, break_key(rows)) != breaks)
      to->set(txn, break_key(rows), crdt::Any(document::serialize_page_breaks(*breaks)));
  }
  if (auto images = document::read_header_footer_images(*from); document::read_header_footer_images(*to) != images)
    to->set(txn, key::kHfImages, crdt::Any(document::hf_images_to_json(images)));
}

}  // namespace storage
