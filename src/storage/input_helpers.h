// The host's formula bar and editor helpers: an expression evaluated against
// the values the mirror holds now, the formula text kept for a cell, typed
// date recognition and values rendered under given format codes. Read only.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "formats/date_input.h"
#include "model/format_entry.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

// "=" is put in front unless the text starts with one after white space. The
// cell at A1 of the sheet, if any, is the current cell. An array gives its
// top-left element and an empty result 0. Failures are Eval errors.
std::expected<values::CellValue, values::ComputeError> evaluate_expression(const StorageEngine& engine,
                                                                           base::SheetId sheet,
                                                                           std::string_view expression);

// The formula text the recalculation keeps for the cell, as kept.
std::optional<std::string> kept_formula(const StorageEngine& engine, base::CellId cell);

// Under the engine's culture, with the local clock's current year.
std::optional<formats::DateInputMatch> parse_date_input(const StorageEngine& engine, std::string_view text);

std::vector<std::string> format_values(const StorageEngine& engine, const std::vector<model::FormatEntry>& entries);

}  // namespace storage
