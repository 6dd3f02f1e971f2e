// Sizing rows and columns to their contents: the measurement of a row's
// height and a column's width in pixels from the cells' display texts, fonts
// and sizes (wrapping, indents, rotation, merged and hidden cells), and the
// writing of the sizes found as one undo step.
//
//   double h = storage::measure_row_height(engine, sheet, 3);       // 16 to 409
//   double w = storage::measure_column_width(engine, sheet, 0);     // 20 to 500
//   auto r = storage::auto_fit_rows_and_set(engine, sheet, rows);   // one change per listed row
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "base/id.h"
#include "storage/font_db.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

inline constexpr double kMinAutoRowHeight = 16, kMaxAutoRowHeight = 409;
inline constexpr double kMinAutoColWidth = 20, kMaxAutoColWidth = 500;

// Measurement only reads. An unknown sheet measures 20 (row) and 72 (column).
double measure_row_height(StorageEngine& engine, base::SheetId sheet, std::uint32_t row);
double measure_column_width(StorageEngine& engine, base::SheetId sheet, std::uint32_t col);

// Lines the text takes when wrapped to `available` pixels: paragraphs at
// line feeds, breaks after white space and around CJK characters; a word
// wider than the line keeps a line of its own. At least 1.
std::uint32_t count_wrapped_lines(const FontFace& face, std::string_view text, float px, float available);

// Appends the size and floating-object changes of `other` to `target`; the
// rest of `other` is dropped.
void absorb_dimension_changes(MutationResult& target, MutationResult&& other);

// Measures every listed row or column (duplicates again), then stores the
// sizes in list order as one undo step with one change per listed index. An
// unknown sheet or an index past the sheet's limits is refused before
// anything is written.
std::expected<MutationResult, values::ComputeError> auto_fit_rows_and_set(StorageEngine& engine, base::SheetId sheet,
                                                                          std::span<const std::uint32_t> rows);
std::expected<MutationResult, values::ComputeError> auto_fit_columns_and_set(StorageEngine& engine,
                                                                             base::SheetId sheet,
                                                                             std::span<const std::uint32_t> cols);

}  // namespace storage
