#include "table/structured_ref.h"

#include <algorithm>

#include "formula/lexer.h"

namespace table {

namespace {

struct RowSpan {
  std::uint32_t first, last;
};

// The first header equal to `name` with ASCII letters folded.
std::optional<std::uint32_t> column_index(const model::TableDef& t, std::string_view name) {
  for (std::size_t i = 0; i < t.columns.size(); ++i)
    if (formula::chars::equals_ascii_ci(t.columns[i], name)) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<StructuredRefSpan>> resolve_structured_ref(
    std::span<const formula::StructuredRefSpecifier> specifiers, const model::TableDef& t,
    std::optional<std::uint32_t> current_row) {
  namespace spec = formula::spec;
  if (specifiers.empty()) return std::nullopt;
  std::vector<const formula::StructuredRefSpecifier*> column_specs;
  std::vector<formula::SpecialItem> items;
  bool this_row = false;
  for (const auto& s : specifiers) {
    if (std::holds_alternative<spec::ThisRow>(s)) this_row = true;
    else if (const auto* sp = std::get_if<spec::Special>(&s)) items.push_back(sp->item);
    else column_specs.push_back(&s);
  }
  const std::uint32_t top = std::min(t.start_row, t.end_row), bottom = std::max(t.start_row, t.end_row);
  const std::uint32_t first_body = t.has_headers ? top + 1 : top;
  const std::uint32_t last_body = t.has_totals ? (bottom == 0 ? 0 : bottom - 1) : bottom;
  const bool has_body = first_body <= last_body;

  std::vector<RowSpan> spans;
  if (this_row) {
    if (!current_row) return std::nullopt;
    spans.push_back({*current_row, *current_row});
  } else if (!items.empty()) {
    using formula::SpecialItem;
    if (std::find(items.begin(), items.end(), SpecialItem::All) != items.end()) {
      spans.push_back({top, bottom});
    } else {
      for (SpecialItem item : items) {
        switch (item) {
          case SpecialItem::Data:
            if (has_body) spans.push_back({first_body, last_body});
            break;
          case SpecialItem::Headers:
            if (t.has_headers) spans.push_back({top, top});
            break;
          case SpecialItem::Totals:
            if (t.has_totals) spans.push_back({bottom, bottom});
            break;
          case SpecialItem::ThisRow:
            if (!current_row) return std::nullopt;
            spans.push_back({*current_row, *current_row});
            break;
          case SpecialItem::All:
            break;
        }
      }
      std::stable_sort(spans.begin(), spans.end(), [](const RowSpan& a, const RowSpan& b) { return a.first < b.first; });
      std::vector<RowSpan> merged;
      for (const RowSpan& s : spans) {
        if (!merged.empty() && std::uint64_t{s.first} <= std::uint64_t{merged.back().last} + 1)
          merged.back().last = std::max(merged.back().last, s.last);
        else
          merged.push_back(s);
      }
      spans = std::move(merged);
      if (spans.empty()) return std::vector<StructuredRefSpan>{};
    }
  } else {
    if (!has_body) return std::vector<StructuredRefSpan>{};
    spans.push_back({first_body, last_body});
  }

  std::vector<std::uint32_t> cols;
  if (column_specs.empty()) {
    for (std::uint64_t c = t.start_col; c <= t.end_col; ++c) cols.push_back(static_cast<std::uint32_t>(c));
  } else {
    for (const auto* s : column_specs) {
      if (const auto* c = std::get_if<spec::Column>(s)) {
        auto i = column_index(t, c->name);
        if (!i) return std::nullopt;
        cols.push_back(t.start_col + *i);
      } else {
        const auto& r = std::get<spec::ColumnRange>(*s);
        auto a = column_index(t, r.start), b = column_index(t, r.end);
        if (!a || !b) return std::nullopt;
        for (std::uint32_t i = std::min(*a, *b); i <= std::max(*a, *b); ++i) cols.push_back(t.start_col + i);
      }
    }
    std::vector<std::uint32_t> unique;
    for (std::uint32_t c : cols)
      if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    cols = std::move(unique);
  }
  std::vector<StructuredRefSpan> out;
  out.reserve(spans.size());
  for (const RowSpan& s : spans) out.push_back({s.first, s.last, cols});
  return out;
}

const model::TableDef* find_referenced_table(const mirror::CellMirror& mirror, std::string_view table_name,
                                             base::SheetId sheet, std::optional<base::GridPos> cell) {
  if (!table_name.empty()) return mirror.find_table_def(table_name);
  if (!cell) return nullptr;
  for (const model::TableDef& t : mirror.table_defs()) {
    if (t.sheet != sheet) continue;
    const std::uint32_t r0 = std::min(t.start_row, t.end_row), r1 = std::max(t.start_row, t.end_row);
    const std::uint32_t c0 = std::min(t.start_col, t.end_col), c1 = std::max(t.start_col, t.end_col);
    if (r0 <= cell->row && cell->row <= r1 && c0 <= cell->col && cell->col <= c1) return &t;
  }
  return nullptr;
}

}  // namespace table
