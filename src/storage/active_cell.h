// What the host shows for the cell the user selects: identity, value and
// formula (a merge's covered cell reads its top-left cell's), its own
// position's effective format, metadata, the edit text of a date or time,
// protection, hyperlink and number format. Reads only.
#pragma once
#include <string>

#include "base/id.h"
#include "storage/storage_engine.h"

namespace storage {

// JSON text of the record; an unknown sheet or cell answers the requested
// id with a null value and no position-bound keys.
std::string get_active_cell(StorageEngine& engine, base::SheetId sheet, base::CellId cell);

}  // namespace storage
