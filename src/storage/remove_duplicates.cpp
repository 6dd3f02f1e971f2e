#include "storage/remove_duplicates.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "storage/pending_changes.h"
#include "storage/row_moves.h"
#include "values/compare.h"

namespace storage {
namespace {

json::Value report(std::uint64_t duplicates, std::uint64_t remaining) {
  json::Value o = json::Value::object();
  o.insert("duplicatesFound", json::Value::uinteger(duplicates));
  o.insert("duplicatesRemoved", json::Value::uinteger(duplicates));
  o.insert("uniqueValuesRemaining", json::Value::uinteger(remaining));
  return o;
}

}  // namespace

std::string duplicate_row_key(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                              std::span<const std::uint32_t> columns) {
  std::string key;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) key.push_back('\0');
    if (const values::CellValue* v = engine.mirror->value_at(sheet, row, columns[i]); v && !v->is_null())
      key += values::lowercase_key(v->display_text());
  }
  return key;
}

std::expected<MutationResult, values::ComputeError> remove_duplicate_rows(StorageEngine& engine, base::SheetId sheet,
                                                                          std::span<const std::uint32_t> columns,
                                                                          const CellRect& rect, bool has_headers) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid || !engine.mirror->sheet(sheet))
    return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  const std::uint64_t first = std::uint64_t{rect.start_row} + (has_headers ? 1 : 0);
  if (first > rect.end_row)
    return std::unexpected(values::ComputeError::invalid_input(
        "removeDuplicates range (" + std::to_string(rect.start_row) + ".." + std::to_string(rect.end_row) +
        ") has no data rows"));
  std::vector<std::uint32_t> compared;
  // Columns past the sheet's order hold nothing: their keys are all empty.
  const std::uint64_t col_count = grid->col_ids().size();
  if (columns.empty())
    for (std::uint64_t c = rect.start_col; c <= rect.end_col && c < col_count; ++c)
      compared.push_back(static_cast<std::uint32_t>(c));
  else
    for (std::uint32_t c : columns)
      if (c >= rect.start_col && c <= rect.end_col) compared.push_back(c);

  MutationResult out;
  const std::uint64_t row_count = grid->row_ids().size();
  const std::uint64_t last = row_count == 0 ? 0 : std::min<std::uint64_t>(rect.end_row, row_count - 1);
  if (compared.empty() || row_count == 0 || first > last) {
    out.data = report(0, compared.empty() ? std::uint64_t{rect.end_row} - rect.start_row + 1 : 0);
    return out;
  }
  boost::unordered_flat_set<std::string> seen;
  if (has_headers) seen.insert(duplicate_row_key(engine, sheet, rect.start_row, compared));
  std::vector<std::uint32_t> duplicates;
  std::vector<RowMove> moves;
  auto d = static_cast<std::uint32_t>(first);
  for (auto r = static_cast<std::uint32_t>(first); r <= last; ++r) {
    if (!seen.insert(duplicate_row_key(engine, sheet, r, compared)).second) {
      duplicates.push_back(r);
      continue;
    }
    if (r != d) moves.push_back({r, d});
    ++d;
  }
  out.data = report(duplicates.size(), last - first + 1 - duplicates.size());
  if (duplicates.empty()) return out;
  auto recalc = move_rows_as_cells(engine, sheet, rect.start_col, rect.end_col, moves, duplicates);
  if (!recalc) return std::unexpected(recalc.error());
  set_pending_recalc(engine, *recalc);
  out.recalc = std::move(*recalc);
  return out;
}

}  // namespace storage
