#include "table/structured_ref_rewrite.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/col_letters.h"
#include "formula/lexer.h"
#include "formula/render.h"
#include "formula/structured_ref.h"
#include "table/structured_ref.h"

namespace table {
namespace {

using formula::Cursor;
namespace chars = formula::chars;

// End (exclusive) of the quoted stretch opening at text[i]; "qq" stays inside.
std::size_t quoted_end(std::string_view text, std::size_t i) {
  const char q = text[i];
  std::size_t j = i + 1;
  while (j < text.size()) {
    if (text[j] != q) {
      ++j;
    } else if (j + 1 < text.size() && text[j + 1] == q) {
      j += 2;
    } else {
      return j + 1;
    }
  }
  return text.size();
}

bool refers_to(const FoundRef& r, std::string_view table, bool bare_resolves) {
  return r.name.empty() ? bare_resolves : base::ascii_iequals(r.name, table);
}

void write_cell(std::uint32_t row, std::uint32_t col, std::string& out) {
  out += '$';
  base::col_to_letter(out, col);
  out += '$';
  out += std::to_string(std::uint64_t{row} + 1);
}

// The rectangles of the spans, columns of each span in runs of neighbours.
std::optional<std::string> range_text(const std::vector<StructuredRefSpan>& spans, const std::string& prefix) {
  std::vector<std::string> parts;
  for (const StructuredRefSpan& s : spans) {
    if (s.last_row < s.first_row || s.columns.empty()) continue;
    std::vector<std::uint32_t> cols = s.columns;
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    for (std::size_t i = 0; i < cols.size();) {
      std::size_t j = i;
      while (j + 1 < cols.size() && cols[j + 1] == cols[j] + 1) ++j;
      std::string part = prefix;
      write_cell(s.first_row, cols[i], part);
      if (s.first_row != s.last_row || i != j) {
        part += ':';
        write_cell(s.last_row, cols[j], part);
      }
      parts.push_back(std::move(part));
      i = j + 1;
    }
  }
  if (parts.empty()) return std::nullopt;
  if (parts.size() == 1) return parts.front();
  std::string out = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    out += parts[i];
  }
  out += ')';
  return out;
}

}  // namespace

std::optional<std::string> rewrite_structured_refs(
    std::string_view text, const std::function<std::optional<std::string>(const FoundRef&)>& replace) {
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = quoted_end(text, i);
      continue;
    }
    std::size_t name_end = i;
    if (chars::is_name_start(c)) {
      Cursor cur(text.substr(i));
      formula::name_token(cur);
      name_end = i + static_cast<std::size_t>(cur.p - text.data() - i);
      if (name_end >= n || text[name_end] != '[') {
        i = name_end;
        continue;
      }
    } else if (c != '[') {
      ++i;
      continue;
    }
    auto extent = formula::structured_ref_extent(text.substr(name_end));
    if (!extent) {
      i = name_end + 1;
      continue;
    }
    const std::size_t end = name_end + *extent;
    const bool bare = name_end == i;
    // A bracket before a sheet name is a workbook prefix ([Book]Sheet!A1).
    if (bare && end < n && (chars::is_name_char(text[end]) || text[end] == '\'' || text[end] == '!')) {
      i = end;
      continue;
    }
    std::string_view whole = text.substr(i, end - i);
    auto parsed = formula::parse_structured_reference(bare ? "T" + std::string(whole) : std::string(whole));
    if (parsed) {
      if (bare) parsed->table_name.clear();
      if (auto replacement = replace(FoundRef{whole, text.substr(i, name_end - i), *parsed})) {
        out.append(text.substr(copied, i - copied));
        out += *replacement;
        copied = end;
        changed = true;
      }
    }
    i = end;
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

bool formula_mentions_table(std::string_view text, std::string_view table, bool bare_resolves) {
  bool found = false;
  rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    found = found || refers_to(r, table, bare_resolves);
    return std::nullopt;
  });
  return found;
}

std::optional<std::string> rename_table_refs(std::string_view text, std::string_view old_name,
                                             std::string_view new_name) {
  return rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    if (r.name.empty() || !base::ascii_iequals(r.name, old_name)) return std::nullopt;
    std::string out(new_name);
    out.append(r.text.substr(r.name.size()));
    return out;
  });
}

std::optional<std::string> remove_table_refs(std::string_view text, std::string_view table, bool bare_resolves) {
  return rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    if (!refers_to(r, table, bare_resolves)) return std::nullopt;
    return std::string("#REF!");
  });
}

namespace {

// Calls `visit` on every column name the reference spells; true when any matched.
bool names_column(formula::StructuredRef& ref, std::string_view column, const std::function<void(std::string&)>& visit) {
  bool found = false;
  auto check = [&](std::string& name) {
    if (!chars::equals_ascii_ci(name, column)) return;
    found = true;
    visit(name);
  };
  for (auto& s : ref.specifiers) {
    if (auto* c = std::get_if<formula::spec::Column>(&s)) check(c->name);
    else if (auto* r = std::get_if<formula::spec::ColumnRange>(&s)) check(r->start), check(r->end);
  }
  return found;
}

}  // namespace

std::optional<std::string> remove_column_refs(std::string_view text, std::string_view table, std::string_view column,
                                              bool bare_resolves) {
  return rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    if (!refers_to(r, table, bare_resolves)) return std::nullopt;
    formula::StructuredRef ref = r.ref;
    if (!names_column(ref, column, [](std::string&) {})) return std::nullopt;
    return std::string("#REF!");
  });
}

std::optional<std::string> rename_column_refs(std::string_view text, std::string_view table, std::string_view old_column,
                                              std::string_view new_column, bool bare_resolves) {
  return rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    if (!refers_to(r, table, bare_resolves)) return std::nullopt;
    formula::StructuredRef ref = r.ref;
    if (!names_column(ref, old_column, [&](std::string& name) { name = new_column; })) return std::nullopt;
    ref.table_name = std::string(r.name);
    std::string out;
    formula::write_structured_ref(ref, out);
    return out;
  });
}

std::optional<std::string> table_refs_to_range(std::string_view text, const model::TableDef& table,
                                               const RangeSite& site) {
  return rewrite_structured_refs(text, [&](const FoundRef& r) -> std::optional<std::string> {
    if (!refers_to(r, table.name, site.bare_resolves)) return std::nullopt;
    auto spans = resolve_structured_ref(r.ref.specifiers, table, site.row);
    if (!spans) return std::string("#REF!");
    return range_text(*spans, site.sheet_prefix).value_or("#REF!");
  });
}

bool valid_table_name(std::string_view name) {
  Cursor c(name);
  if (!formula::name_token(c) || !c.at_end()) return false;
  // A1-style cell texts (Q1, AB12) read as references, never as names.
  Cursor cell(name);
  auto col = formula::column_letters(cell);
  auto row = col ? formula::row_digits(cell) : std::nullopt;
  return !(col && row && cell.at_end() && *col <= formula::kLastCol + 1 && *row >= 1 && *row <= formula::kLastRow + 1);
}

}  // namespace table
