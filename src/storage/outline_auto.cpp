#include "storage/outline_auto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "base/col_letters.h"
#include "document/sheet_records_doc.h"
#include "storage/cell_batch.h"
#include "storage/outline_groups.h"
#include "storage/subtotals.h"
#include "storage/undo_state.h"

namespace storage {
namespace {

using values::ComputeError;

bool is_word_char(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; }

// One of the summary functions at a word start, then optional space and "(".
bool calls_summary_function(std::string_view upper) {
  static constexpr std::array<std::string_view, 7> names = {"SUM", "SUBTOTAL", "AVERAGE", "COUNT",
                                                            "MAX", "MIN",      "PRODUCT"};
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (i > 0 && is_word_char(upper[i - 1])) continue;
    for (std::string_view name : names) {
      if (upper.substr(i, name.size()) != name) continue;
      std::size_t j = i + name.size();
      while (j < upper.size() && is_space(upper[j])) ++j;
      if (j < upper.size() && upper[j] == '(') return true;
    }
  }
  return false;
}

std::size_t digits_at(std::string_view s, std::size_t at) {
  std::size_t n = 0;
  while (at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '9') ++n;
  return n;
}

// A row number as written; too large counts as 0.
std::uint32_t parse_row_number(std::string_view digits) {
  std::uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return ec == std::errc{} && ptr == digits.data() + digits.size() ? v : 0;
}

struct Band {
  std::uint32_t first_number, last_number;
};

// The first "<L><digits>:<L><digits>" anywhere in the text.
std::optional<Band> first_column_band(std::string_view upper, std::string_view letters) {
  for (std::size_t i = upper.find(letters); i != std::string_view::npos; i = upper.find(letters, i + 1)) {
    std::size_t at = i + letters.size();
    const std::size_t d1 = digits_at(upper, at);
    if (d1 == 0) continue;
    const std::string_view first = upper.substr(at, d1);
    at += d1;
    if (at >= upper.size() || upper[at] != ':') continue;
    ++at;
    if (upper.substr(at, letters.size()) != letters) continue;
    at += letters.size();
    const std::size_t d2 = digits_at(upper, at);
    if (d2 == 0) continue;
    return Band{parse_row_number(first), parse_row_number(upper.substr(at, d2))};
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::uint32_t, ComputeError> auto_outline(StorageEngine& engine, base::SheetId sheet,
                                                        std::uint32_t start_row, std::uint32_t start_col,
                                                        std::uint32_t end_row, std::uint32_t end_col) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  const std::uint32_t first_row = std::min(start_row, end_row), first_col = std::min(start_col, end_col);
  // Rows and columns past the sheet's orders hold no cell.
  const std::uint64_t rows = grid->row_ids().size(), cols = grid->col_ids().size();
  if (rows == 0 || cols == 0) return 0u;
  const std::uint32_t last_row = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max(start_row, end_row), rows - 1));
  const std::uint32_t last_col = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max(start_col, end_col), cols - 1));
  const EngineSheetEditor editor(engine);
  std::uint32_t count = 0;
  std::string letters;
  // Only the cells that exist are visited, row by row: a whole-sheet
  // rectangle holds billions of positions and a handful of formulas. All
  // groups the call makes are one undo step.
  OneUndoStep step(engine.undo.get());
  const CellRect rect{first_row + 1, first_col, last_row, last_col};
  for (const auto& [pos, cell] : first_row < last_row ? cells_in_rect(engine, sheet, rect)
                                                       : std::vector<std::pair<base::GridPos, base::CellId>>{}) {
    const std::uint32_t row = pos.row, col = pos.col;
    std::string text = editor.formula_text_at(sheet, row, col);
    if (text.empty() || text.front() != '=') continue;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    if (!calls_summary_function(text)) continue;
    letters.clear();
    base::col_to_letter(letters, col);
    const auto band = first_column_band(text, letters);
    if (!band) continue;
    const std::uint32_t s = band->first_number == 0 ? 0 : band->first_number - 1;
    const std::uint32_t e = band->last_number == 0 ? 0 : band->last_number - 1;
    if (s < first_row || e >= row || e < s) continue;
    const model::SheetGroupingConfig config = document::read_sheet_grouping(engine.storage.sheets, sheet);
    if (std::ranges::any_of(config.row_groups, [&](const auto& g) { return g.start == s && g.end == row; })) continue;
    if (create_row_group(engine, sheet, s, row)) ++count;
  }
  return count;
}

}  // namespace storage
