#include "storage/range_queries.h"

#include <algorithm>

#include "crdt/doc.h"
#include "document/cell_entry.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "json/writer.h"
#include "mirror/sheet_names.h"
#include "storage/cell_display.h"
#include "storage/data_extent.h"
#include "storage/filled_cells.h"
#include "storage/merges.h"
#include "storage/sheet_meta.h"
#include "values/cell_value_json.h"
#include "values/number_display.h"

namespace storage {
namespace {

using values::CellValue;
namespace key = document::key;

void write_rect(json::TextWriter& w, std::uint32_t sr, std::uint32_t sc, std::uint32_t er, std::uint32_t ec) {
  w.key("startRow");
  w.uinteger(sr);
  w.key("startCol");
  w.uinteger(sc);
  w.key("endRow");
  w.uinteger(er);
  w.key("endCol");
  w.uinteger(ec);
}

std::expected<void, values::ComputeError> write_range_result(json::TextWriter& w, StorageEngine& engine,
                                                             base::SheetId sheet, const WalkRect& rect) {
  w.begin_object();
  w.key("cells");
  w.begin_array();
  // Hyperlinks by the cell at each position, from the sheet's cells map read once.
  const base::GridIndex* grid = engine.grid(sheet);
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  std::optional<crdt::MapRef> cells = sm ? crdt::as_map(sm->get(key::kCells)) : std::nullopt;
  auto walked = walk_range(engine, sheet, rect, {}, [&](const WalkedCell& cell) {
    w.begin_object();
    w.key("row");
    w.uinteger(cell.row);
    w.key("col");
    w.uinteger(cell.col);
    w.key("cellId");
    w.string(cell.id ? base::id_hex(*cell.id) : std::string{});
    w.key("value");
    values::write_cell_value(w, cell.value);
    if (cell.formula) {
      w.key("formula");
      w.string(*cell.formula);
    }
    if (!cell.display.empty()) {
      w.key("formatted");
      w.string(cell.display);
    }
    w.key("format");
    w.raw(model::write_cell_format_json(cell.format));
    if (!cell.by_position && cells)
      if (auto own = grid->cell_at(cell.row, cell.col))
        if (auto entry = crdt::as_map(cells->get(base::id_hex(*own))))
          if (auto link = string_at(*entry, key::kHyperlink)) {
            w.key("hyperlinkUrl");
            w.string(*link);
          }
    w.end_object();
  });
  if (!walked) return walked;
  w.end_array();
  w.key("merges");
  w.begin_array();
  if (!rect.empty())
    for (const MergedRange& m : merges_in_range(engine, sheet, {rect.start_row, rect.start_col, rect.end_row, rect.end_col})) {
      w.begin_object();
      write_rect(w, m.start_row, m.start_col, m.end_row, m.end_col);
      w.end_object();
    }
  w.end_array();
  w.end_object();
  return {};
}

std::string fallback_display(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number:
      return values::plain_number_text(v.as_number());
    case values::ValueTag::Text:
      return std::string(v.text_view());
    case values::ValueTag::Boolean:
      return v.as_boolean() ? "TRUE" : "FALSE";
    case values::ValueTag::Error:
      return std::string(values::error_text(v.error_kind()));
    default:
      return {};
  }
}

}  // namespace

std::expected<std::string, values::ComputeError> query_range(StorageEngine& engine, base::SheetId sheet,
                                                             const WalkRect& rect) {
  std::string out;
  json::TextWriter w(out);
  if (auto ok = write_range_result(w, engine, sheet, rect); !ok) return std::unexpected(ok.error());
  return out;
}

std::expected<std::string, values::ComputeError> get_range_with_identity(StorageEngine& engine, base::SheetId sheet,
                                                                         const WalkRect& rect) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  auto walked = walk_range(engine, sheet, rect, {.formatted_empty = false}, [&](const WalkedCell& cell) {
    w.begin_object();
    w.key("cellId");
    w.string(cell.id ? base::id_hex(*cell.id) : std::string{});
    w.key("row");
    w.uinteger(cell.row);
    w.key("col");
    w.uinteger(cell.col);
    w.key("value");
    if (cell.value.is_error()) values::write_cell_value(w, CellValue::text(values::error_text(cell.value.error_kind())));
    else values::write_cell_value(w, cell.value);
    if (cell.formula) {
      w.key("formulaText");
      w.string(*cell.formula);
    }
    w.key("displayString");
    w.string(cell.display.empty() ? fallback_display(cell.value) : cell.display);
    w.end_object();
  });
  if (!walked) return std::unexpected(walked.error());
  w.end_array();
  return out;
}

const json::RecordSpec<BatchRangeRequest>& json_spec(json::Tag<BatchRangeRequest>) {
  using json::field;
  static const json::RecordSpec<BatchRangeRequest> spec("BatchRangeRequest", {
      field("sheetName", &BatchRangeRequest::sheet_name),
      field("startRow", &BatchRangeRequest::start_row),
      field("startCol", &BatchRangeRequest::start_col),
      field("endRow", &BatchRangeRequest::end_row),
      field("endCol", &BatchRangeRequest::end_col),
  });
  return spec;
}

std::expected<BatchRangeRequests, json::Error> read_argument_record(std::type_identity<BatchRangeRequests>,
                                                                    json::Cursor& c) {
  auto items = json::read<std::vector<BatchRangeRequest>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return BatchRangeRequests{std::move(*items)};
}

std::expected<std::string, values::ComputeError> query_ranges(StorageEngine& engine,
                                                              const BatchRangeRequests& requests) {
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("entries");
  w.begin_array();
  for (const BatchRangeRequest& req : requests.items) {
    w.begin_object();
    auto sheet = mirror::resolve_sheet_id_by_name(*engine.mirror, req.sheet_name);
    if (!sheet) {
      w.key("status");
      w.string("error");
      w.key("message");
      w.string("Sheet not found: " + req.sheet_name);
      w.end_object();
      continue;
    }
    std::optional<WalkRect> rect;
    if (req.start_row && req.start_col && req.end_row && req.end_col)
      rect = WalkRect{*req.start_row, *req.start_col, *req.end_row, *req.end_col};
    else
      rect = sheet_data_bounds(engine, *sheet);
    std::string name = req.sheet_name;
    if (rect)
      if (auto meta = read_sheet_meta(engine.storage, *sheet); meta && !meta->name.empty()) name = meta->name;
    const WalkRect r = rect.value_or(WalkRect{});
    w.key("status");
    w.string("ok");
    w.key("sheetId");
    w.string(base::id_hex(*sheet));
    w.key("sheetName");
    w.string(name);
    write_rect(w, r.start_row, r.start_col, r.end_row, r.end_col);
    w.key("result");
    if (!rect) {
      w.raw(R"({"cells":[],"merges":[]})");
    } else if (auto ok = write_range_result(w, engine, *sheet, r); !ok) {
      return std::unexpected(ok.error());
    }
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

WalkRect current_region(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto filled = FilledCells::read(engine, sheet);
  return filled ? current_region(*filled, row, col) : WalkRect{row, col, row, col};
}

WalkRect current_region(const FilledCells& filled, std::uint32_t row, std::uint32_t col) {
  WalkRect region{row, col, row, col};
  auto in_row = [&](std::uint32_t r, std::uint32_t lo, std::uint32_t hi) { return filled.any_in_row(r, lo, hi); };
  auto in_col = [&](std::uint32_t c, std::uint32_t lo, std::uint32_t hi) { return filled.any_in_col(c, lo, hi); };
  if (!filled.at(row, col)) {
    const bool near = (row > 0 && filled.at(row - 1, col)) || (row < kRegionMaxRow && filled.at(row + 1, col)) ||
                      (col > 0 && filled.at(row, col - 1)) || (col < kRegionMaxCol && filled.at(row, col + 1));
    if (!near) return region;
  }
  std::uint32_t& t = region.start_row;
  std::uint32_t& l = region.start_col;
  std::uint32_t& b = region.end_row;
  std::uint32_t& e = region.end_col;
  for (bool changed = true; changed;) {
    changed = false;
    if (t > 0 && in_row(t - 1, l, e)) --t, changed = true;
    if (b < kRegionMaxRow && in_row(b + 1, l, e)) ++b, changed = true;
    if (l > 0 && in_col(l - 1, t, b)) --l, changed = true;
    if (e < kRegionMaxCol && in_col(e + 1, t, b)) ++e, changed = true;
  }
  return region;
}

std::string rect_json(const WalkRect& r) {
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  write_rect(w, r.start_row, r.start_col, r.end_row, r.end_col);
  w.end_object();
  return out;
}

std::string current_region_json(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                std::uint32_t col) {
  return rect_json(current_region(engine, sheet, row, col));
}

}  // namespace storage
