#include "storage/schema_store.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/id_allocator.h"
#include "document/reads.h"
#include "document/schema_doc.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

// The copy's identity for a text naming a source cell or the source sheet.
bool remap_text(std::string& text, const CopiedCellIds& cells, base::SheetId source, const std::string& target_hex) {
  if (auto it = cells.find(text); it != cells.end()) {
    text = it->second;
    return true;
  }
  if (auto id = base::parse_uuid(text); id && base::SheetId{*id} == source) {
    text = target_hex;
    return true;
  }
  return false;
}

bool remap_ref(model::IdentityRangeSchemaRef& ref, const CopiedCellIds& cells, base::SheetId source,
               const std::string& target_hex) {
  bool changed = remap_text(ref.start_id, cells, source, target_hex);
  changed |= remap_text(ref.end_id, cells, source, target_hex);
  if (ref.sheet_id) changed |= remap_text(*ref.sheet_id, cells, source, target_hex);
  return changed;
}

bool remap_constraints(std::optional<model::SchemaConstraints>& c, const CopiedCellIds& cells, base::SheetId source,
                       const std::string& target_hex) {
  return c && c->enum_source && remap_ref(*c->enum_source, cells, source, target_hex);
}

std::vector<std::string> sorted_keys(const crdt::MapRef& map) {
  std::vector<std::string> keys = map.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

std::expected<void, values::ComputeError> store_range_schema(StorageEngine& engine, base::SheetId sheet,
                                                             const model::RangeSchema& schema,
                                                             std::optional<std::string_view> key) {
  const std::string hex = base::id_hex(sheet);
  auto map = document::get_range_schema_map(engine.storage.sheets, hex);
  if (!map) return std::unexpected(values::ComputeError::sheet_not_found(hex));
  auto txn = user_transaction(engine);
  document::range_schema_to_doc_entries(*map, *txn, key.value_or(schema.id), schema);
  return {};
}

std::expected<void, values::ComputeError> delete_range_schema_entry(StorageEngine& engine, base::SheetId sheet,
                                                                    std::string_view schema_id) {
  const std::string hex = base::id_hex(sheet);
  if (!document::get_sheet_map(engine.storage.sheets, hex))
    return std::unexpected(values::ComputeError::sheet_not_found(hex));
  auto map = document::get_range_schema_map(engine.storage.sheets, hex);
  if (!map || !map->contains(schema_id)) return {};
  auto txn = user_transaction(engine);
  map->remove(*txn, schema_id);
  return {};
}

std::optional<model::RangeSchema> find_range_schema(const StorageEngine& engine, base::SheetId sheet,
                                                    std::string_view schema_id) {
  auto map = document::get_range_schema_map(engine.storage.sheets, base::id_hex(sheet));
  if (!map || !map->contains(schema_id)) return std::nullopt;
  return document::read_range_schema_entry(map->get(schema_id));
}

std::expected<void, values::ComputeError> store_column_schema(StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t col, const model::ColumnSchema& schema) {
  const std::string hex = base::id_hex(sheet);
  auto map = document::get_column_schema_map(engine.storage.sheets, hex);
  if (!map || !engine.grid(sheet)) return std::unexpected(values::ComputeError::sheet_not_found(hex));
  if (auto ok = check_sheet_position(std::nullopt, col); !ok) return std::unexpected(ok.error());
  auto txn = user_transaction(engine);
  if (!grow_sheet_to(engine, *txn, sheet, std::nullopt, col))
    return std::unexpected(values::ComputeError::invalid_input("identity space exhausted"));
  document::column_schema_to_doc_entries(*map, *txn, base::id_hex(engine.grid(sheet)->col_ids()[col]), schema);
  return {};
}

std::expected<void, values::ComputeError> clear_column_schema(StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t col) {
  const std::string hex = base::id_hex(sheet);
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid || !document::get_sheet_map(engine.storage.sheets, hex))
    return std::unexpected(values::ComputeError::sheet_not_found(hex));
  if (col >= grid->col_ids().size()) return {};
  auto map = document::get_column_schema_map(engine.storage.sheets, hex);
  const std::string k = base::id_hex(grid->col_ids()[col]);
  if (!map || !map->contains(k)) return {};
  auto txn = user_transaction(engine);
  map->remove(*txn, k);
  return {};
}

std::optional<model::ColumnSchema> find_column_schema(const StorageEngine& engine, base::SheetId sheet,
                                                      std::uint32_t col) {
  return document::read_column_schema_at(engine.storage.sheets, base::id_hex(sheet), col, engine.grid(sheet));
}

std::vector<std::pair<std::uint32_t, model::ColumnSchema>> sheet_column_schemas(const StorageEngine& engine,
                                                                                base::SheetId sheet) {
  std::vector<std::pair<std::uint32_t, model::ColumnSchema>> out;
  const base::GridIndex* grid = engine.grid(sheet);
  auto map = grid ? document::get_column_schema_map(engine.storage.sheets, base::id_hex(sheet)) : std::nullopt;
  if (!map) return out;
  for (std::string_view k : map->key_views()) {
    auto entry = crdt::as_map(map->get(k));
    auto schema = entry ? document::read_column_schema_entry(*entry) : std::nullopt;
    auto id = schema ? parse_hex_id128(k) : std::nullopt;
    auto col = id ? grid->col_of(base::ColId{*id}) : std::nullopt;
    if (col) out.emplace_back(*col, std::move(*schema));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

void copy_sheet_schemas(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells) {
  const std::string target_hex = base::id_hex(target);
  if (auto ranges = document::get_range_schema_map(engine.storage.sheets, target_hex)) {
    for (const std::string& k : sorted_keys(*ranges)) {
      auto s = document::read_range_schema_entry(ranges->get(k));
      if (!s) continue;
      bool changed = remap_constraints(s->schema.constraints, copied_cells, source, target_hex);
      for (auto& r : s->ranges) changed |= remap_ref(r, copied_cells, source, target_hex);
      if (changed) document::range_schema_to_doc_entries(*ranges, txn, k, *s);
    }
  }
  if (auto columns = document::get_column_schema_map(engine.storage.sheets, target_hex)) {
    for (const std::string& k : sorted_keys(*columns)) {
      auto entry = crdt::as_map(columns->get(k));
      if (!entry) continue;
      auto s = document::read_column_schema_entry(*entry);
      if (s && remap_constraints(s->constraints, copied_cells, source, target_hex))
        document::column_schema_to_doc_entries(*columns, txn, k, *s);
    }
  }
  if (auto bindings = document::get_binding_map(engine.storage.sheets, target_hex)) {
    for (const std::string& k : sorted_keys(*bindings)) {
      auto b = document::read_binding_entry(bindings->get(k));
      if (!b) continue;
      // Two bindings under one id would answer for each other.
      auto fresh = engine.client_allocator->allocate();
      if (!fresh) continue;
      bindings->remove(txn, k);
      b->id = "sdb-" + base::id_hex(*fresh);
      b->sheet_id = target_hex;
      bindings->set(txn, b->id, document::binding_to_doc_entries(*b));
    }
  }
}

void adjust_range_schemas(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& change) {
  auto map = document::get_range_schema_map(engine.storage.sheets, base::id_hex(sheet));
  if (!map) return;
  for (model::RangeSchema& s : document::read_sheet_range_schemas(engine.storage.sheets, base::id_hex(sheet))) {
    bool changed = false;
    std::vector<model::IdentityRangeSchemaRef> kept;
    for (model::IdentityRangeSchemaRef& r : s.ranges) {
      auto a = model::parse_schema_cell_position(r.start_id);
      auto b = model::parse_schema_cell_position(r.end_id);
      if (!a || !b) {
        kept.push_back(std::move(r));
        continue;
      }
      const Rect rect{std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                      std::max(a->col, b->col)};
      auto moved = adjust_rect(rect, change);
      if (!moved) {
        changed = true;
        continue;
      }
      model::IdentityRangeSchemaRef out;
      out.start_id = model::schema_cell_position_text({moved->start_row, moved->start_col});
      out.end_id = model::schema_cell_position_text({moved->end_row, moved->end_col});
      changed |= out.start_id != r.start_id || out.end_id != r.end_id;
      kept.push_back(std::move(out));
    }
    if (!changed) continue;
    if (kept.empty()) {
      map->remove(txn, s.id);
      continue;
    }
    s.ranges = std::move(kept);
    document::range_schema_to_doc_entries(*map, txn, s.id, s);
  }
}

}  // namespace storage
