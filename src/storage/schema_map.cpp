#include "storage/schema_map.h"

#include <vector>

#include "base/saturating_cast.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

std::optional<base::ColId> column_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t col) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr || col >= grid->col_ids().size()) return std::nullopt;
  return grid->col_ids()[col];
}

}  // namespace

void erase_map_schema(SchemaMap& map, const StorageEngine& engine, base::SheetId sheet, std::uint32_t col) {
  map.by_index.erase({sheet, col});
  if (auto id = column_at(engine, sheet, col)) map.by_column.erase({sheet, *id});
}

void put_map_schema(SchemaMap& map, const StorageEngine& engine, base::SheetId sheet, std::uint32_t col,
                    model::ColumnSchema schema) {
  erase_map_schema(map, engine, sheet, col);
  if (auto id = column_at(engine, sheet, col)) map.by_column[{sheet, *id}] = std::move(schema);
  else map.by_index[{sheet, col}] = std::move(schema);
}

void bind_map_columns(SchemaMap& map, const StorageEngine& engine) {
  for (auto it = map.by_index.begin(); it != map.by_index.end();) {
    auto id = column_at(engine, it->first.sheet, it->first.col);
    if (!id) {
      ++it;
      continue;
    }
    map.by_column.try_emplace({it->first.sheet, *id}, std::move(it->second));
    it = map.by_index.erase(it);
  }
}

ColumnSchemaStore map_schemas_by_position(const SchemaMap& map, const StorageEngine& engine) {
  ColumnSchemaStore out = map.by_index;
  for (const auto& [k, schema] : map.by_column) {
    const base::GridIndex* grid = engine.grid(k.first);
    auto col = grid ? grid->col_of(k.second) : std::nullopt;
    if (col) out.insert_or_assign({k.first, *col}, schema);
  }
  return out;
}

std::uint64_t schema_map_version(double version) { return base::saturating_cast<std::uint64_t>(version); }

}  // namespace storage
