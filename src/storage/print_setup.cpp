#include "storage/print_setup.h"

#include <fmt/format.h>

#include <functional>
#include <string>

#include "base/col_letters.h"
#include "document/keys.h"
#include "document/sheet_records_doc.h"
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
}

}  // namespace storage
