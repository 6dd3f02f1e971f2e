#include "storage/data_validations.h"

#include "document/keys.h"
#include "document/reads.h"
#include "storage/sheet_copy.h"
#include "storage/storage_engine.h"

namespace storage {

void copy_sheet_data_validations(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                                 const CopiedCellIds&) {
  namespace key = document::key;
  auto from = document::get_sheet_map(engine.storage.sheets, base::id_hex(source));
  auto to = document::get_sheet_map(engine.storage.sheets, base::id_hex(target));
  auto from_meta = from ? crdt::as_map(from->get(key::kMeta)) : std::nullopt;
  auto to_meta = to ? crdt::as_map(to->get(key::kMeta)) : std::nullopt;
  auto stored = from_meta ? crdt::as_array(from_meta->get(key::kDataValidations)) : std::nullopt;
  if (!stored || !to_meta) return;
  crdt::PrelimArray copy;
  for (const crdt::Out& element : stored->to_vector())
    if (auto entry = plain_value_copy(element)) copy.values.push_back(std::move(*entry));
  to_meta->set(txn, key::kDataValidations, std::move(copy));
}

}  // namespace storage
