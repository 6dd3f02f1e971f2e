#include "storage/cell_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "base/col_letters.h"
#include "crdt/doc.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "formula/identity.h"
#include "json/writer.h"
#include "mirror/cell_mirror.h"
#include "storage/cell_display.h"
#include "storage/data_extent.h"
#include "storage/formula_conversion.h"
#include "storage/mutation_executor.h"
#include "storage/sheet_meta.h"

namespace storage {

std::string address_of(std::uint32_t row, std::uint32_t col) {
  std::string out;
  base::col_to_letter(out, col);
  out += std::to_string(std::uint64_t{row} + 1);
  return out;
}

namespace {

using values::CellValue;

// One usable pattern of a call, as the caller wrote it beside its compiled form.
struct CompiledPattern {
  std::string text;
  base::Regex re;
  bool dropped = false;  // stopped by a limit once: used no further
};

std::vector<CompiledPattern> compile_patterns(const model::RegexSearchOptions& options,
                                              std::vector<std::string>& errors) {
  std::vector<CompiledPattern> out;
  for (const std::string& p : options.patterns) {
    std::string text = options.case_sensitive ? p : "(?i)" + p;
    if (options.whole_cell) text = "^(?:" + text + ")$";
    auto re = base::Regex::compile(text);
    if (re) out.push_back({p, std::move(*re)});
    else errors.push_back("Pattern '" + p + "': " + re.error());
  }
  return out;
}

// The first live pattern matching the text. A pattern that hits a limit is
// reported once and dropped, so one hostile pattern costs one limit per call.
const CompiledPattern* first_match(std::vector<CompiledPattern>& patterns, std::string_view text,
                                   std::vector<std::string>& errors) {
  for (CompiledPattern& p : patterns) {
    if (p.dropped) continue;
    auto hit = p.re.search(text);
    if (!hit) {
      errors.push_back("Pattern '" + p.text + "': " + hit.error());
      p.dropped = true;
      continue;
    }
    if (*hit) return &p;
  }
  return nullptr;
}

using OnMatch = std::function<void(const WalkedCell&, const std::string& pattern)>;

// One sheet's part of a regex search: its used range narrowed by the options.
std::expected<void, values::ComputeError> search_sheet(StorageEngine& engine, base::SheetId sheet,
                                                       const model::RegexSearchOptions& options,
                                                       std::vector<CompiledPattern>& patterns,
                                                       std::vector<std::string>& errors, const OnMatch& on_match) {
  auto used = sheet_data_bounds(engine, sheet);
  if (!used) return {};
  const WalkRect rect{std::max(used->start_row, options.start_row.value_or(0)),
                      std::max(used->start_col, options.start_col.value_or(0)),
                      std::min(used->end_row, options.end_row.value_or(used->end_row)),
                      std::min(used->end_col, options.end_col.value_or(used->end_col))};
  if (rect.empty()) return {};
  return walk_range(engine, sheet, rect, {.formatted_empty = false}, [&](const WalkedCell& cell) {
    const CompiledPattern* hit = first_match(patterns, cell.display, errors);
    if (!hit && options.include_formulas && cell.formula && !cell.by_position)
      hit = first_match(patterns, *cell.formula, errors);
    if (hit) on_match(cell, hit->text);
  });
}

void write_match_tail(json::TextWriter& w, const WalkedCell& cell, std::string_view sheet_name, bool name_first,
                      const std::string& pattern) {
  if (name_first) {
    w.key("sheetName");
    w.string(sheet_name);
  }
  w.key("row");
  w.uinteger(cell.row);
  w.key("col");
  w.uinteger(cell.col);
  w.key("address");
  w.string(address_of(cell.row, cell.col));
  if (!name_first) {
    w.key("sheetName");
    w.string(sheet_name);
  }
  w.key("value");
  w.string(cell.display);
  w.key("matchedPattern");
  w.string(pattern);
}

struct SearchedSheet {
  std::string hex, name;
};
using WriteMatch = std::function<void(json::TextWriter&, const SearchedSheet&, const WalkedCell&, const std::string&)>;

// {"matches":[...],"errors":[...]} over the sheets in order; a sheet without
// a name is called "" or, when asked, by its id text.
std::expected<std::string, values::ComputeError> run_regex_search(StorageEngine& engine,
                                                                  const model::RegexSearchOptions& options,
                                                                  const std::vector<base::SheetId>& sheets,
                                                                  bool name_by_id, const WriteMatch& write) {
  std::vector<std::string> errors;
  auto patterns = compile_patterns(options, errors);
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("matches");
  w.begin_array();
  if (!patterns.empty())
    for (base::SheetId sheet : sheets) {
      SearchedSheet s{base::id_hex(sheet), {}};
      s.name = read_sheet_name(engine.storage, sheet).value_or(name_by_id ? s.hex : "");
      auto ok = search_sheet(engine, sheet, options, patterns, errors, [&](const WalkedCell& cell, const std::string& p) {
        w.begin_object();
        write(w, s, cell, p);
        w.end_object();
      });
      if (!ok) return std::unexpected(ok.error());
    }
  w.end_array();
  w.key("errors");
  w.begin_array();
  for (const std::string& e : errors) w.string(e);
  w.end_array();
  w.end_object();
  return out;
}

// A number in the standard decimal syntax (a sign, inf, infinity and NaN
// allowed), the whole text and nothing around it.
std::optional<double> parse_number(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), d);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, as the standard reader does.
    const bool tiny = std::abs(std::strtod(std::string(body).c_str(), nullptr)) < 1;
    d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -d : d;
}

void write_positions(std::string& out, std::vector<base::GridPos>& found) {
  std::sort(found.begin(), found.end(), [](const base::GridPos& a, const base::GridPos& b) {
    return std::tie(a.row, a.col) < std::tie(b.row, b.col);
  });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  json::TextWriter w(out);
  w.begin_array();
  for (const base::GridPos& p : found) {
    w.begin_array();
    w.uinteger(p.row);
    w.uinteger(p.col);
    w.end_array();
  }
  w.end_array();
}

// The literal find's hits in row-major order; stops after the first when
// asked. Cells with a formula are passed over when asked.
std::vector<std::pair<base::GridPos, std::string>> literal_finds(const StorageEngine& engine, base::SheetId sheet,
                                                                 const WalkRect& given, const base::Regex& matcher,
                                                                 bool first_only, bool skip_formulas = false) {
  std::vector<std::pair<base::GridPos, std::string>> out;
  const base::GridIndex* grid = engine.grid(sheet);
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!grid || !sm) return out;
  auto cells = crdt::as_map(sm->get(document::key::kCells));
  if (!cells || !document::get_sheet_cell_grid(*sm)) return out;
  const WalkRect rect{std::min(given.start_row, given.end_row), std::min(given.start_col, given.end_col),
                      std::max(given.start_row, given.end_row), std::max(given.start_col, given.end_col)};
  for (const base::GridPos& at : bound_positions(*grid, rect)) {
    auto id = grid->cell_at(at.row, at.col);
    if (!id) continue;
    const std::string hex = base::id_hex(*id);
    auto entry = crdt::as_map(cells->get(hex));
    if (!entry) continue;
    if (skip_formulas && document::read_cell_formula(*cells, hex)) continue;
    const CellValue v = document::read_cell_value(*entry);
    if (v.is_null()) continue;
    std::string text = v.display_text();
    if (text.empty()) continue;
    auto hit = matcher.search(text);
    if (!hit || !*hit) continue;
    out.emplace_back(at, std::move(text));
    if (first_only) break;
  }
  return out;
}

void write_find_match(json::TextWriter& w, const base::GridPos& at, const std::string& text) {
  w.begin_object();
  w.key("row");
  w.uinteger(at.row);
  w.key("col");
  w.uinteger(at.col);
  w.key("address");
  w.string(address_of(at.row, at.col));
  w.key("value");
  w.string(text);
  w.end_object();
}

}  // namespace

std::optional<base::Regex> find_text_matcher(const model::FindInRangeOptions& options) {
  if (options.text.empty()) return std::nullopt;
  std::string text = base::Regex::escape(options.text);
  if (options.whole_cell.value_or(false)) text = "^(?:" + text + ")$";
  auto re = base::Regex::compile(text, {.caseless = !options.case_sensitive.value_or(false)});
  if (!re) return std::nullopt;
  return std::move(*re);
}

std::expected<std::string, values::ComputeError> regex_search(StorageEngine& engine, base::SheetId sheet,
                                                              const model::RegexSearchOptions& options) {
  return run_regex_search(engine, options, {sheet}, false, [](json::TextWriter& w, const SearchedSheet& s,
                                                              const WalkedCell& cell, const std::string& p) {
    write_match_tail(w, cell, s.name, false, p);
  });
}

std::expected<std::string, values::ComputeError> regex_search_all_sheets(StorageEngine& engine,
                                                                         const model::RegexSearchOptions& options) {
  const auto order = read_sheet_order(engine.storage).value_or(std::vector<base::SheetId>{});
  return run_regex_search(engine, options, order, true, [](json::TextWriter& w, const SearchedSheet& s,
                                                           const WalkedCell& cell, const std::string& p) {
    w.key("sheetId");
    w.string(s.hex);
    write_match_tail(w, cell, s.name, true, p);
  });
}

std::string find_in_range(const StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                          const model::FindInRangeOptions& options) {
  auto matcher = find_text_matcher(options);
  if (!matcher) return "null";
  auto hits = literal_finds(engine, sheet, rect, *matcher, true);
  if (hits.empty()) return "null";
  std::string out;
  json::TextWriter w(out);
  write_find_match(w, hits[0].first, hits[0].second);
  return out;
}

std::string find_all_in_range(const StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                              const model::FindInRangeOptions& options) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  if (auto matcher = find_text_matcher(options))
    for (const auto& [at, text] : literal_finds(engine, sheet, rect, *matcher, false)) write_find_match(w, at, text);
  w.end_array();
  return out;
}

std::expected<MutationResult, values::ComputeError> replace_all_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                         const WalkRect& rect,
                                                                         std::string_view replacement,
                                                                         const model::FindInRangeOptions& options) {
  if (!engine.grid(sheet)) return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  std::vector<PositionedCellInput> edits;
  if (auto matcher = find_text_matcher(options))
    for (auto& [at, text] : literal_finds(engine, sheet, rect, *matcher, false, true)) {
      // A limit that stops the replacement leaves the cell as it is.
      auto next = matcher->replace_all_literal(text, replacement);
      if (next && *next != text) edits.push_back({sheet, at.row, at.col, std::move(*next)});
    }
  MutationResult out;
  const auto count = edits.size();
  if (!edits.empty()) {
    // Typed input: one transaction, one undo step, one recalculation.
    auto done = plain_result(execute_mutation(engine, SetCellsByPosition{std::move(edits), false}));
    if (!done) return std::unexpected(std::move(done.error()));
    out = std::move(*done);
  }
  out.data = json::Value::uinteger(count);
  return out;
}

std::optional<WalkRect> read_sheet_cell_positions(const StorageEngine& engine, base::SheetId sheet) {
  return used_bounds(engine, sheet, PropertiesCount::AnyRecord);
}

std::string find_cells_by_value(const StorageEngine& engine, base::SheetId sheet, std::string_view value,
                                const FindBounds& bounds) {
  std::vector<base::GridPos> found;
  const mirror::SheetMirror* sm = engine.mirror->sheet(sheet);
  auto used = sm ? read_sheet_cell_positions(engine, sheet) : std::nullopt;
  if (used) {
    const WalkRect r{bounds.start_row.value_or(used->start_row), bounds.start_col.value_or(used->start_col),
                     bounds.end_row.value_or(used->end_row), bounds.end_col.value_or(used->end_col)};
    const std::optional<double> wanted = parse_number(value);
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    for (const auto& [id, pos] : sm->ids) {
      if (pos.row < r.start_row || pos.row > r.end_row || pos.col < r.start_col || pos.col > r.end_col) continue;
      const CellValue v = cell_value_by_id(engine, sheet, id);
      auto rec = engine.mirror->record_of(id);
      if (v.is_null() && !(rec && rec->has_formula())) continue;
      bool hit = v.display_text() == value;
      if (!hit && wanted) {
        std::optional<double> held;
        if (v.is_number()) held = v.as_number();
        else if (v.is_text()) held = parse_number(v.text_view());
        hit = held && std::abs(*held - *wanted) < kEpsilon;
      }
      if (hit) found.push_back(pos);
    }
  }
  std::string out;
  write_positions(out, found);
  return out;
}

std::string find_cells_by_formula(const StorageEngine& engine, base::SheetId sheet, std::string_view pattern) {
  std::vector<base::GridPos> found;
  auto re = base::Regex::compile(pattern);
  const mirror::SheetMirror* sm = engine.mirror->sheet(sheet);
  if (re && sm)
    for (const auto& [id, pos] : sm->ids) {
      auto rec = engine.mirror->record_on(*sm, id);
      if (!rec || !rec->has_formula()) continue;
      // A match stopped by a limit counts as no match.
      auto hit = re->search(to_a1_display(engine, sheet, *rec->formula));
      if (hit && *hit) found.push_back(pos);
    }
  std::string out;
  write_positions(out, found);
  return out;
}

}  // namespace storage
