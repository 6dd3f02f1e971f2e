#include "document/reads.h"

#include <algorithm>
#include <limits>

#include "document/cell_entry.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "formula/identity_refs.h"
#include "values/number_display.h"

namespace document {

namespace {

std::string id_text(base::Id128 id) {
  auto buf = base::encode_id_hex(id);
  return std::string(buf.data(), buf.size());
}

bool is_true(const crdt::Out& out) { return internal::bool_of(out).value_or(false); }

}  // namespace

std::optional<crdt::MapRef> get_sheet_map(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  return crdt::as_map(sheets.get(sheet_id_text));
}

std::optional<crdt::MapRef> get_sheet_submap(const crdt::MapRef& sheets, std::string_view sheet_id_text,
                                             std::string_view key) {
  auto sheet = get_sheet_map(sheets, sheet_id_text);
  if (!sheet) return std::nullopt;
  return crdt::as_map(sheet->get(key));
}

std::optional<crdt::MapRef> get_sheet_cells_map(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  return get_sheet_submap(sheets, sheet_id_text, key::kCells);
}

std::optional<crdt::MapRef> get_sheet_format_map(const crdt::MapRef& sheets, base::SheetId sheet, std::string_view key) {
  return get_sheet_submap_by_id(sheets, sheet, key);
}

std::optional<crdt::MapRef> get_sheet_submap_by_id(const crdt::MapRef& sheets, base::SheetId sheet,
                                                   std::string_view key) {
  return get_sheet_submap(sheets, id_text(sheet.value()), key);
}

std::optional<crdt::MapRef> get_sheet_cell_grid(const crdt::MapRef& sheet_map) {
  return crdt::as_map(sheet_map.get(key::kCellGrid));
}

std::optional<crdt::ArrayRef> get_row_order_array(const crdt::MapRef& sheet_map) {
  return crdt::as_array(sheet_map.get(key::kRowOrder));
}

std::optional<crdt::ArrayRef> get_col_order_array(const crdt::MapRef& sheet_map) {
  return crdt::as_array(sheet_map.get(key::kColOrder));
}

std::vector<std::string> read_string_array(const crdt::ArrayRef& array) {
  std::vector<std::string> out;
  const std::size_t n = array.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (auto s = internal::text_of(array.get(i))) out.push_back(std::move(*s));
  return out;
}

std::vector<std::string> read_id_order(const crdt::ArrayRef& array) {
  std::vector<std::string> out;
  const std::size_t n = array.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(internal::text_of(array.get(i)).value_or(std::string{}));
  return out;
}

std::vector<base::OrderPiece> read_id_order_pieces(const crdt::ArrayRef& array) {
  std::vector<base::OrderPiece> out;
  for (auto& piece : array.to_runs()) {
    if (const auto* run = std::get_if<crdt::IdTextRun>(&piece)) out.push_back({run->first, run->count, {}});
    else out.push_back({{}, 0, internal::text_of(std::get<crdt::Out>(piece)).value_or(std::string{})});
  }
  return out;
}

std::vector<std::string> read_string_array_via_ref(const crdt::TypeRef& array) {
  if (array.kind() != crdt::TypeKind::Array) return {};
  return read_string_array(crdt::ArrayRef(array));
}

std::optional<std::size_t> find_id_text_index(const std::vector<std::string>& ids, std::string_view text) {
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == text) return i;
  return std::nullopt;
}

void IdTextIndex::add_text(std::string_view text, std::uint32_t place) {
  if (base::parse_id_hex(text)) texts_.emplace(std::string(text), place);
}

void IdTextIndex::add_run(base::Id128 first, std::uint32_t count, std::uint32_t place) {
  if (count == 0) return;
  const base::Id128 last{first.hi, first.lo + (count - 1)};
  bool apart = last.lo >= first.lo;
  if (apart) {
    // Only the run that starts last at or before our end can overlap us.
    auto it = runs_.upper_bound(last);
    if (it != runs_.begin()) {
      const Run& r = std::prev(it)->second;
      apart = r.first.hi != first.hi || (r.first < first && r.first.lo + r.count <= first.lo);
    }
  }
  if (apart) {
    runs_.emplace(first, Run{first, count, place});
    return;
  }
  // Identities seen before (two replicas' edits can repeat them): each on its own.
  for (std::uint32_t k = 0; k < count; ++k) add_text(base::id_hex(base::Id128{first.hi, first.lo + k}), place + k);
}

std::optional<std::uint32_t> IdTextIndex::find(std::string_view text) const {
  std::optional<std::uint32_t> best;
  if (!texts_.empty())
    if (auto it = texts_.find(std::string(text)); it != texts_.end()) best = it->second;
  if (runs_.empty() || text.size() != 32) return best;
  auto id = base::parse_id_hex(text);
  if (!id) return best;
  // Runs hold canonical texts only.
  if (const auto canonical = base::encode_id_hex(*id); std::string_view(canonical.data(), canonical.size()) != text)
    return best;
  auto it = runs_.upper_bound(*id);
  if (it == runs_.begin()) return best;
  const Run& r = std::prev(it)->second;
  if (r.first.hi != id->hi || id->lo - r.first.lo >= r.count) return best;
  const auto place = static_cast<std::uint32_t>(r.place + (id->lo - r.first.lo));
  return best && *best < place ? best : std::optional<std::uint32_t>(place);
}

IdTextIndex index_id_texts(const std::vector<std::string>& ids) {
  IdTextIndex out;
  const std::size_t n = std::min<std::size_t>(ids.size(), std::numeric_limits<std::uint32_t>::max());
  for (std::size_t i = 0; i < n; ++i) out.add_text(ids[i], static_cast<std::uint32_t>(i));
  return out;
}

IdTextIndex index_id_order(const crdt::ArrayRef& order) {
  IdTextIndex out;
  std::uint64_t place = 0;
  for (const base::OrderPiece& p : read_id_order_pieces(order)) {
    if (place > std::numeric_limits<std::uint32_t>::max()) break;
    if (p.count == 0) out.add_text(p.text, static_cast<std::uint32_t>(place++));
    else {
      out.add_run(p.first, p.count, static_cast<std::uint32_t>(place));
      place += p.count;
    }
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> split_grid_key(std::string_view key) {
  const auto colon = key.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == key.size()) return std::nullopt;
  return std::pair{std::string(key.substr(0, colon)), std::string(key.substr(colon + 1))};
}

std::optional<std::string> grid_cell_id_text(const crdt::MapRef& cell_grid, std::string_view row_id_text,
                                             std::string_view col_id_text) {
  // Longer texts cannot be ids; they find nothing.
  if (row_id_text.size() > 32 || col_id_text.size() > 32) return std::nullopt;
  std::string grid_key;
  grid_key.reserve(row_id_text.size() + 1 + col_id_text.size());
  grid_key.append(row_id_text).push_back(':');
  grid_key.append(col_id_text);
  return internal::text_of(cell_grid.get(grid_key));
}

std::string cell_value_text(const crdt::MapRef& cells, std::string_view cell_id_text) {
  auto entry = crdt::as_map(cells.get(cell_id_text));
  if (!entry) return {};
  return value_as_text(read_cell_value(*entry));
}

std::string value_as_text(const values::CellValue& v) {
  if (v.is_number()) return values::format_number_display(v.as_number());
  if (v.is_text()) return std::string(v.text_view());
  if (v.is_boolean()) return v.as_boolean() ? "TRUE" : "FALSE";
  if (v.is_error()) return std::string(values::error_text(v.error_kind()));
  return {};
}

std::optional<StoredCell> read_cell_snapshot(const WorkbookStorage& storage, base::SheetId sheet, base::CellId cell) {
  auto cells = get_sheet_cells_map(storage.sheets, id_text(sheet.value()));
  if (!cells) return std::nullopt;
  return read_cell_entry(*cells, id_text(cell.value()));
}

std::optional<StoredCell> read_cell_entry(const crdt::MapRef& cells, std::string_view cell_hex) {
  auto entry = crdt::as_map(cells.get(cell_hex));
  if (!entry) return std::nullopt;
  StoredCell out;
  out.value = read_cell_value(*entry);
  if (auto f = internal::text_of(entry->get(key::kFormula)))
    out.formula = !f->empty() && f->front() == '=' ? *f : "=" + *f;
  auto ft = internal::text_of(entry->get(key::kFormulaTemplate));
  auto fr = internal::text_of(entry->get(key::kFormulaRefs));
  if (ft && fr) {
    if (auto refs = formula::read_identity_refs(*fr)) {
      out.identity = formula::IdentityFormula{
          .template_text = *ft,
          .refs = std::move(*refs),
          .is_dynamic_array = is_true(entry->get(key::kFormulaDynamicArray)),
          .is_volatile = is_true(entry->get(key::kFormulaVolatile)),
      };
    }
  }
  return out;
}

}  // namespace document
