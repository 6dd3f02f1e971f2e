#include "storage/cell_editing.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/fault.h"
#include "base/unicode.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/formula_conversion.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "values/dates.h"

namespace storage {
namespace {

using values::CellValue;

constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::uint32_t kMaxCols = 16'384;

std::optional<double> parse_plain_number(std::string_view s) {
  // Thousands separators are accepted only between digits of the integer part.
  std::string digits;
  bool seen_point = false, seen_exp = false, any_digit = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      digits += c;
    } else if (c == ',' && !seen_point && !seen_exp) {
      if (i == 0 || i + 3 >= s.size() + 0 || !(s[i - 1] >= '0' && s[i - 1] <= '9')) return std::nullopt;
      for (std::size_t k = 1; k <= 3; ++k)
        if (i + k >= s.size() || s[i + k] < '0' || s[i + k] > '9') return std::nullopt;
      if (i + 4 < s.size() && s[i + 4] >= '0' && s[i + 4] <= '9') return std::nullopt;
    } else if (c == '.' && !seen_point && !seen_exp) {
      seen_point = true;
      digits += c;
    } else if ((c == 'e' || c == 'E') && any_digit && !seen_exp) {
      seen_exp = true;
      digits += 'e';
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) digits += s[++i];
    } else {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  double out = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return HUGE_VAL;
  if (ec != std::errc{}) return std::nullopt;
  return out;
}

std::optional<double> parse_number_input(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double scale = 1;
  if (!s.empty() && s.back() == '%') {
    scale = 0.01;
    s.remove_suffix(1);
  }
  auto n = parse_plain_number(s);
  if (!n) return std::nullopt;
  return (negative ? -*n : *n) * scale;
}

std::optional<unsigned> read_uint(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Serial day number (1900 system, with its fictitious 29 February) of a valid date.
std::optional<double> date_serial(unsigned y, unsigned m, unsigned d) {
  return values::validated_ymd_to_serial(static_cast<std::int32_t>(y), m, d);
}

// ISO "yyyy-mm-dd" and US "m/d/yyyy".
std::optional<double> parse_date_input(std::string_view s) {
  auto split3 = [&](char sep) -> std::optional<std::array<std::string_view, 3>> {
    auto a = s.find(sep);
    if (a == std::string_view::npos) return std::nullopt;
    auto b = s.find(sep, a + 1);
    if (b == std::string_view::npos || s.find(sep, b + 1) != std::string_view::npos) return std::nullopt;
    return std::array{s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
  };
  if (auto p = split3('-'); p && (*p)[0].size() == 4) {
    auto y = read_uint((*p)[0]), m = read_uint((*p)[1]), d = read_uint((*p)[2]);
    if (y && m && d && (*p)[1].size() <= 2 && (*p)[2].size() <= 2) return date_serial(*y, *m, *d);
  }
  if (auto p = split3('/'); p && (*p)[2].size() == 4) {
    auto m = read_uint((*p)[0]), d = read_uint((*p)[1]), y = read_uint((*p)[2]);
    if (y && m && d && (*p)[0].size() <= 2 && (*p)[1].size() <= 2) return date_serial(*y, *m, *d);
  }
  return std::nullopt;
}

CellValue number_to_value(double n) {
  if (!std::isfinite(n)) return CellValue::error(values::CellErrorKind::Num);
  if (n == 0) return CellValue::number(0.0);  // no negative zero
  return CellValue::number(n);
}

std::string text_of(const crdt::Out& out) {
  if (auto* any = std::get_if<crdt::Any>(&out))
    if (auto* s = std::get_if<std::string>(&any->value)) return *s;
  return {};
}

std::optional<crdt::MapRef> sheet_map(const StorageEngine& engine, base::SheetId sheet) {
  return crdt::as_map(engine.storage.sheets.get(base::id_hex(sheet)));
}

void write_cell_to_document(StorageEngine& engine, crdt::Txn& txn_ref, base::SheetId sheet, base::CellId cell,
                            std::uint32_t row, std::uint32_t col, const CellValue& value,
                            const std::optional<std::string>& formula, const formula::IdentityFormula* identity,
                            bool remove) {
  base::GridIndex* grid = engine.grid(sheet);
  if (!grid || row >= grid->row_ids().size() || col >= grid->col_ids().size()) return;
  crdt::Txn* txn = &txn_ref;
  auto sm = sheet_map(engine, sheet);
  if (!sm) return;
  grow_sheet_to(engine, *txn, sheet, row, col);
  std::string cell_hex = base::id_hex(cell);
  if (auto cells = crdt::as_map(sm->get(document::key::kCells))) {
    if (remove) cells->remove(*txn, cell_hex);
    else
      document::write_cell_entry(*txn, *cells, cell_hex, value,
                                 formula ? std::optional<std::string_view>(*formula) : std::nullopt, identity);
  }
  document::record_grid_cell(*txn, engine.storage.sheets, sheet, row, col, cell);
}

}  // namespace

CellValue parse_typed_input(std::string_view t) {
  if (t.empty()) return CellValue{};
  if (base::equals_ignore_case(t, "TRUE")) return CellValue::boolean(true);
  if (base::equals_ignore_case(t, "FALSE")) return CellValue::boolean(false);
  if (auto n = parse_number_input(t)) return number_to_value(*n);
  if (auto d = parse_date_input(t)) return CellValue::number(*d);
  return CellValue::text(t);
}

ClassifiedInput classify_cell_input(std::string_view input) {
  if (input.empty()) return {};
  if (input.front() == '\0') return {CellValue::text(std::string_view{}), std::nullopt};
  std::string_view t = base::trim_white_space(input);
  if (t.empty()) return {};
  if (t.front() == '=') return {CellValue{}, std::string(t.substr(1))};
  return {parse_typed_input(t), std::nullopt};
}

std::expected<void, values::ComputeError> check_cell_target(const StorageEngine& engine, base::SheetId sheet,
                                                            std::uint32_t row, std::uint32_t col) {
  if (row >= kMaxRows || col >= kMaxCols)
    return std::unexpected(values::ComputeError::invalid_input(
        "cell position out of range: row " + std::to_string(row) + ", column " + std::to_string(col)));
  if (!engine.mirror->sheet(sheet)) return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

std::vector<CellValue> store_cells_input(StorageEngine& engine, base::SheetId sheet, std::span<const CellWrite> writes) {
  for (const CellWrite& w : writes)
    if (base::GridIndex* grid = engine.grid(sheet)) grid->bind_cell_id(w.cell, w.row, w.col);
  // Each formula is stored with its identity form too, read where the cells
  // stand now: a peer whose rows or columns land elsewhere (both grew the
  // sheet at once) reads the same cells, not the same A1 text.
  std::vector<std::optional<formula::IdentityFormula>> identities(writes.size());
  if (engine.grid(sheet))
    for (std::size_t i = 0; i < writes.size(); ++i)
      if (writes[i].input.formula && !writes[i].remove)
        if (auto identity = to_identity_formula(engine, sheet, *writes[i].input.formula))
          identities[i] = std::move(*identity);
  {
    // One transaction for the whole call: one undo step. A caller writing
    // several sheets holds its own, which these writes join.
    auto txn = engine.storage.doc->in_transaction()
                   ? engine.storage.doc->join()
                   : engine.storage.doc->transact(crdt::Origin(std::string(document::key::kOriginUser)));
    ZUV_ASSERT(txn.has_value(), "a cell write could not open its transaction");
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const CellWrite& w = writes[i];
      write_cell_to_document(engine, *txn, sheet, w.cell, w.row, w.col, w.input.value, w.input.formula,
                             identities[i] ? &*identities[i] : nullptr, w.remove);
    }
  }
  std::vector<CellValue> previous(writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const CellWrite& w = writes[i];
    if (const CellValue* v = engine.mirror->value_in_sheet(sheet, w.cell)) previous[i] = *v;
    engine.mirror->write_cell(sheet, w.cell, w.row, w.col, w.input.formula ? CellValue{} : w.input.value, nullptr);
  }
  return previous;
}

CellValue store_cell_input(StorageEngine& engine, base::SheetId sheet, base::CellId cell, std::uint32_t row,
                           std::uint32_t col, const CellValue& value, const std::optional<std::string>& formula) {
  CellWrite w{cell, row, col, {value, formula}};
  return std::move(store_cells_input(engine, sheet, std::span<const CellWrite>(&w, 1)).front());
}

std::expected<base::CellId, values::ComputeError> resolve_edit_target(StorageEngine& engine, base::SheetId sheet,
                                                                      base::CellId cell, std::uint32_t row,
                                                                      std::uint32_t col) {
  if (auto ok = check_cell_target(engine, sheet, row, col); !ok) return std::unexpected(ok.error());
  // An id already standing for another cell would silently move that cell.
  if (auto owner = engine.mirror->sheet_of(cell); owner && *owner != sheet)
    return std::unexpected(values::ComputeError::invalid_input("cell id belongs to another sheet"));
  if (auto pos = engine.mirror->position_in_sheet(sheet, cell); pos && (pos->row != row || pos->col != col))
    return std::unexpected(values::ComputeError::invalid_input("cell id is bound to another position"));
  if (base::GridIndex* grid = engine.grid(sheet)) {
    if (auto pos = grid->pos_of(cell); pos && (pos->row != row || pos->col != col))
      return std::unexpected(values::ComputeError::invalid_input("cell id is bound to another position"));
    if (!grid->extend(row, col)) return std::unexpected(values::ComputeError::invalid_input("identity space exhausted"));
  }
  // A position that already has an identity keeps it (a placeholder that
  // formulas read, or an earlier cell): a second id there would cut those
  // formulas off from the new value. The report names the identity used.
  if (auto existing = engine.mirror->cell_id_at(sheet, row, col)) cell = *existing;
  else if (base::GridIndex* grid = engine.grid(sheet))
    if (auto bound = grid->cell_at(row, col)) cell = *bound;
  return cell;
}

std::expected<SetCellReply, values::ComputeError> set_cell(StorageEngine& engine, base::SheetId sheet,
                                                           base::CellId cell, std::uint32_t row, std::uint32_t col,
                                                           std::string_view input) {
  auto target = resolve_edit_target(engine, sheet, cell, row, col);
  if (!target) return std::unexpected(target.error());
  cell = *target;
  ClassifiedInput in = classify_cell_input(input);
  CellValue previous;
  {
    document::MuteGuard mute(engine.undo->mute);
    previous = store_cell_input(engine, sheet, cell, row, col, in.value, in.formula);
  }
  scheduler::CellInput reg{in.value, in.formula};
  std::vector<base::CellId> changed{cell};
  auto more = scheduler::register_cell_input(*engine.scheduler, *engine.mirror, sheet, cell, row, col, reg);
  changed.insert(changed.end(), more.begin(), more.end());
  auto recalc = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, changed);
  if (!recalc) return std::unexpected(recalc.error());
  std::string cell_hex = base::id_hex(cell);
  for (auto& c : recalc->changed_cells)
    if (c.cell_id == cell_hex) c.old_value = previous;
  SetCellReply reply;
  // No conditional formats or table styles are applied yet.
  set_pending_recalc(engine, *recalc);
  reply.patches = encode_viewport_patches(engine);
  reply.result.recalc = std::move(*recalc);
  return reply;
}

std::optional<std::string> cell_grid_lookup(const crdt::MapRef& cell_grid, std::string_view row_id_hex,
                                            std::string_view col_id_hex) {
  std::string key;
  key.reserve(row_id_hex.size() + 1 + col_id_hex.size());
  key.append(row_id_hex).append(":").append(col_id_hex);
  std::string id = text_of(cell_grid.get(key));
  if (id.empty()) return std::nullopt;
  return id;
}

std::optional<base::CellId> cell_grid_lookup_or_create(crdt::Txn& txn, crdt::MapRef& sheet_map,
                                                       std::string_view row_id_hex, std::string_view col_id_hex,
                                                       base::IdAllocator& allocator) {
  // Two identity texts of 32 digits and the colon; longer keys are no position.
  constexpr std::size_t kKeyRoom = 65;
  if (row_id_hex.size() + 1 + col_id_hex.size() > kKeyRoom) return std::nullopt;
  auto grid = crdt::as_map(sheet_map.get(document::key::kCellGrid));
  if (!grid) grid = sheet_map.set_map(txn, document::key::kCellGrid);
  auto pos = crdt::as_map(sheet_map.get(document::key::kCellPos));
  if (!pos) pos = sheet_map.set_map(txn, document::key::kCellPos);
  if (auto stored = cell_grid_lookup(*grid, row_id_hex, col_id_hex))
    if (auto id = base::parse_id_hex(*stored)) return base::CellId(*id);
  auto fresh = allocator.allocate();
  if (!fresh) return std::nullopt;
  const base::CellId cell(*fresh);
  std::string key;
  key.append(row_id_hex).append(":").append(col_id_hex);
  std::string cell_hex = base::id_hex(cell);
  grid->set(txn, key, crdt::Any(cell_hex));
  pos->set(txn, cell_hex, crdt::Any(std::move(key)));
  return cell;
}

std::optional<base::CellId> resolve_cell_id_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col) {
  const base::GridIndex* grid = nullptr;
  if (auto it = engine.grids.find(sheet); it != engine.grids.end()) grid = it->second.get();
  if (grid)
    if (auto cell = grid->cell_at(row, col)) return cell;
  if (auto cell = engine.mirror->cell_id_at(sheet, row, col)) return cell;
  auto sm = sheet_map(engine, sheet);
  if (!sm) return std::nullopt;
  auto cell_grid = crdt::as_map(sm->get(document::key::kCellGrid));
  if (!cell_grid) return std::nullopt;
  // Rows and columns the grid holds are named by its ids; the document's
  // orders name those past it.
  auto order_text = [&](std::string_view order_key, std::uint32_t i) -> std::string {
    auto order = crdt::as_array(sm->get(order_key));
    return order && i < order->size() ? text_of(order->get(i)) : std::string{};
  };
  const std::string row_id = grid && row < grid->row_ids().size() ? base::id_hex(grid->row_ids()[row])
                                                                  : order_text(document::key::kRowOrder, row);
  const std::string col_id = grid && col < grid->col_ids().size() ? base::id_hex(grid->col_ids()[col])
                                                                  : order_text(document::key::kColOrder, col);
  if (row_id.empty() || col_id.empty()) return std::nullopt;
  auto text = document::grid_cell_id_text(*cell_grid, row_id, col_id);
  if (!text) return std::nullopt;
  if (auto parsed = base::parse_id_hex(*text)) return base::CellId(*parsed);
  return std::nullopt;
}

std::string read_cell_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto mirror_text = [&]() -> std::string {
    const CellValue* v = engine.mirror->value_at(sheet, row, col);
    return v && !v->is_null() ? v->display_text() : std::string{};
  };
  auto sm = sheet_map(engine, sheet);
  if (!sm) return {};
  auto rows = crdt::as_array(sm->get(document::key::kRowOrder));
  if (!rows || row >= rows->size()) return mirror_text();
  auto cols = crdt::as_array(sm->get(document::key::kColOrder));
  if (!cols || col >= cols->size()) return mirror_text();
  auto grid = crdt::as_map(sm->get(document::key::kCellGrid));
  if (!grid) return mirror_text();
  auto id = cell_grid_lookup(*grid, text_of(rows->get(row)), text_of(cols->get(col)));
  if (!id) return {};
  auto cells = crdt::as_map(sm->get(document::key::kCells));
  if (!cells) return {};
  auto entry = crdt::as_map(cells->get(*id));
  // An identity without content there may have given way to a peer's cell
  // that the mirror places at the position.
  if (!entry)
    if (auto placed = engine.mirror->cell_id_at(sheet, row, col)) entry = crdt::as_map(cells->get(base::id_hex(*placed)));
  if (!entry) return {};
  auto f = entry->get(document::key::kFormula);
  if (auto* any = std::get_if<crdt::Any>(&f))
    if (auto* s = std::get_if<std::string>(&any->value)) return !s->empty() && s->front() == '=' ? *s : "=" + *s;
  CellValue v = document::read_cell_value(*entry);
  return v.is_null() ? std::string{} : v.display_text();
}

}  // namespace storage
