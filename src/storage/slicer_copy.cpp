#include "storage/slicer_copy.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "document/keys.h"
#include "document/slicer_doc.h"
#include "json/record_io.h"
#include "model/slicer_records.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

// The name itself when free, else "<name> (2)", "(3)" ...; compared without case.
std::string unique_name(const std::string& name, std::unordered_set<std::string>& taken) {
  std::string out = name;
  for (int n = 2; taken.contains(base::to_upper(out)); ++n) out = name + " (" + std::to_string(n) + ")";
  taken.insert(base::to_upper(out));
  return out;
}

}  // namespace

void copy_sheet_slicers(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells) {
  auto slicers = crdt::as_map(engine.storage.workbook.get(document::key::kSlicers));
  if (!slicers) return;
  std::vector<std::string> keys = slicers->keys();
  std::sort(keys.begin(), keys.end());
  std::unordered_set<std::string> names;
  std::vector<document::SlicerEntry> copies;
  for (const std::string& k : keys) {
    auto found = document::read_any_slicer_entry(slicers->get(k));
    if (!found) continue;
    if (found->slicer.name) names.insert(base::to_upper(*found->slicer.name));
    // By identity, so a stored text in upper case still names the sheet.
    if (base::parse_id_hex(found->slicer.sheet_id) == source.v) copies.push_back(std::move(*found));
  }
  for (document::SlicerEntry& f : copies) {
    auto id = engine.client_allocator->allocate();
    if (!id) return;
    model::StoredSlicer& s = f.slicer;
    s.id = base::id_hex(*id);
    s.sheet_id = base::id_hex(target);
    if (s.name) s.name = unique_name(*s.name, names);
    if (auto* table = std::get_if<model::SlicerTableSource>(&s.source)) {
      auto to = copied_cells.find(table->column_cell_id);
      if (to != copied_cells.end()) table->column_cell_id = to->second;
    }
    if (f.as_text) slicers->set(txn, s.id, crdt::Any(json::to_json(s)));
    else document::put_slicer_entry(txn, *slicers, s);
  }
}

}  // namespace storage
