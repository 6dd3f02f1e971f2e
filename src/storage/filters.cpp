#include "storage/filters.h"

#include <algorithm>
#include <bit>
#include <set>
#include <chrono>
#include <functional>
#include <utility>

#include "base/id.h"
#include "base/id_allocator.h"
#include "document/filters_doc.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "json/record_io.h"
#include "mirror/cell_binding.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"
#include "table/column_filter.h"

namespace storage {

namespace {

namespace key = document::key;
using values::ComputeError;

// Milliseconds since the Unix epoch; 0 for a clock before it.
std::uint64_t now_millis() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::expected<void, ComputeError> check_sheet_known(const StorageEngine& engine, base::SheetId sheet) {
  if (engine.grid(sheet) == nullptr || !document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet)))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

// The current place of a cell named by its id text ("+" and either case
// accepted); none when the text is no identity or the mirror has no such cell.
std::optional<base::GridPos> cell_place(const StorageEngine& engine, std::string_view id_text) {
  auto id = base::parse_id_hex(id_text);
  if (!id) return std::nullopt;
  return engine.mirror->position_of(base::CellId(*id));
}

// A config coordinate: a non-negative integer, else 0.
std::uint64_t config_index(const json::Value& config, std::string_view name) {
  const json::Value* v = config.is_object() ? config.find(name) : nullptr;
  if (v == nullptr) return 0;
  if (v->type() == json::Value::Type::UInt) return v->as_uint();
  if (v->type() == json::Value::Type::Int && v->as_int() >= 0) return static_cast<std::uint64_t>(v->as_int());
  return 0;
}

model::FilterType config_filter_type(const json::Value& config) {
  const json::Value* v = config.is_object() ? config.find("filterType") : nullptr;
  if (v == nullptr) return model::FilterType::AutoFilter;
  auto type = json::read_tree<model::FilterType>(*v);
  return type ? *type : model::FilterType::AutoFilter;
}

using Edit = std::function<std::expected<void, ComputeError>(model::StoredFilter&, crdt::Txn&)>;

// Read, change and write back one filter in one "user" transaction; an
// unknown filter (or an entry that is no filter) changes nothing.
std::expected<MutationResult, ComputeError> edit_filter(StorageEngine& engine, base::SheetId sheet,
                                                        std::string_view filter_id, const Edit& edit) {
  if (auto ok = check_sheet_known(engine, sheet); !ok) return std::unexpected(ok.error());
  auto filters = document::get_sheet_filters_map(engine.storage.sheets, base::id_hex(sheet));
  if (!filters || !filters->contains(filter_id)) return MutationResult{};
  auto record = document::read_filter_entry(filters->get(filter_id));
  if (!record) return MutationResult{};
  auto txn = user_transaction(engine);
  if (auto ok = edit(*record, *txn); !ok) return std::unexpected(std::move(ok.error()));
  record->updated_at = now_millis();
  document::write_filter_record(*filters, *txn, filter_id, *record);
  return MutationResult{};
}

}  // namespace

void copy_sheet_filters(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells) {
  const std::string source_hex = base::id_hex(source), target_hex = base::id_hex(target);
  auto to = document::get_sheet_filters_map(engine.storage.sheets, target_hex);
  if (!to) return;
  auto mapped = [&](std::string& id) {
    if (auto it = copied_cells.find(id); it != copied_cells.end()) id = it->second;
  };
  // The generic copy left the source's entries, ids and cells as they were.
  auto from = document::get_sheet_filters_map(engine.storage.sheets, source_hex);
  std::vector<std::string> keys = from ? from->keys() : std::vector<std::string>{};
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) {
    auto filter = document::read_filter_entry(from->get(k));
    if (!filter) continue;
    if (to->contains(k)) to->remove(txn, k);
    auto id = engine.client_allocator->allocate();
    if (!id) return;
    filter->id = base::id_hex(*id);
    mapped(filter->header_start_cell_id);
    mapped(filter->header_end_cell_id);
    mapped(filter->data_end_cell_id);
    model::ColumnFilterMap columns;
    for (auto& [column, criterion] : filter->column_filters) {
      std::string copy_key = column;
      mapped(copy_key);
      columns.emplace(std::move(copy_key), std::move(criterion));
    }
    filter->column_filters = std::move(columns);
    if (filter->sort_state) mapped(filter->sort_state->column_cell_id);
    document::write_filter_record(*to, txn, filter->id, *filter);
  }
}

std::optional<std::string> filter_header_cell_id(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view filter_id, std::uint32_t header_col) {
  auto filter = document::read_stored_filter(engine.storage.sheets, base::id_hex(sheet), filter_id);
  if (!filter) return std::nullopt;
  auto header = cell_place(engine, filter->header_start_cell_id);
  if (!header) return std::nullopt;
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr || grid->bound_cells() == 0) return std::nullopt;
  auto cell = grid->cell_at(header->row, header_col);
  if (!cell) return std::nullopt;
  return base::id_hex(*cell);
}

std::expected<MutationResult, ComputeError> create_filter(StorageEngine& engine, base::SheetId sheet,
                                                          const json::Value& config) {
  if (auto ok = check_sheet_known(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::string sheet_hex = base::id_hex(sheet);
  auto filters = document::get_sheet_filters_map(engine.storage.sheets, sheet_hex);
  if (!filters) return std::unexpected(ComputeError::sheet_not_found(sheet_hex));
  // Past the largest sheet (a value beyond 32 bits included): refused before anything is written.
  const auto index = [&](std::string_view name) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(config_index(config, name), UINT32_MAX));
  };
  const std::uint32_t start_row = index("startRow"), start_col = index("startCol"), end_row = index("endRow"),
                      end_col = index("endCol");
  for (auto [row, col] : {std::pair{start_row, start_col}, std::pair{end_row, end_col}})
    if (auto ok = check_sheet_position(row, col); !ok) return std::unexpected(ok.error());

  model::StoredFilter f;
  auto id = engine.client_allocator->allocate();
  if (!id) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  f.id = base::id_hex(*id);
  f.type = config_filter_type(config);
  if (config.is_object())
    if (const json::Value* t = config.find("tableId"); t && t->is_string()) f.table_id = std::string(t->as_string());
  f.created_at = f.updated_at = now_millis();
  {
    auto txn = user_transaction(engine);
    if (!grow_sheet_to(engine, *txn, sheet, std::max(start_row, end_row), std::max(start_col, end_col)))
      return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
    // Corners through the one binder: mirror, grid index and "cellGrid"/"cellPos" at once.
    auto corner = [&](std::uint32_t row, std::uint32_t col) {
      return mirror::cell_id_at_or_create(*engine.mirror, sheet, row, col, *engine.scheduler->id_allocator,
                                          engine.scheduler->identity_record);
    };
    std::string* slots[] = {&f.header_start_cell_id, &f.header_end_cell_id, &f.data_end_cell_id};
    const std::pair<std::uint32_t, std::uint32_t> places[] = {
        {start_row, start_col}, {start_row, end_col}, {end_row, end_col}};
    for (int i = 0; i < 3; ++i) {
      auto cell = corner(places[i].first, places[i].second);
      if (!cell) return std::unexpected(std::move(cell.error()));
      *slots[i] = base::id_hex(*cell);
    }
    document::write_filter_record(*filters, *txn, f.id, f);
  }
  MutationResult out;
  out.filter_changes.push_back({sheet_hex, ChangeKind::Set});
  out.data = model::stored_filter_to_json(f);
  return out;
}

std::expected<MutationResult, ComputeError> delete_filter(StorageEngine& engine, base::SheetId sheet,
                                                          std::string_view filter_id) {
  if (auto ok = check_sheet_known(engine, sheet); !ok) return std::unexpected(ok.error());
  auto filters = document::get_sheet_filters_map(engine.storage.sheets, base::id_hex(sheet));
  if (filters && filters->contains(filter_id)) {
    auto txn = user_transaction(engine);
    filters->remove(*txn, filter_id);
  }
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> clear_all_filters(StorageEngine& engine, base::SheetId sheet) {
  if (auto ok = check_sheet_known(engine, sheet); !ok) return std::unexpected(ok.error());
  auto filters = document::get_sheet_filters_map(engine.storage.sheets, base::id_hex(sheet));
  if (filters && filters->size() > 0) {
    auto txn = user_transaction(engine);
    for (const std::string& k : filters->keys()) filters->remove(*txn, k);
  }
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> set_column_filter(StorageEngine& engine, base::SheetId sheet,
                                                              std::string_view filter_id, std::uint32_t header_col,
                                                              model::ColumnFilter criteria) {
  if (auto ok = check_sheet_position(std::nullopt, header_col); !ok) return std::unexpected(ok.error());
  return edit_filter(engine, sheet, filter_id,
                     [&](model::StoredFilter& f, crdt::Txn& txn) -> std::expected<void, ComputeError> {
                       std::string column_key;
                       if (auto header = cell_place(engine, f.header_start_cell_id)) {
                         // A header cell without an identity gets one from the one binder,
                         // in this edit's transaction, so the criterion is keyed and applied.
                         if (!grow_sheet_to(engine, txn, sheet, header->row, header_col))
                           return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
                         auto cell = mirror::cell_id_at_or_create(*engine.mirror, sheet, header->row, header_col,
                                                                  *engine.scheduler->id_allocator,
                                                                  engine.scheduler->identity_record);
                         if (!cell) return std::unexpected(std::move(cell.error()));
                         column_key = base::id_hex(*cell);
                       }
                       model::column_filters_insert(f.column_filters, column_key, std::move(criteria));
                       return {};
                     });
}

std::expected<MutationResult, ComputeError> clear_column_filter(StorageEngine& engine, base::SheetId sheet,
                                                                std::string_view filter_id, std::uint32_t header_col) {
  const std::string column_key = filter_header_cell_id(engine, sheet, filter_id, header_col).value_or("");
  return edit_filter(engine, sheet, filter_id, [&](model::StoredFilter& f, crdt::Txn&) -> std::expected<void, ComputeError> {
    f.column_filters.erase(column_key);
    return {};
  });
}

std::expected<MutationResult, ComputeError> clear_all_column_filters(StorageEngine& engine, base::SheetId sheet,
                                                                     std::string_view filter_id) {
  return edit_filter(engine, sheet, filter_id, [](model::StoredFilter& f, crdt::Txn&) -> std::expected<void, ComputeError> {
    f.column_filters.clear();
    return {};
  });
}

std::expected<MutationResult, ComputeError> set_filter_sort_state(StorageEngine& engine, base::SheetId sheet,
                                                                  std::string_view filter_id,
                                                                  std::optional<model::FilterSortState> state) {
  return edit_filter(engine, sheet, filter_id, [&](model::StoredFilter& f, crdt::Txn&) -> std::expected<void, ComputeError> {
    f.sort_state = std::move(state);
    return {};
  });
}

std::vector<FilterRowState> evaluate_filter_rows(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view filter_id) {
  auto filter = document::read_stored_filter(engine.storage.sheets, base::id_hex(sheet), filter_id);
  if (!filter || filter->column_filters.empty()) return {};
  auto header = cell_place(engine, filter->header_start_cell_id);
  auto data_end = cell_place(engine, filter->data_end_cell_id);
  if (!header || !data_end || data_end->row < header->row + 1) return {};
  const std::uint32_t first = header->row + 1, count = data_end->row - header->row;
  const values::NaiveDate today = table::local_today();  // once per request
  std::vector<std::uint8_t> combined;
  std::vector<values::CellValue> column(count);
  for (const auto& [k, criterion] : filter->column_filters) {
    auto key_cell = cell_place(engine, k);
    if (!key_cell) continue;
    for (std::uint32_t j = 0; j < count; ++j) {
      const values::CellValue* v = engine.mirror->value_at(sheet, first + j, key_cell->col);
      column[j] = v ? *v : values::CellValue::null();
    }
    auto flags = table::evaluate_column_filter(table::column_filter_to_criteria(criterion), column, today);
    if (combined.empty()) {
      combined = std::move(flags);
    } else {
      for (std::size_t j = 0; j < combined.size() && j < flags.size(); ++j) combined[j] &= flags[j];
    }
  }
  std::vector<FilterRowState> out;
  out.reserve(combined.size());
  for (std::size_t j = 0; j < combined.size() && j < count; ++j)
    out.push_back({first + static_cast<std::uint32_t>(j), combined[j] != 0});
  return out;
}

std::expected<MutationResult, ComputeError> apply_filter(StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view filter_id) {
  if (auto ok = check_sheet_known(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::vector<FilterRowState> rows = evaluate_filter_rows(engine, sheet, filter_id);
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto stored = sheet_map ? crdt::as_map(sheet_map->get(key::kHiddenRows)) : std::nullopt;
  auto stored_hidden = [&](std::uint32_t row) {
    if (!stored) return false;
    const crdt::Out v = stored->get(std::to_string(row));
    const crdt::Any* a = crdt::as_any(v);
    return a != nullptr && a->is<bool>() && a->as<bool>();
  };
  // Only rows whose stored flag changes are written: re-applying an
  // unchanged filter writes nothing.
  std::vector<std::uint32_t> hide, show;
  for (const FilterRowState& r : rows) {
    if (!r.visible && !stored_hidden(r.row)) hide.push_back(r.row);
    if (r.visible && stored && stored->contains(std::to_string(r.row))) show.push_back(r.row);
  }
  // Hiding and showing are one transaction: one undo step.
  if (!hide.empty() || !show.empty()) {
    auto txn = user_transaction(engine);
    if (!hide.empty())
      document::write_hidden_flags(*txn, submap_for_write(*txn, *sheet_map, key::kHiddenRows), hide, true);
    if (!show.empty()) document::write_hidden_flags(*txn, *stored, show, false);
  }
  auto layout = engine.layouts.find(sheet);
  for (const FilterRowState& r : rows) {
    if (layout != engine.layouts.end()) r.visible ? layout->second.rows.unhide(r.row) : layout->second.rows.hide(r.row);
    if (engine.mirror->row_hidden(sheet, r.row) == r.visible) engine.mirror->set_row_hidden(sheet, r.row, !r.visible);
  }
  auto recalc = scheduler::recalc_full(*engine.scheduler, *engine.mirror);
  if (!recalc) return std::unexpected(std::move(recalc.error()));
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::vector<model::StoredFilter> filters_in_sheet(const StorageEngine& engine, base::SheetId sheet) {
  std::vector<model::StoredFilter> out = document::read_sheet_filters(engine.storage.sheets, base::id_hex(sheet));
  for (model::StoredFilter& f : out) {
    if (auto p = cell_place(engine, f.header_start_cell_id)) {
      f.start_row = p->row;
      f.start_col = p->col;
    }
    if (auto p = cell_place(engine, f.header_end_cell_id)) f.end_col = p->col;
    if (auto p = cell_place(engine, f.data_end_cell_id)) f.end_row = p->row;
  }
  return out;
}

std::vector<values::CellValue> unique_column_values(const StorageEngine& engine, base::SheetId sheet,
                                                    std::string_view filter_id, std::uint32_t header_col) {
  using values::CellValue;
  using values::ValueTag;
  auto column_key = filter_header_cell_id(engine, sheet, filter_id, header_col);
  if (!column_key) return {};
  auto filter = document::read_stored_filter(engine.storage.sheets, base::id_hex(sheet), filter_id);
  if (!filter) return {};
  auto header = cell_place(engine, filter->header_start_cell_id);
  auto data_end = cell_place(engine, filter->data_end_cell_id);
  auto column = cell_place(engine, *column_key);
  if (!header || !data_end || !column || data_end->row < header->row + 1) return {};
  // One key per value kind: numbers by bits (0 and -0 apart), texts with case.
  std::set<std::pair<int, std::string>> seen;
  auto key_of = [](const CellValue& v) -> std::pair<int, std::string> {
    switch (v.tag()) {
      case ValueTag::Number: return {0, std::to_string(std::bit_cast<std::uint64_t>(v.as_number()))};
      case ValueTag::Text: return {1, std::string(v.text_view())};
      case ValueTag::Boolean: return {2, v.as_boolean() ? "1" : "0"};
      case ValueTag::Error: return {3, std::string(values::error_text(v.error_kind()))};
      case ValueTag::Array: return {5, ""};
      default: return {4, ""};
    }
  };
  std::vector<CellValue> out;
  for (std::uint32_t row = header->row + 1; row <= data_end->row; ++row) {
    const CellValue* v = engine.mirror->value_at(sheet, row, column->col);
    CellValue value = v ? *v : CellValue::null();
    if (seen.insert(key_of(value)).second) out.push_back(std::move(value));
  }
  // Empty first, numbers by value, the rest by display text: a total order,
  // so numbers and texts never compare two ways.
  auto rank = [](const CellValue& v) { return v.is_null() ? 0 : v.is_number() ? 1 : 2; };
  std::vector<std::string> display(out.size());
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    order[i] = i;
    if (rank(out[i]) == 2) display[i] = out[i].display_text();
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int ra = rank(out[a]), rb = rank(out[b]);
    if (ra != rb) return ra < rb;
    if (ra == 1) return out[a].as_number() < out[b].as_number();
    return ra == 2 && display[a] < display[b];
  });
  std::vector<CellValue> sorted;
  sorted.reserve(out.size());
  for (std::size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

std::optional<FilteredRecordCount> filtered_record_count(const StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view filter_id) {
  const std::vector<FilterRowState> rows = evaluate_filter_rows(engine, sheet, filter_id);
  if (rows.empty()) return std::nullopt;
  FilteredRecordCount out;
  out.total = rows.size();
  for (const FilterRowState& r : rows) out.visible += r.visible ? 1 : 0;
  return out;
}

}  // namespace storage
