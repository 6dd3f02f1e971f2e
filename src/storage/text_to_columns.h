// Text to columns: the texts of one column over a span of rows cut into
// pieces, written side by side to the right of a destination cell, in one
// "user" transaction (one undo step). The engine then follows its own
// writes as it follows a peer's, so formulas over the destination
// recalculate and the result lists the changes.
//
//   auto options = model::read_text_to_columns_options(json_value);
//   auto r = storage::text_to_columns_apply(engine, sheet, {0, 9, 0, 0, 1}, options);
//   auto rows = storage::preview_text_to_columns(engine, sheet, 0, 9, 0, 5, options);
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/text_to_columns_options.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using TextPieces = std::vector<std::vector<std::string>>;

// One entry per text, in order, each with at least one piece. Fixed-width
// breaks count bytes; one inside a multi-byte character moves to the next
// character boundary. Never fails.
TextPieces split_texts_to_columns(std::span<const std::string> texts, const model::TextToColumnsOptions& options);

// The options of the simple form: the delimiter named by one exact word
// ("tab", "comma", "semicolon", "space", or "custom" with `custom`), the
// qualifier by "'" or "singleQuote", "none", else the double quote.
model::TextToColumnsOptions simple_text_to_columns_options(std::string_view delimiter,
                                                           const std::optional<std::string>& custom,
                                                           bool treat_consecutive_as_one,
                                                           std::string_view text_qualifier);

struct TextToColumnsSpan {
  std::uint32_t start_row = 0, end_row = 0;  // inclusive; none when start is after end
  std::uint32_t source_col = 0;
  std::uint32_t dest_row = 0, dest_col = 0;
};

// Destinations past the sheet's rows or columns are skipped (the sheet never
// grows); a piece that reads as a finite decimal number is stored as that
// number, an empty or missing piece clears the cell. Refuses an unknown
// sheet and positions outside the largest sheet; a source column outside
// the sheet writes nothing.
std::expected<MutationResult, values::ComputeError> text_to_columns_apply(StorageEngine& engine, base::SheetId sheet,
                                                                          const TextToColumnsSpan& span,
                                                                          const model::TextToColumnsOptions& options);

// The pieces of at most `max_rows` source rows from `start_row`, without
// writing. An unknown sheet or a source column outside the sheet gives none;
// more rows than one reply may hold are refused.
std::expected<TextPieces, values::ComputeError> preview_text_to_columns(const StorageEngine& engine,
                                                                        base::SheetId sheet, std::uint32_t start_row,
                                                                        std::uint32_t end_row, std::uint32_t source_col,
                                                                        std::uint32_t max_rows,
                                                                        const model::TextToColumnsOptions& options);

}  // namespace storage
