#include "storage/sheet_copy.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/col_letters.h"
#include "base/fault.h"
#include "base/id_allocator.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/snapshot.h"
#include "storage/cf_copy.h"
#include "storage/comments.h"
#include "storage/filters.h"
#include "storage/merges.h"
#include "storage/outline_groups.h"
#include "storage/print_setup.h"
#include "storage/schema_store.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_view_settings.h"
#include "storage/slicer_copy.h"
#include "storage/sparklines.h"
#include "storage/tables.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;

// Each store that keeps per-sheet records adds its copy step here, in the
// copier's one transaction.
constexpr SheetCopyStep kSteps[] = {
    copy_sheet_sizes,
    copy_sheet_merges,
    copy_sheet_outline,
    copy_sheet_view_settings,
    copy_print_setup,
    copy_sheet_comments,
    copy_sheet_slicers,
    copy_sheet_filters,
    copy_sheet_sparklines,
    copy_sheet_conditional_formats,
    copy_sheet_tables,
    copy_sheet_schemas,
};

std::vector<std::string> sorted_keys(const crdt::MapRef& map) {
  std::vector<std::string> keys = map.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

// Plain values only: nested types are beyond the copied depths.
crdt::PrelimMap plain_entries(const crdt::MapRef& map) {
  crdt::PrelimMap out;
  for (std::string& k : sorted_keys(map)) {
    const crdt::Out value = map.get(k);
    if (const crdt::Any* v = crdt::as_any(value)) out.entries.emplace_back(std::move(k), *v);
  }
  return out;
}

namespace {

crdt::PrelimArray plain_elements(const crdt::ArrayRef& array) {
  crdt::PrelimArray out;
  for (const crdt::Out& element : array.to_vector())
    if (const crdt::Any* v = crdt::as_any(element)) out.values.emplace_back(*v);
  return out;
}

// Every text equal to a copied cell's id, at any depth, becomes the copy's
// id: references keep their ids one level below the reference kind's tag.
bool remap_id_texts(json::Value& v, const CopiedCellIds& ids) {
  bool changed = false;
  if (v.is_string()) {
    if (auto it = ids.find(std::string(v.as_string())); it != ids.end()) {
      v = json::Value::string(it->second);
      changed = true;
    }
  } else if (v.is_array()) {
    for (json::Value& item : v.items()) changed |= remap_id_texts(item, ids);
  } else if (v.is_object()) {
    for (json::Member& m : v.members()) changed |= remap_id_texts(m.value, ids);
  }
  return changed;
}

// The stored identity references with the copy's ids; a text that is no
// JSON array, or names no copied cell, is kept as it is.
crdt::Any remap_formula_refs(const crdt::Any& stored, const CopiedCellIds& ids) {
  if (!stored.is<std::string>()) return stored;
  auto tree = json::parse_value(stored.as<std::string>(), json::Duplicates::Keep);
  if (!tree || !tree->is_array() || !remap_id_texts(*tree, ids)) return stored;
  return crdt::Any(json::to_text(*tree));
}

crdt::PrelimMap copy_cell_entry(const crdt::MapRef& entry, const CopiedCellIds& ids) {
  crdt::PrelimMap out = plain_entries(entry);
  for (auto& [k, v] : out.entries)
    if (k == key::kFormulaRefs) v = remap_formula_refs(std::get<crdt::Any>(v.value), ids);
  return out;
}

}  // namespace

std::optional<crdt::Input> plain_value_copy(const crdt::Out& value) {
  if (const crdt::Any* v = crdt::as_any(value)) return crdt::Input(*v);
  if (auto m = crdt::as_map(value)) return crdt::Input(plain_entries(*m));
  return std::nullopt;
}

namespace {

crdt::PrelimMap copy_sheet_submap(std::string_view name, const crdt::MapRef& map, const CopiedCellIds& ids) {
  crdt::PrelimMap out;
  const auto copied = [&](const std::string& k) -> const std::string* {
    auto it = ids.find(k);
    return it == ids.end() ? nullptr : &it->second;
  };
  for (std::string& k : sorted_keys(map)) {
    const crdt::Out value = map.get(k);
    if (name == key::kCells) {
      const std::string* to = copied(k);
      if (to == nullptr) continue;  // never: every key of "cells" is in the table
      if (const crdt::Any* v = crdt::as_any(value)) out.entries.emplace_back(*to, *v);
      else if (auto entry = crdt::as_map(value)) out.entries.emplace_back(*to, copy_cell_entry(*entry, ids));
    } else if (name == key::kProperties) {
      // A copied cell keeps its format under its new identity.
      const std::string* to = copied(k);
      if (auto v = plain_value_copy(value)) out.entries.emplace_back(to ? *to : std::move(k), std::move(*v));
    } else if (name == key::kCellPos) {
      const std::string* to = copied(k);
      if (to == nullptr) continue;
      if (auto v = plain_value_copy(value)) out.entries.emplace_back(*to, std::move(*v));
    } else if (name == key::kCellGrid) {
      const crdt::Any* v = crdt::as_any(value);
      const std::string* to = v && v->is<std::string>() ? copied(v->as<std::string>()) : nullptr;
      if (to != nullptr) out.entries.emplace_back(std::move(k), crdt::Any(*to));
      else if (auto kept = plain_value_copy(value)) out.entries.emplace_back(std::move(k), std::move(*kept));
    } else if (auto v = plain_value_copy(value)) {
      out.entries.emplace_back(std::move(k), std::move(*v));
    }
  }
  return out;
}

// Every cell identity the source holds gets a fresh one: the keys of "cells"
// and "cellPos" and the ids "cellGrid" binds. An identity bound to an empty
// position has no entry in "cells"; left out, the copy would bind the
// source's identity and an edit there would write into the source's cell.
std::expected<CopiedCellIds, ComputeError> fresh_cell_ids(const crdt::MapRef& sheet, base::IdAllocator& allocator) {
  std::vector<std::string> old_ids;
  if (auto cells = crdt::as_map(sheet.get(key::kCells))) old_ids = cells->keys();
  if (auto pos = crdt::as_map(sheet.get(key::kCellPos)))
    for (std::string& k : pos->keys())
      if (base::parse_id_hex(k)) old_ids.push_back(std::move(k));
  if (auto grid = crdt::as_map(sheet.get(key::kCellGrid)))
    for (const std::string& k : grid->keys()) {
      const crdt::Out value = grid->get(k);
      const crdt::Any* v = crdt::as_any(value);
      if (v && v->is<std::string>() && base::parse_id_hex(v->as<std::string>())) old_ids.push_back(v->as<std::string>());
    }
  std::sort(old_ids.begin(), old_ids.end());
  old_ids.erase(std::unique(old_ids.begin(), old_ids.end()), old_ids.end());
  CopiedCellIds out;
  out.reserve(old_ids.size());
  for (std::string& old_id : old_ids) {
    auto fresh = allocator.allocate();
    if (!fresh) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
    out.emplace(std::move(old_id), base::id_hex(*fresh));
  }
  return out;
}

// The source's map at the copied depths, with the copy's cell identities.
crdt::PrelimMap snapshot_sheet(const crdt::MapRef& sheet, const CopiedCellIds& ids) {
  crdt::PrelimMap out;
  for (std::string& k : sorted_keys(sheet)) {
    const crdt::Out value = sheet.get(k);
    if (const crdt::Any* v = crdt::as_any(value)) out.entries.emplace_back(std::move(k), *v);
    else if (auto a = crdt::as_array(value)) out.entries.emplace_back(std::move(k), plain_elements(*a));
    else if (auto m = crdt::as_map(value)) {
      crdt::PrelimMap copied = copy_sheet_submap(k, *m, ids);
      out.entries.emplace_back(std::move(k), std::move(copied));
    }
  }
  return out;
}

void name_and_show(crdt::PrelimMap& sheet, std::string_view name) {
  for (auto& [k, v] : sheet.entries) {
    auto* meta = std::get_if<crdt::PrelimMap>(&v.value);
    if (k != key::kMeta || meta == nullptr) continue;
    std::erase_if(meta->entries,
                  [](const auto& e) { return e.first == key::kName || e.first == key::kSheetHidden; });
    meta->entries.emplace_back(std::string(key::kName), crdt::Any(std::string(name)));
    meta->entries.emplace_back(std::string(key::kSheetHidden), crdt::Any(false));
  }
}

// "rows" and "cols" of "meta" (100 and 26 without them).
std::expected<std::pair<std::uint32_t, std::uint32_t>, ComputeError> stored_counts(const crdt::MapRef& sheet) {
  std::uint32_t rows = 100, cols = 26;
  if (auto meta = crdt::as_map(sheet.get(key::kMeta))) {
    if (auto n = number_at(*meta, key::kRows)) rows = clamp_stored_u32(*n);
    if (auto n = number_at(*meta, key::kCols)) cols = clamp_stored_u32(*n);
  }
  if (rows > base::kMaxRows || cols > base::kMaxCols)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("sheet copy: {} rows and {} columns exceed a sheet's {} rows and {} columns", rows, cols,
                    base::kMaxRows, base::kMaxCols)));
  return std::pair{rows, cols};
}

}  // namespace

std::span<const SheetCopyStep> sheet_copy_steps() { return kSteps; }

std::expected<base::SheetId, ComputeError> copy_sheet_in_document(StorageEngine& engine, base::SheetId source,
                                                                  std::string_view new_name) {
  const std::string source_hex = base::id_hex(source);
  auto source_map = document::get_sheet_map(engine.storage.sheets, source_hex);
  if (!source_map) return std::unexpected(ComputeError::sheet_not_found(source_hex));
  auto order = document::sheet_order_array(engine.storage.workbook);
  if (!order) return std::unexpected(order.error());
  auto counts = stored_counts(*source_map);
  if (!counts) return std::unexpected(counts.error());
  // Identities two replicas may mint at once carry this replica's client number.
  base::IdAllocator& allocator = *engine.client_allocator;
  auto fresh_sheet = allocator.allocate();
  if (!fresh_sheet) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  const base::SheetId target{*fresh_sheet};
  const std::string target_hex = base::id_hex(target);
  auto ids = fresh_cell_ids(*source_map, allocator);
  if (!ids) return std::unexpected(ids.error());
  crdt::PrelimMap copy = snapshot_sheet(*source_map, *ids);
  name_and_show(copy, new_name);

  std::size_t place = order->size();
  for (std::size_t i = 0; i < order->size(); ++i) {
    const crdt::Out element = order->get(i);
    const crdt::Any* v = crdt::as_any(element);
    if (v && v->is<std::string>() && v->as<std::string>() == source_hex) {
      place = i + 1;
      break;
    }
  }
  {
    auto txn = document::transact_muted(*engine.storage.doc, engine.undo->mute,
                                        crdt::Origin(std::string(key::kOriginUser)));
    if (!txn) return std::unexpected(ComputeError::internal_panic("sheet copy: " + txn.error().message));
    engine.storage.sheets.set_map(**txn, target_hex, std::move(copy));
    // The place was found in this order, so it is within its length.
    (void)order->insert(**txn, place, {crdt::Any(target_hex)});
    for (SheetCopyStep step : kSteps) step(engine, **txn, source, target, *ids);
  }
  model::SheetSnapshot registered;
  registered.id = model::IdText(target_hex);
  registered.name = std::string(new_name);
  registered.rows = counts->first;
  registered.cols = counts->second;
  if (auto loaded = engine.mirror->load_sheet(std::move(registered)); !loaded)
    return std::unexpected(loaded.error());
  return target;
}

void set_sheet_name(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet, std::string_view name) {
  if (auto meta = get_sheet_meta_map(sheets, sheet)) meta->set(txn, key::kName, crdt::Any(std::string(name)));
}

void set_sheet_name(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet, std::string_view name) {
  if (!get_sheet_meta_map(sheets, sheet)) return;
  auto txn = doc.transact(crdt::Origin(std::string(key::kOriginUser)));
  ZUV_ASSERT(txn.has_value(), "a sheet name write could not open its transaction");
  set_sheet_name(*txn, sheets, sheet, name);
}

}  // namespace storage
