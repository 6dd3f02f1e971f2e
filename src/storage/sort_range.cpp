#include "storage/sort_range.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "values/compare.h"
#include "base/col_letters.h"
#include "storage/row_moves.h"

namespace storage {
namespace {

using values::CellValue;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Error before boolean before number before text; other kinds last.
int kind_rank(const CellValue& v) {
  if (v.is_error()) return 0;
  if (v.is_boolean()) return 1;
  if (v.is_number()) return 2;
  if (v.is_text()) return 3;
  return 4;
}

template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::optional<std::int64_t> parse_i64(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s == "-") return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Texts in natural order: digit runs compare by value (item9 before item10).
int compare_natural(std::string_view a, std::string_view b) {
  const auto ra = split_digit_runs(a), rb = split_digit_runs(b);
  for (std::size_t i = 0; i < std::max(ra.size(), rb.size()); ++i) {
    std::string_view x = i < ra.size() ? ra[i] : std::string_view{};
    std::string_view y = i < rb.size() ? rb[i] : std::string_view{};
    int c = 0;
    auto nx = parse_i64(x), ny = parse_i64(y);
    if (nx && ny) c = three_way(*nx, *ny);
    else c = three_way(x, y);  // bytes over the shorter length, then the shorter first
    if (c != 0) return c;
  }
  return 0;
}

int compare_key(const CellValue& x, const CellValue& y) {
  const int kx = kind_rank(x), ky = kind_rank(y);
  if (kx != ky) return three_way(kx, ky);
  if (x.is_number()) return three_way(x.as_number(), y.as_number());
  if (x.is_boolean()) return three_way(x.as_boolean(), y.as_boolean());
  if (x.is_error()) return three_way(x.display_text(), y.display_text());
  if (x.is_text()) return compare_natural(x.text_view(), y.text_view());
  return 0;
}

}  // namespace

std::vector<std::string_view> split_digit_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || is_digit(text[i]) != is_digit(text[start])) {
      runs.push_back(text.substr(start, i - start));
      start = i;
    }
  return runs;
}

int compare_sort_rows(const std::vector<SortKey>& keys, const SortRow& a, const SortRow& b) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const CellValue& x = a.keys[k];
    const CellValue& y = b.keys[k];
    // Blanks come first whatever the direction.
    if (x.is_null() || y.is_null()) {
      if (x.is_null() && y.is_null()) continue;
      return x.is_null() ? -1 : 1;
    }
    int c = compare_key(x, y);
    if (keys[k].direction == SortDirection::Desc) c = -c;
    if (c != 0) return c;
  }
  return three_way(a.row, b.row);
}

std::expected<SortOutcome, values::ComputeError> sort_sheet_range(StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect, const SortOptions& options) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid || !engine.mirror->sheet(sheet))
    return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  for (const SortCriterion& c : options.criteria)
    if (c.column >= base::kMaxCols)
      return std::unexpected(values::ComputeError::invalid_input(
          "sort column " + std::to_string(c.column) + " exceeds sheet bounds (" + std::to_string(base::kMaxCols) + ")"));
  std::vector<SortKey> keys;
  keys.reserve(options.criteria.size());
  for (const SortCriterion& c : options.criteria) keys.push_back({c.column, c.direction, c.case_sensitive});

  SortOutcome out;
  const std::uint64_t first = std::uint64_t{rect.start_row} + (options.has_headers ? 1 : 0);
  const std::uint64_t row_count = grid->row_ids().size();
  if (row_count == 0) return out;
  const std::uint64_t last = std::min<std::uint64_t>(rect.end_row, row_count - 1);
  if (first >= last) return out;  // fewer than two rows

  std::vector<SortRow> rows;
  rows.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::uint64_t r = first; r <= last; ++r) {
    SortRow& row = rows.emplace_back();
    row.row = static_cast<std::uint32_t>(r);
    row.keys.reserve(keys.size());
    for (const SortKey& k : keys) {
      const CellValue* v = engine.mirror->value_at(sheet, row.row, k.column);
      CellValue key = v ? *v : CellValue{};
      if (key.is_text() && !k.case_sensitive) key = CellValue::text(values::lowercase_key(key.text_view()));
      row.keys.push_back(std::move(key));
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const SortRow& a, const SortRow& b) { return compare_sort_rows(keys, a, b) < 0; });
  std::vector<RowMove> moves;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].row != first + i) moves.push_back({rows[i].row, static_cast<std::uint32_t>(first + i)});
  if (moves.empty()) return out;
  auto recalc = move_rows_as_cells(engine, sheet, rect.start_col, rect.end_col, moves, {});
  if (!recalc) return std::unexpected(recalc.error());
  out.recalc = std::move(*recalc);
  out.rows_moved = static_cast<std::uint32_t>(moves.size());
  return out;
}

}  // namespace storage
