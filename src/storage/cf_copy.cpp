#include "storage/cf_copy.h"

#include <string>

#include "document/cf_store.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

// An identity in the form the stored text used: hyphenated or 32 hex digits.
std::string id_text_like(std::string_view original, base::Id128 id) {
  return original.find('-') != std::string_view::npos ? base::uuid_hyphenated(id) : base::id_hex(id);
}

void remap_cell(std::string& text, const CopiedCellIds& copied) {
  auto id = base::parse_uuid(text);
  if (!id) return;
  auto it = copied.find(base::id_hex(*id));
  if (it == copied.end()) return;
  if (auto fresh = base::parse_id_hex(it->second)) text = id_text_like(text, *fresh);
}

}  // namespace

void copy_sheet_conditional_formats(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                                    const CopiedCellIds& copied_cells) {
  const crdt::MapRef& sheets = engine.storage.sheets;
  auto from = document::sheet_cf_map(sheets, base::id_hex(source));
  if (!from || from->size() == 0) return;
  auto target_sheet = document::get_sheet_map(sheets, base::id_hex(target));
  if (!target_sheet) return;
  auto to = document::sheet_cf_map(sheets, base::id_hex(target));
  if (!to) to = target_sheet->set_map(txn, document::key::kConditionalFormat);
  for (const std::string& k : from->keys()) {
    auto entry = crdt::as_map(from->get(k));
    if (!entry) continue;
    auto format = document::read_conditional_format(*entry);
    if (!format) continue;
    format->sheet_id = id_text_like(format->sheet_id, target.v);
    if (format->range_identities)
      for (model::CellIdRange& r : *format->range_identities) {
        remap_cell(r.top_left_cell_id, copied_cells);
        remap_cell(r.bottom_right_cell_id, copied_cells);
      }
    to->remove(txn, k);  // the generic copy's entry, without its rules
    document::write_conditional_format(txn, *to, *format);
  }
}

}  // namespace storage
