// A sheet's view options, scroll position, split view and protection as its
// "meta" map keeps them: the readers (which never fail), the split writer,
// the settings record built from them, and their step of a sheet copy.
//
//   model::SheetSettings s = storage::read_sheet_view_options(engine.storage, sheet);
//   storage::set_split_config(*engine.storage.doc, engine.storage.sheets, sheet, split);
#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/workbook_document.h"
#include "model/sheet_settings_records.h"
#include "storage/sheet_copy_step.h"

namespace storage {

// Gridlines, headers and zeros shown, the rest off and no zoom without "meta".
model::SheetViewOptions read_view_options(const document::WorkbookStorage& storage, base::SheetId sheet);
// (0, 0) without "meta".
std::pair<std::uint32_t, std::uint32_t> read_scroll_position(const document::WorkbookStorage& storage,
                                                             base::SheetId sheet);
std::optional<model::SplitViewConfig> read_split_config(const document::WorkbookStorage& storage, base::SheetId sheet);
// The display options, the top-level protection keys, the permissions of
// "protectionDetails" when it is a map, and the default sizes in pixels
// (20 and 64 without "meta").
model::SheetSettings read_sheet_view_options(const document::WorkbookStorage& storage, base::SheetId sheet);

// In one "user" transaction; nothing without the sheet's "meta".
void set_split_config(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                      const std::optional<model::SplitViewConfig>& split);

// The copy step: the target's meta reads the source's view options, scroll
// position, split view and protection; only what reads differently is written.
void copy_sheet_view_settings(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                              const CopiedCellIds& copied_cells);

}  // namespace storage
