// Whether a value the user is about to type meets the schema that governs
// the cell: the column's stored schema, else the first range schema (in id
// order, so every replica answers alike) whose range holds the cell. Reads only.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/id.h"
#include "model/schema_records.h"
#include "values/cell_value.h"

namespace storage {

struct StorageEngine;

// The typed text as the check reads it: "" the empty text, a whole finite
// decimal number a Number (-0 as 0), "true"/"false" a Boolean, else the text.
values::CellValue validation_input_value(std::string_view text);

model::CellValidationResult validate_cell_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                std::uint32_t col, std::string_view text);

}  // namespace storage
