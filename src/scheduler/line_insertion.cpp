#include "scheduler/line_insertion.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "base/ascii.h"
#include "base/col_letters.h"

namespace scheduler {
namespace {

using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

auto order_key(const std::pair<CellId, mirror::RangeKey>& e) {
  const mirror::RangeKey& k = e.second;
  return std::tie(e.first, k.sheet, k.first_row, k.first_col, k.last_row, k.last_col);
}

void sort_keys(ReaderKeys& keys) {
  std::ranges::sort(keys, [](const auto& a, const auto& b) { return order_key(a) < order_key(b); });
}

// The rectangle as it reads after the insertion when it moved with its
// cells; false when the inserted lines fall inside it or push it off the sheet.
bool shift(mirror::RangeKey& k, const LineInsertion& ins) {
  if (k.sheet != ins.sheet) return true;
  std::uint32_t& first = ins.rows ? k.first_row : k.first_col;
  std::uint32_t& last = ins.rows ? k.last_row : k.last_col;
  if (last < ins.at) return true;
  if (first < ins.at) return false;
  const std::uint64_t limit = ins.rows ? base::kMaxRows : base::kMaxCols;
  if (std::uint64_t{last} + ins.count >= limit) return false;
  first += ins.count;
  last += ins.count;
  return true;
}

// Results that follow the formula's or a reference's place rather than the
// cells read (a word inside another name only adds work).
bool sees_positions(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kWords{"ROW", "COLUMN", "CELL", "FORMULATEXT", "TABLE", "INFO"};
  const std::string upper = base::ascii_upper_string(text);
  return std::ranges::any_of(kWords, [&](std::string_view w) { return upper.find(w) != std::string::npos; });
}

}  // namespace

ReaderKeys reader_range_keys(const graph::DependencyGraph& graph) {
  ReaderKeys out;
  graph.for_each_precedents([&](CellId cell, graph::PrecedentList list) {
    for (const auto& e : list)
      if (e.is_range()) out.emplace_back(cell, e.range_key());
  });
  return out;
}

std::optional<std::vector<CellId>> line_insertion_seeds(const Scheduler& s, const mirror::CellMirror& mirror,
                                                        ReaderKeys before, const LineInsertion& insertion) {
  if (s.iterative || !s.broken_spills.empty() || !s.blocked_spills.empty() ||
      !mirror.projections().by_source().empty())
    return std::nullopt;
  for (const auto& [cell, text] : s.formula_texts)
    if (!s.formulas.contains(cell)) return std::nullopt;

  IdSet dirty;
  for (auto& [cell, key] : before)
    if (!shift(key, insertion)) dirty.insert(cell);
  ReaderKeys now;
  s.graph.for_each_precedents([&](CellId cell, graph::PrecedentList list) {
    for (const auto& e : list) {
      if (e.is_range()) now.emplace_back(cell, e.range_key());
      else if (mirror.names().is_name_node(e.cell_id())) dirty.insert(cell);
    }
  });
  // A reader whose moved rectangles are not exactly its rectangles now reads
  // other cells.
  sort_keys(before);
  sort_keys(now);
  std::size_t i = 0, j = 0;
  while (i < before.size() || j < now.size()) {
    const bool take_before = j == now.size() || (i < before.size() && before[i].first <= now[j].first);
    const CellId reader = take_before ? before[i].first : now[j].first;
    const std::size_t i0 = i, j0 = j;
    while (i < before.size() && before[i].first == reader) ++i;
    while (j < now.size() && now[j].first == reader) ++j;
    if (!std::ranges::equal(before.begin() + i0, before.begin() + i, now.begin() + j0, now.begin() + j))
      dirty.insert(reader);
  }
  for (const auto& [cell, text] : s.formula_texts)
    if (sees_positions(text)) dirty.insert(cell);
  return std::vector<CellId>(dirty.begin(), dirty.end());
}

}  // namespace scheduler
