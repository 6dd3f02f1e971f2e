#include "eval/structured_ref.h"

#include <algorithm>

#include "base/ascii.h"

namespace eval {

namespace {

namespace spec = formula::spec;

std::optional<std::uint32_t> column_index(const mirror::TableDef& t, const std::string& name) {
  for (std::size_t i = 0; i < t.columns.size(); ++i)
    if (base::ascii_iequals(t.columns[i], name)) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<StructuredRefSpan>> resolve_structured_ref(
    const std::vector<formula::StructuredRefSpecifier>& specifiers, const mirror::TableDef& t,
    std::optional<std::uint32_t> current_row) {
  if (specifiers.empty()) return std::nullopt;
  const std::uint32_t top = std::min(t.start_row, t.end_row);
  const std::uint32_t bottom = std::max(t.start_row, t.end_row);
  const std::uint32_t body_first = t.has_headers ? top + 1 : top;
  const std::uint32_t body_last = t.has_totals ? (bottom == 0 ? 0 : bottom - 1) : bottom;
  const bool has_body = body_first <= body_last;

  bool this_row = false, has_columns = false;
  std::vector<formula::SpecialItem> items;
  for (const auto& s : specifiers) {
    if (std::holds_alternative<spec::ThisRow>(s)) this_row = true;
    else if (const auto* sp = std::get_if<spec::Special>(&s)) items.push_back(sp->item);
    else has_columns = true;
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
  if (this_row) {
    if (!current_row) return std::nullopt;
    rows.emplace_back(*current_row, *current_row);
  } else if (!items.empty()) {
    if (std::find(items.begin(), items.end(), formula::SpecialItem::All) != items.end()) {
      rows.emplace_back(top, bottom);
    } else {
      for (formula::SpecialItem item : items) {
        switch (item) {
          case formula::SpecialItem::Data:
            if (has_body) rows.emplace_back(body_first, body_last);
            break;
          case formula::SpecialItem::Headers:
            if (t.has_headers) rows.emplace_back(top, top);
            break;
          case formula::SpecialItem::Totals:
            if (t.has_totals) rows.emplace_back(bottom, bottom);
            break;
          case formula::SpecialItem::ThisRow:
            if (!current_row) return std::nullopt;
            rows.emplace_back(*current_row, *current_row);
            break;
          case formula::SpecialItem::All:
            break;
        }
      }
      std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first < b.first; });
      std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
      for (const auto& r : rows) {
        if (!merged.empty() && std::uint64_t{r.first} <= std::uint64_t{merged.back().second} + 1) {
          merged.back().second = std::max(merged.back().second, r.second);
        } else {
          merged.push_back(r);
        }
      }
      rows = std::move(merged);
      if (rows.empty()) return std::vector<StructuredRefSpan>{};
    }
  } else {
    if (!has_body) return std::vector<StructuredRefSpan>{};
    rows.emplace_back(body_first, body_last);
  }

  std::vector<std::uint32_t> columns;
  if (!has_columns) {
    for (std::uint64_t c = t.start_col; c <= t.end_col; ++c) columns.push_back(static_cast<std::uint32_t>(c));
  } else {
    for (const auto& s : specifiers) {
      if (const auto* c = std::get_if<spec::Column>(&s)) {
        auto i = column_index(t, c->name);
        if (!i) return std::nullopt;
        columns.push_back(t.start_col + *i);
      } else if (const auto* r = std::get_if<spec::ColumnRange>(&s)) {
        auto a = column_index(t, r->start);
        auto b = column_index(t, r->end);
        if (!a || !b) return std::nullopt;
        for (std::uint32_t i = std::min(*a, *b); i <= std::max(*a, *b); ++i) columns.push_back(t.start_col + i);
      }
    }
    std::vector<std::uint32_t> unique;
    for (std::uint32_t c : columns)
      if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    columns = std::move(unique);
  }

  std::vector<StructuredRefSpan> out;
  for (const auto& [first, last] : rows) out.push_back({first, last, columns});
  return out;
}

std::optional<ResolvedTableArea> resolve_structured_reference(const formula::StructuredRef& ref,
                                                              const mirror::CellMirror& mirror,
                                                              std::optional<std::uint32_t> current_row) {
  const mirror::TableDef* table = mirror.find_table_def(ref.table_name);
  if (!table) return std::nullopt;
  auto spans = resolve_structured_ref(ref.specifiers, *table, current_row);
  if (!spans) return std::nullopt;
  return ResolvedTableArea{table->sheet, std::move(*spans)};
}

}  // namespace eval
