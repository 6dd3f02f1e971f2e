// The workbook's named cell styles: kept in the engine's registry for the
// listing and in the document's "custom_cell_styles" map, one JSON text per
// style under its key. Every write is one "user" transaction (one undo step).
//
//   storage::create_custom_cell_style(engine, style);  // data: the style's id
//   std::string listing = storage::custom_cell_styles_json(engine);
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/cell_style_def.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"

namespace storage {

// Stores the style under its own id, replacing one there; the result's data
// is the id.
MutationResult create_custom_cell_style(StorageEngine& engine, const model::CellStyleDef& style);
// Stores the style under `id` (whatever id the record holds), creating it
// when there is none.
MutationResult update_custom_cell_style(StorageEngine& engine, std::string_view id, const model::CellStyleDef& style);
// Removes the style under `id`; an unknown id changes nothing else.
MutationResult delete_custom_cell_style(StorageEngine& engine, std::string_view id);

// The registry's styles sorted stably by their lower-cased names, compared
// byte by byte.
std::vector<model::CellStyleDef> list_custom_cell_styles(const StorageEngine& engine);
// The listing as a JSON array; "category" is null when the style has none.
std::string custom_cell_styles_json(const StorageEngine& engine);

}  // namespace storage
