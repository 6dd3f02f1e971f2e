// Many cells of one sheet written from typed text in one call: one "user"
// transaction, one registration pass and one incremental recalculation.
//
//   auto reply = storage::set_cells_parsed(engine, sheet, R"([[0,0,"1"],[1,0,"=A1*2"]])");
#pragma once
#include <expected>
#include <string_view>

#include "base/id.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

std::expected<SetCellReply, values::ComputeError> set_cells_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                   std::string_view updates_json);

}  // namespace storage
