#include "mirror/consistency.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "mirror/cell_mirror.h"
#include "mirror/sheet_names.h"

namespace mirror {

namespace {
// Same content: what two reads must agree on.
bool same_value(const CellValue* a, const CellValue* b) {
  if (!a || !b) return a == b;
  if (a == b) return true;
  if (a->tag() != b->tag()) return false;
  switch (a->tag()) {
    case values::ValueTag::Number:
      return std::bit_cast<std::uint64_t>(a->as_number()) == std::bit_cast<std::uint64_t>(b->as_number());
    case values::ValueTag::Text:
      return a->text_view() == b->text_view();
    case values::ValueTag::Boolean:
      return a->as_boolean() == b->as_boolean();
    case values::ValueTag::Error:
      return a->error_kind() == b->error_kind() && a->error_message() == b->error_message();
    case values::ValueTag::Null:
      return true;
    case values::ValueTag::Array:
      return &a->as_array() == &b->as_array();
  }
  return false;
}

std::string cell_text(CellId c) { return base::id_hex(c); }
std::string sheet_text(SheetId s) { return base::id_hex(s); }

void check_sheet(const CellMirror& m, const SheetMirror& sm, std::vector<std::string>& out) {
  const std::string st = sheet_text(sm.id);
  for (const auto& [cell, pos] : sm.ids) {
    if (!sm.records.contains(cell))
      out.push_back(fmt::format("sheet {}: cell {} has a position but no record", st, cell_text(cell)));
    auto p = sm.positions.find(pos);
    if (!p || *p != cell)
      out.push_back(fmt::format("sheet {}: cell {} at ({}, {}) is not the cell placed there", st, cell_text(cell),
                                pos.row, pos.col));
    if (pos.row >= sm.cell_rows || pos.col >= sm.cell_cols)
      out.push_back(fmt::format("sheet {}: cell {} lies outside the cell extent", st, cell_text(cell)));
  }
  sm.positions.for_each([&](GridPos pos, CellId cell) {
    const CellMirror::CellPlace* p = m.place_of(cell);
    if (!p || !p->placed() || !(GridPos{p->row, p->col} == pos) || m.sheet_of(cell) != sm.id)
      out.push_back(fmt::format("sheet {}: position ({}, {}) names cell {} placed elsewhere", st, pos.row, pos.col,
                                cell_text(cell)));
  });
  for (const auto& [cell, rec] : sm.loose) {
    const CellMirror::CellPlace* p = m.place_of(cell);
    if (!p || m.sheet_of(cell) != sm.id)
      out.push_back(fmt::format("sheet {}: cell {} is not indexed to its sheet", st, cell_text(cell)));
    else if (!p->loose())
      out.push_back(fmt::format("sheet {}: cell {} has a side record and a slotted one", st, cell_text(cell)));
  }
  for (std::size_t c = 0; c < sm.columns.size(); ++c) {
    const ColumnVec& cv = sm.columns[c];
    if (cv.formulas.size() > cv.values.size())
      out.push_back(fmt::format("sheet {}: column {} has formulas past its slots", st, c));
    for (std::size_t r = 0; r < cv.formulas.size(); ++r) {
      if (!cv.formulas[r]) continue;
      auto p = sm.positions.find(GridPos{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
      const CellMirror::CellPlace* place = p ? m.place_of(*p) : nullptr;
      if (!place || place->loose())
        out.push_back(fmt::format("sheet {}: the formula at ({}, {}) is no placed cell's record", st, r, c));
    }
  }
  std::uint32_t present = 0;
  for (std::size_t c = 0; c < sm.columns.size(); ++c) {
    const ColumnVec& cv = sm.columns[c];
    if (!cv.present) {
      if (!cv.values.empty()) out.push_back(fmt::format("sheet {}: column {} holds values without a vector", st, c));
      continue;
    }
    ++present;
    if (cv.values.size() > sm.value_rows)
      out.push_back(fmt::format("sheet {}: column {} is longer than the value extent", st, c));
    if (c >= sm.value_cols && !cv.values.empty())
      out.push_back(fmt::format("sheet {}: column {} lies outside the value extent", st, c));
  }
  for (const auto& [cell, pos] : sm.ids) {
    const ColumnVec* cv = sm.column(pos.col);
    if (sm.unslotted_cells && (!cv || pos.row >= cv->values.size())) continue;
    if (!cv || pos.row >= cv->values.size())
      out.push_back(fmt::format("sheet {}: cell {} has no slot", st, cell_text(cell)));
  }
  for (std::size_t c = 0; c < sm.columns.size(); ++c) {
    const ColumnVec& cv = sm.columns[c];
    if (cv.kinds.size() != cv.values.size()) {
      out.push_back(fmt::format("sheet {}: column {} kinds out of step", st, c));
      continue;
    }
    for (std::size_t r = 0; r < cv.values.size(); ++r) {
      const GridPos pos{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
      auto p = sm.positions.find(pos);
      RecordRef rec = p ? m.record_on(sm, *p) : nullptr;
      bool kind_ok = true;
      if (cv.kinds[r] == SlotKind::Free) {
        kind_ok = !p;
      } else if (cv.kinds[r] == SlotKind::Plain) {
        kind_ok = rec && !rec->has_formula() && !rec->value.is_array() &&
                  (rec->value.is_null() || same_value(&rec->value, &cv.values[r]));
      }
      if (!kind_ok) out.push_back(fmt::format("sheet {}: slot ({}, {}) has the wrong kind", st, r, c));
      if (!same_value(m.value_at(sm.id, pos.row, pos.col), m.value_at_general(sm.id, pos.row, pos.col)))
        out.push_back(fmt::format("sheet {}: fast and general reads differ at ({}, {})", st, r, c));
    }
  }
  if (present != sm.present_columns) out.push_back(fmt::format("sheet {}: column count out of step", st));
}
}  // namespace

std::vector<std::string> check_consistency(const CellMirror& m) {
  std::vector<std::string> out;
  for (const auto& [id, sm] : m.sheets()) {
    if (sm->id != id) out.push_back(fmt::format("sheet {} is filed under {}", sheet_text(sm->id), sheet_text(id)));
    check_sheet(m, *sm, out);
  }
  for (const auto& [cell, sheet] : m.cell_index()) {
    const SheetMirror* sm = m.sheet(sheet);
    if (!sm || !sm->records.contains(cell))
      out.push_back(
          fmt::format("cell {} is indexed to sheet {}, which has no record of it", cell_text(cell), sheet_text(sheet)));
  }
  for (const auto& [key, sheet] : m.sheet_names()) {
    const SheetMirror* sm = m.sheet(sheet);
    if (!sm || sheet_name_key(sm->name) != key)
      out.push_back(
          fmt::format("sheet-name key \"{}\" names sheet {}, which does not carry that name", key, sheet_text(sheet)));
  }
  const ProjectionStore& ps = m.projections();
  std::size_t listed = 0;
  for (const auto& [sheet, list] : ps.by_sheet()) {
    listed += list.size();
    if (list.empty()) out.push_back(fmt::format("sheet {} keeps an empty projection list", sheet_text(sheet)));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ProjectionRect& r = list[i];
      if (i > 0 && (list[i - 1].start_row > r.start_row ||
                    (list[i - 1].start_row == r.start_row && list[i - 1].start_col > r.start_col)))
        out.push_back(fmt::format("sheet {}: projection list out of order", sheet_text(sheet)));
      const Projection* p = ps.projection_of(r.source);
      if (!p || p->sheet != sheet || p->start_row != r.start_row || p->start_col != r.start_col || p->rows != r.rows ||
          p->cols != r.cols)
        out.push_back(fmt::format("sheet {}: projection of {} differs from its source entry", sheet_text(sheet),
                                  cell_text(r.source)));
    }
  }
  if (listed != ps.by_source().size()) out.push_back("projection lists and sources differ in count");
  return out;
}

}  // namespace mirror
