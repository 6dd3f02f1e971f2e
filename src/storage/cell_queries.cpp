#include "storage/cell_queries.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "crdt/doc.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/cell_editing.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

using values::CellValue;
namespace key = document::key;

// An order element as text; none for another kind.
std::optional<std::string> text_at(const crdt::ArrayRef& array, std::size_t i) {
  const crdt::Out out = array.get(i);
  const crdt::Any* any = crdt::as_any(out);
  if (any && any->is<std::string>()) return any->as<std::string>();
  return std::nullopt;
}

// A stored formula as the reports give it: without the "=" the document keeps.
std::optional<std::string> formula_at(const crdt::MapRef& entry) {
  auto f = string_at(entry, key::kFormula);
  if (f && f->starts_with('=')) f->erase(0, 1);
  return f;
}

std::optional<crdt::MapRef> sheet_map_of(const StorageEngine& engine, base::SheetId sheet) {
  return document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
}

// A stored cell entry, the parts the reports show.
struct CellDataView {
  base::CellId id;
  std::uint32_t row = 0, col = 0;
  CellValue raw;
  std::optional<std::string> formula, hyperlink, note;
  bool formula_last = false;  // a registered formula added after the stored parts
};

std::optional<CellDataView> read_cell_data_view(const crdt::MapRef& cells, base::CellId id, std::uint32_t row,
                                                std::uint32_t col) {
  auto entry = crdt::as_map(cells.get(base::id_hex(id)));
  if (!entry) return std::nullopt;
  CellDataView v{id, row, col, document::read_cell_value(*entry), formula_at(*entry),
                 string_at(*entry, key::kHyperlink), string_at(*entry, key::kNote)};
  return v;
}

void write_cell_data_view(json::TextWriter& w, const CellDataView& v) {
  w.begin_object();
  w.key("cell_id");
  w.string(base::id_hex(v.id));
  w.key("row");
  w.uinteger(v.row);
  w.key("col");
  w.uinteger(v.col);
  if (!v.raw.is_null()) {
    w.key("raw");
    write_typed_value(w, v.raw);
  }
  auto opt = [&w](std::string_view k, const std::optional<std::string>& s) {
    if (!s) return;
    w.key(k);
    w.string(*s);
  };
  if (!v.formula_last) opt("formula", v.formula);
  opt("hyperlink", v.hyperlink);
  opt("note", v.note);
  if (v.formula_last) opt("formula", v.formula);
  w.end_object();
}

std::string view_json(const CellDataView& v) {
  std::string out;
  json::TextWriter w(out);
  write_cell_data_view(w, v);
  return out;
}

// Row and column numbers of stored id texts: through the grid index when the
// sheet has one, else through the document's orders (first place of a text).
class PlaceResolver {
 public:
  static std::optional<PlaceResolver> of(const StorageEngine& engine, base::SheetId sheet, const crdt::MapRef& sm) {
    PlaceResolver r;
    r.grid_ = engine.grid(sheet);
    if (r.grid_) return r;
    auto rows = document::get_row_order_array(sm);
    auto cols = document::get_col_order_array(sm);
    if (!rows || !cols) return std::nullopt;
    r.rows_ = document::index_id_order(*rows);
    r.cols_ = document::index_id_order(*cols);
    return r;
  }
  std::optional<base::GridPos> place(std::string_view pos_text) const {
    auto halves = document::split_grid_key(pos_text);
    if (!halves) return std::nullopt;
    auto row = row_of(halves->first);
    auto col = col_of(halves->second);
    if (!row || !col) return std::nullopt;
    return base::GridPos{*row, *col};
  }

 private:
  std::optional<std::uint32_t> row_of(const std::string& text) const {
    if (grid_) {
      auto id = base::parse_id_hex(text);
      return id ? grid_->row_of(base::RowId(*id)) : std::nullopt;
    }
    return rows_.find(text);
  }
  std::optional<std::uint32_t> col_of(const std::string& text) const {
    if (grid_) {
      auto id = base::parse_id_hex(text);
      return id ? grid_->col_of(base::ColId(*id)) : std::nullopt;
    }
    return cols_.find(text);
  }

  const base::GridIndex* grid_ = nullptr;
  document::IdTextIndex rows_, cols_;
};

// "value" (left out when empty) and "formula" of the stored entry, if any.
void write_stored_parts(json::TextWriter& w, const crdt::MapRef& cells, std::string_view id_text) {
  auto entry = crdt::as_map(cells.get(id_text));
  if (!entry) return;
  const CellValue v = document::read_cell_value(*entry);
  if (!v.is_null()) {
    w.key("value");
    write_typed_value(w, v);
  }
  if (auto f = formula_at(*entry)) {
    w.key("formula");
    w.string(*f);
  }
}

struct Span {
  std::uint32_t lo = 0, hi = 0;
};
Span ordered(std::uint32_t a, std::uint32_t b) { return a <= b ? Span{a, b} : Span{b, a}; }

// Positions of the rectangle inside the index's rows and columns; none when
// they share none.
std::optional<std::pair<Span, Span>> clip_to_grid(const base::GridIndex& grid, const CellRectQuery& rect) {
  const Span rows = ordered(rect.start_row, rect.end_row), cols = ordered(rect.start_col, rect.end_col);
  const std::size_t nr = grid.row_ids().size(), nc = grid.col_ids().size();
  if (rows.lo >= nr || cols.lo >= nc) return std::nullopt;
  return std::pair{Span{rows.lo, static_cast<std::uint32_t>(std::min<std::size_t>(rows.hi, nr - 1))},
                   Span{cols.lo, static_cast<std::uint32_t>(std::min<std::size_t>(cols.hi, nc - 1))}};
}

}  // namespace

std::expected<void, values::ComputeError> check_listed_positions(std::uint64_t positions) {
  if (positions <= kMaxListedPositions) return {};
  return std::unexpected(values::ComputeError::invalid_input(
      "Range too large: " + std::to_string(positions) + " positions exceed the limit of 2000000"));
}

void write_typed_value(json::Sink& w, const CellValue& value) {
  w.begin_object();
  w.key("type");
  switch (value.tag()) {
    case values::ValueTag::Number:
      w.string("number");
      w.key("value");
      w.number(value.as_number());  // the writer gives null when not finite
      break;
    case values::ValueTag::Text:
      w.string("text");
      w.key("value");
      w.string(value.text_view());
      break;
    case values::ValueTag::Boolean:
      w.string("boolean");
      w.key("value");
      w.boolean(value.as_boolean());
      break;
    case values::ValueTag::Error:
      w.string("error");
      w.key("value");
      w.string(values::error_text(value.error_kind()));
      break;
    case values::ValueTag::Array:
      w.string("array");
      break;
    case values::ValueTag::Null:
      w.string("null");
      break;
  }
  w.end_object();
}

std::string typed_value_json(const CellValue& value) {
  std::string out;
  json::TextWriter w(out);
  write_typed_value(w, value);
  return out;
}

std::string get_cell_data(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  std::optional<CellDataView> view;
  if (auto sm = sheet_map_of(engine, sheet)) {
    auto rows = document::get_row_order_array(*sm);
    auto cols = document::get_col_order_array(*sm);
    auto grid = document::get_sheet_cell_grid(*sm);
    auto cells = crdt::as_map(sm->get(key::kCells));
    if (rows && cols && grid && cells && row < rows->size() && col < cols->size()) {
      auto row_text = text_at(*rows, row);
      auto col_text = text_at(*cols, col);
      if (row_text && col_text)
        if (auto stored = document::grid_cell_id_text(*grid, *row_text, *col_text))
          if (auto id = base::parse_id_hex(*stored)) view = read_cell_data_view(*cells, base::CellId(*id), row, col);
    }
  }
  if (view) {
    if (engine.scheduler)
      if (auto it = engine.scheduler->formula_texts.find(view->id); it != engine.scheduler->formula_texts.end()) {
        std::string_view f = it->second;
        if (f.starts_with('=')) f.remove_prefix(1);
        view->formula_last = !view->formula;
        view->formula = std::string(f);
      }
    return view_json(*view);
  }
  const CellValue* v = engine.mirror->value_at(sheet, row, col);
  if (!v || v->is_null()) return "null";
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("cell_id");
  w.null();
  w.key("row");
  w.uinteger(row);
  w.key("col");
  w.uinteger(col);
  w.key("value");
  write_typed_value(w, *v);
  w.end_object();
  return out;
}

std::string get_cell_data_by_id_hex(const StorageEngine& engine, base::SheetId sheet, std::string_view cell_id_hex) {
  auto id = base::parse_id_hex(cell_id_hex);
  if (!id) return "null";
  auto sm = sheet_map_of(engine, sheet);
  if (!sm) return "null";
  auto cell_pos = crdt::as_map(sm->get(key::kCellPos));
  auto cells = crdt::as_map(sm->get(key::kCells));
  if (!cell_pos || !cells) return "null";
  auto pos_text = string_at(*cell_pos, base::id_hex(*id));
  if (!pos_text) return "null";
  auto resolver = PlaceResolver::of(engine, sheet, *sm);
  if (!resolver) return "null";
  auto at = resolver->place(*pos_text);
  if (!at) return "null";
  auto view = read_cell_data_view(*cells, base::CellId(*id), at->row, at->col);
  return view ? view_json(*view) : "null";
}

std::string get_raw_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  if (engine.scheduler)
    if (auto id = engine.mirror->cell_id_at(sheet, row, col))
      if (auto it = engine.scheduler->formula_texts.find(*id); it != engine.scheduler->formula_texts.end())
        return it->second.starts_with('=') ? it->second : "=" + it->second;
  return read_cell_at(engine, sheet, row, col);
}

std::string get_effective_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                std::uint32_t col) {
  const CellValue* v = engine.mirror->value_at(sheet, row, col);
  return v && !v->is_null() ? typed_value_json(*v) : "null";
}

std::uint64_t get_cell_count(const StorageEngine& engine, base::SheetId sheet) {
  auto sm = sheet_map_of(engine, sheet);
  if (!sm) return 0;
  auto cells = crdt::as_map(sm->get(key::kCells));
  return cells ? cells->size() : 0;
}

std::string get_cells_in_range(const StorageEngine& engine, base::SheetId sheet, const CellRectQuery& rect) {
  const base::GridIndex* grid = engine.grid(sheet);
  auto sm = sheet_map_of(engine, sheet);
  std::optional<crdt::MapRef> cell_grid = sm ? document::get_sheet_cell_grid(*sm) : std::nullopt;
  auto clipped = grid && cell_grid ? clip_to_grid(*grid, rect) : std::nullopt;
  if (!clipped) return "[]";
  const auto [rows, cols] = *clipped;
  const std::uint64_t area = std::uint64_t{rows.hi - rows.lo + 1} * (cols.hi - cols.lo + 1);

  std::vector<std::tuple<std::uint32_t, std::uint32_t, base::CellId>> found;
  if (area <= cell_grid->size()) {
    std::vector<std::string> col_texts;
    for (std::uint32_t c = cols.lo; c <= cols.hi; ++c) col_texts.push_back(base::id_hex(grid->col_ids()[c]));
    for (std::uint32_t r = rows.lo; r <= rows.hi; ++r) {
      const std::string row_text = base::id_hex(grid->row_ids()[r]);
      for (std::uint32_t c = cols.lo; c <= cols.hi; ++c)
        if (auto stored = document::grid_cell_id_text(*cell_grid, row_text, col_texts[c - cols.lo]))
          if (auto id = base::parse_id_hex(*stored)) found.emplace_back(r, c, base::CellId(*id));
    }
  } else {
    // A rectangle larger than the sheet's stored cells: walk the stored cells.
    // Only keys in the index's own id texts name a position, as above.
    for (const std::string& k : cell_grid->keys()) {
      auto halves = document::split_grid_key(k);
      if (!halves) continue;
      auto row_id = base::parse_id_hex(halves->first);
      auto col_id = base::parse_id_hex(halves->second);
      if (!row_id || !col_id) continue;
      auto r = grid->row_of(base::RowId(*row_id));
      auto c = grid->col_of(base::ColId(*col_id));
      if (!r || !c || *r < rows.lo || *r > rows.hi || *c < cols.lo || *c > cols.hi) continue;
      if (halves->first != base::id_hex(*row_id) || halves->second != base::id_hex(*col_id)) continue;
      if (auto stored = string_at(*cell_grid, k))
        if (auto id = base::parse_id_hex(*stored)) found.emplace_back(*r, *c, base::CellId(*id));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
  }
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (const auto& f : found) w.string(base::id_hex(std::get<2>(f)));
  w.end_array();
  return out;
}

std::expected<std::string, values::ComputeError> get_cells_in_range_yrs(const StorageEngine& engine,
                                                                        base::SheetId sheet,
                                                                        const CellRectQuery& rect) {
  const Span rows = ordered(rect.start_row, rect.end_row), cols = ordered(rect.start_col, rect.end_col);
  const std::uint64_t area = (std::uint64_t{rows.hi} - rows.lo + 1) * (std::uint64_t{cols.hi} - cols.lo + 1);
  if (auto ok = check_listed_positions(area); !ok) return std::unexpected(ok.error());

  const base::GridIndex* grid = engine.grid(sheet);
  auto sm = sheet_map_of(engine, sheet);
  std::optional<crdt::MapRef> cell_grid = sm ? document::get_sheet_cell_grid(*sm) : std::nullopt;
  std::optional<crdt::MapRef> cells = sm ? crdt::as_map(sm->get(key::kCells)) : std::nullopt;
  const bool readable = grid && cell_grid && cells;
  const std::size_t nr = grid ? grid->row_ids().size() : 0, nc = grid ? grid->col_ids().size() : 0;

  std::vector<std::optional<std::string>> col_texts;
  for (std::uint64_t c = cols.lo; c <= cols.hi; ++c)
    col_texts.push_back(readable && c < nc ? std::optional(base::id_hex(grid->col_ids()[c])) : std::nullopt);

  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (std::uint64_t r = rows.lo; r <= rows.hi; ++r) {
    const std::optional<std::string> row_text =
        readable && r < nr ? std::optional(base::id_hex(grid->row_ids()[r])) : std::nullopt;
    for (std::uint64_t c = cols.lo; c <= cols.hi; ++c) {
      const auto& col_text = col_texts[c - cols.lo];
      std::optional<std::string> stored;
      std::optional<base::Id128> id;
      if (row_text && col_text) stored = document::grid_cell_id_text(*cell_grid, *row_text, *col_text);
      if (stored) id = base::parse_id_hex(*stored);
      w.begin_object();
      if (id) {
        w.key("cell_id");
        w.string(base::id_hex(*id));
      }
      w.key("row");
      w.uinteger(r);
      w.key("col");
      w.uinteger(c);
      w.key("has_data");
      w.boolean(id.has_value());
      if (id)
        write_stored_parts(w, *cells, *stored);
      w.end_object();
    }
  }
  w.end_array();
  return out;
}

std::string get_all_cells_yrs(const StorageEngine& engine, base::SheetId sheet) {
  auto sm = sheet_map_of(engine, sheet);
  if (!sm) return "[]";
  auto cell_pos = crdt::as_map(sm->get(key::kCellPos));
  auto cells = crdt::as_map(sm->get(key::kCells));
  if (!cell_pos || !cells) return "[]";
  auto resolver = PlaceResolver::of(engine, sheet, *sm);
  if (!resolver) return "[]";
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (const std::string& k : cell_pos->keys()) {
    auto pos_text = string_at(*cell_pos, k);
    if (!pos_text) continue;
    auto at = resolver->place(*pos_text);
    auto id = base::parse_id_hex(k);
    if (!at || !id) continue;
    w.begin_object();
    w.key("cell_id");
    w.string(base::id_hex(*id));
    w.key("row");
    w.uinteger(at->row);
    w.key("col");
    w.uinteger(at->col);
    write_stored_parts(w, *cells, k);
    w.end_object();
  }
  w.end_array();
  return out;
}

}  // namespace storage
