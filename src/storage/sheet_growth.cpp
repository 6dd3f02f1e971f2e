#include "storage/sheet_growth.h"

#include <string>
#include <vector>

#include "base/col_letters.h"
#include "document/keys.h"
#include "document/reads.h"

namespace storage {
namespace {

// Appends the grid's ids to an order array until it reaches `index`.
template <class Ids>
void grow_order(crdt::Txn& txn, const crdt::MapRef& sheet, std::string_view key, const Ids& ids, std::uint32_t index) {
  auto order = crdt::as_array(sheet.get(key));
  if (!order) return;
  const std::size_t have = order->size();
  if (have >= std::size_t{index} + 1 || ids.size() < std::size_t{index} + 1) return;
  std::vector<crdt::Input> add;
  add.reserve(index + 1 - have);
  for (std::size_t i = have; i <= index; ++i) add.emplace_back(crdt::Any(base::id_hex(ids[i])));
  order->push_back(txn, std::move(add));
}

}  // namespace

std::expected<void, values::ComputeError> check_sheet_position(std::optional<std::uint32_t> row,
                                                               std::optional<std::uint32_t> col) {
  if (row && *row >= base::kMaxRows)
    return std::unexpected(values::ComputeError::invalid_input("row " + std::to_string(*row) +
                                                               " is outside the sheet's " +
                                                               std::to_string(base::kMaxRows) + " rows"));
  if (col && *col >= base::kMaxCols)
    return std::unexpected(values::ComputeError::invalid_input("column " + std::to_string(*col) +
                                                               " is outside the sheet's " +
                                                               std::to_string(base::kMaxCols) + " columns"));
  return {};
}

bool grow_sheet_to(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, std::optional<std::uint32_t> row,
                   std::optional<std::uint32_t> col) {
  base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr || !grid->extend(row.value_or(0), col.value_or(0))) return false;
  if (auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet))) {
    grow_order(txn, *sm, document::key::kColOrder, grid->col_ids(), col.value_or(0));
    grow_order(txn, *sm, document::key::kRowOrder, grid->row_ids(), row.value_or(0));
  }
  if (auto layout = engine.layouts.find(sheet); layout != engine.layouts.end()) {
    layout->second.rows.grow(grid->row_ids().size());
    layout->second.cols.grow(grid->col_ids().size());
  }
  return true;
}

}  // namespace storage
