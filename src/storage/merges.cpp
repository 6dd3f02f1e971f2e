#include "storage/merges.h"

#include <algorithm>
#include <utility>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "mirror/cell_binding.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

namespace key = document::key;

std::uint32_t span(std::uint32_t start, std::uint32_t end) { return end >= start ? end - start + 1 : 0; }

bool inverted(const CellRect& r) { return r.end_row < r.start_row || r.end_col < r.start_col; }
bool meets(const CellRect& a, const CellRect& b) {
  return a.start_col <= b.end_col && b.start_col <= a.end_col && a.start_row <= b.end_row && b.start_row <= a.end_row;
}
bool contains(const CellRect& r, std::uint32_t row, std::uint32_t col) {
  return r.start_row <= row && row <= r.end_row && r.start_col <= col && col <= r.end_col;
}

MergedRange range_of(const StoredMerge& m, std::uint32_t sr, std::uint32_t sc, std::uint32_t er, std::uint32_t ec) {
  return {{m.top_left_id, m.bottom_right_id}, sr, sc, er, ec, span(sr, er), span(sc, ec)};
}

std::optional<base::GridPos> bound_pos(const base::GridIndex& grid, std::string_view id_text) {
  auto id = base::parse_id_hex(id_text);
  if (!id) return std::nullopt;
  return grid.pos_of(base::CellId{*id});
}

crdt::PrelimMap stored_merge_map_entries(const CellRect& r, const MergeIds& ids) {
  return {{{std::string(key::kMergeStartRow), crdt::Any(double(r.start_row))},
           {std::string(key::kMergeStartCol), crdt::Any(double(r.start_col))},
           {std::string(key::kMergeEndRow), crdt::Any(double(r.end_row))},
           {std::string(key::kMergeEndCol), crdt::Any(double(r.end_col))},
           {std::string(key::kMergeTopLeft), crdt::Any(ids.top_left_id)},
           {std::string(key::kMergeBottomRight), crdt::Any(ids.bottom_right_id)}}};
}

// Removes one "merges" entry and puts back the values its backup holds into
// the cells that still have an entry.
void remove_merge_entry(crdt::Txn& txn, const crdt::MapRef& sheet_map, crdt::MapRef& merges, const std::string& k,
                        std::vector<base::CellId>& touched) {
  merges.remove(txn, k);
  auto backups = crdt::as_map(sheet_map.get(key::kMergeBackups));
  auto cells = crdt::as_map(sheet_map.get(key::kCells));
  if (!backups || !cells) return;
  auto backup = crdt::as_map(backups->get(k));
  if (!backup) return;  // an entry of another kind is left as it is
  for (const std::string& cell : backup->keys()) {
    const crdt::Out v = backup->get(cell);
    const crdt::Any* value = crdt::as_any(v);
    auto entry = crdt::as_map(cells->get(cell));
    if (value == nullptr || !entry) continue;
    entry->set(txn, key::kValue, *value);
    if (auto id = base::parse_id_hex(cell)) touched.push_back(base::CellId{*id});
  }
  backups->remove(txn, k);
}

// Removes the entries `pick` chooses (it sees the decoded merge, none for an
// entry that does not decode); answers the decoded ones removed.
template <class Pick>
std::vector<MergedRange> remove_merges(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                       std::vector<base::CellId>& touched, std::size_t* removed_count, Pick pick) {
  std::vector<MergedRange> removed;
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto merges = sheet_map ? crdt::as_map(sheet_map->get(key::kMerges)) : std::nullopt;
  if (!merges) return removed;
  const base::GridIndex* grid = engine.grid(sheet);
  std::vector<std::string> keys;
  for (const std::string& k : merges->keys()) {
    std::optional<MergedRange> m = decode_stored_merge(grid, merges->get(k));
    if (!pick(m)) continue;
    keys.push_back(k);
    if (m) removed.push_back(std::move(*m));
  }
  for (const std::string& k : keys) remove_merge_entry(txn, *sheet_map, *merges, k, touched);
  if (removed_count) *removed_count = keys.size();
  return removed;
}

}  // namespace

const json::RecordSpec<StoredMerge>& json_spec(json::Tag<StoredMerge>) {
  static const json::RecordSpec<StoredMerge> spec("StoredMerge", {
      json::field("topLeftId", &StoredMerge::top_left_id),
      json::field("bottomRightId", &StoredMerge::bottom_right_id),
      json::field("ord", &StoredMerge::ord),
      json::field("sr", &StoredMerge::sr),
      json::field("sc", &StoredMerge::sc),
      json::field("er", &StoredMerge::er),
      json::field("ec", &StoredMerge::ec),
  });
  return spec;
}

std::expected<StoredMerge, json::Error> parse_stored_merge(std::string_view text) {
  return json::read_text<StoredMerge>(text);
}

std::optional<StoredMerge> read_stored_merge_map(const crdt::MapRef& entry) {
  StoredMerge m;
  auto sr = number_at(entry, key::kMergeStartRow), sc = number_at(entry, key::kMergeStartCol);
  auto er = number_at(entry, key::kMergeEndRow), ec = number_at(entry, key::kMergeEndCol);
  if (!sr || !sc || !er || !ec) return std::nullopt;
  m.sr = clamp_stored_u32(*sr);
  m.sc = clamp_stored_u32(*sc);
  m.er = clamp_stored_u32(*er);
  m.ec = clamp_stored_u32(*ec);
  m.top_left_id = string_at(entry, key::kMergeTopLeft).value_or("");
  m.bottom_right_id = string_at(entry, key::kMergeBottomRight).value_or("");
  if (auto ord = number_at(entry, key::kMergeOrd)) m.ord = clamp_stored_u32(*ord);
  return m;
}

std::optional<StoredMerge> read_stored_merge(const crdt::Out& value) {
  if (const crdt::Any* a = crdt::as_any(value); a && a->is<std::string>()) {
    if (auto parsed = parse_stored_merge(a->as<std::string>())) return std::move(*parsed);
    return std::nullopt;
  }
  if (auto entry = crdt::as_map(value)) return read_stored_merge_map(*entry);
  return std::nullopt;
}

json::Value merge_ids_json(const MergeIds& ids) {
  std::vector<json::Member> members;
  members.emplace_back(std::string_view("topLeftId"), json::Value::string(ids.top_left_id));
  members.emplace_back(std::string_view("bottomRightId"), json::Value::string(ids.bottom_right_id));
  return json::Value::object(std::move(members));
}

std::optional<crdt::MapRef> get_sheet_merges_map(const crdt::MapRef& sheets, base::SheetId sheet) {
  return document::get_sheet_submap(sheets, base::id_hex(sheet), key::kMerges);
}

std::vector<MergedRange> read_sheet_merges(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto merges = get_sheet_merges_map(storage.sheets, sheet);
  if (!merges) return {};
  std::vector<std::pair<std::uint32_t, MergedRange>> keyed;
  for (const std::string& k : merges->keys()) {
    std::optional<StoredMerge> m = read_stored_merge(merges->get(k));
    if (!m) continue;
    keyed.emplace_back(m->ord.value_or(0xFFFFFFFFu), range_of(*m, m->sr, m->sc, m->er, m->ec));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MergedRange> out;
  out.reserve(keyed.size());
  for (auto& [ord, r] : keyed) out.push_back(std::move(r));
  return out;
}

std::optional<MergedRange> decode_stored_merge(const base::GridIndex* grid, const crdt::Out& value) {
  if (grid == nullptr) return std::nullopt;
  std::optional<StoredMerge> m = read_stored_merge(value);
  if (!m) return std::nullopt;
  auto tl = bound_pos(*grid, m->top_left_id);
  auto br = bound_pos(*grid, m->bottom_right_id);
  if (!tl || !br) return std::nullopt;
  return range_of(*m, tl->row, tl->col, br->row, br->col);
}

std::vector<MergedRange> merges_in_range(const StorageEngine& engine, base::SheetId sheet, const CellRect& rect) {
  std::vector<MergedRange> out;
  auto merges = get_sheet_merges_map(engine.storage.sheets, sheet);
  if (!merges) return out;
  const base::GridIndex* grid = engine.grid(sheet);
  for (const std::string& k : merges->keys()) {
    auto m = decode_stored_merge(grid, merges->get(k));
    if (m && meets(rect, {m->start_row, m->start_col, m->end_row, m->end_col})) out.push_back(std::move(*m));
  }
  return out;
}

void refresh_sheet_merge_cache(StorageEngine& engine, base::SheetId sheet) {
  std::vector<std::pair<std::uint32_t, MergedRect>> keyed;
  if (auto merges = get_sheet_merges_map(engine.storage.sheets, sheet)) {
    const base::GridIndex* grid = engine.grid(sheet);
    for (const std::string& k : merges->keys()) {
      const crdt::Out v = merges->get(k);
      auto m = decode_stored_merge(grid, v);
      if (!m) continue;
      keyed.emplace_back(read_stored_merge(v)->ord.value_or(0xFFFFFFFFu),
                         MergedRect{m->merge.top_left_id, m->start_row, m->start_col, m->end_row, m->end_col});
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MergedRect> list;
  list.reserve(keyed.size());
  for (auto& [ord, r] : keyed) list.push_back(std::move(r));
  merge_cache_insert(engine.merge_cache, sheet, std::move(list));
}

std::optional<std::vector<MergedRect>> merge_cache_insert(MergeCache& cache, base::SheetId sheet,
                                                          std::vector<MergedRect> list) {
  std::optional<std::vector<MergedRect>> previous;
  if (auto it = cache.find(sheet); it != cache.end()) previous = std::exchange(it->second, std::move(list));
  else cache.emplace(sheet, std::move(list));
  return previous;
}

std::expected<std::optional<MergeIds>, values::ComputeError> merge_cells(StorageEngine& engine, crdt::Txn& txn,
                                                                         base::SheetId sheet, const CellRect& rect,
                                                                         std::vector<base::CellId>& touched) {
  if (inverted(rect) || (rect.start_row == rect.end_row && rect.start_col == rect.end_col)) return std::nullopt;
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  base::GridIndex* grid = engine.grid(sheet);
  if (!sheet_map || grid == nullptr) return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  if (!merges_in_range(engine, sheet, rect).empty()) return std::nullopt;
  if ((rect.end_row >= grid->row_ids().size() || rect.end_col >= grid->col_ids().size()) &&
      !grow_sheet_to(engine, txn, sheet, rect.end_row, rect.end_col))
    return std::unexpected(values::ComputeError::invalid_input("identity space exhausted"));

  // Corners through the one binder: mirror, grid index and "cellGrid"/"cellPos" at once.
  auto corner = [&](std::uint32_t row, std::uint32_t col) {
    return mirror::cell_id_at_or_create(*engine.mirror, sheet, row, col, *engine.scheduler->id_allocator,
                                        engine.scheduler->identity_record);
  };
  auto tl = corner(rect.start_row, rect.start_col);
  if (!tl) return std::unexpected(std::move(tl.error()));
  auto br = corner(rect.end_row, rect.end_col);
  if (!br) return std::unexpected(std::move(br.error()));
  MergeIds ids{base::id_hex(*tl), base::id_hex(*br)};
  submap_for_write(txn, *sheet_map, key::kMerges).set_map(txn, ids.top_left_id, stored_merge_map_entries(rect, ids));

  crdt::PrelimMap set_aside;
  if (auto cells = crdt::as_map(sheet_map->get(key::kCells))) {
    for (const auto& [pos, id] : cells_in_rect(engine, sheet, rect)) {
      if (pos.row == rect.start_row && pos.col == rect.start_col) continue;
      const std::string id_text = base::id_hex(id);
      auto entry = crdt::as_map(cells->get(id_text));
      if (!entry) continue;
      const crdt::Out v = entry->get(key::kValue);
      const crdt::Any* value = crdt::as_any(v);
      if (value != nullptr && value->is<crdt::Null>()) continue;
      if (value != nullptr) set_aside.entries.emplace_back(id_text, *value);
      else if (std::holds_alternative<std::monostate>(v)) continue;  // no value at all
      entry->set(txn, key::kValue, crdt::Any(nullptr));
      touched.push_back(id);
    }
  }
  // A backup left under this corner by an earlier merge must not come back on unmerge.
  if (!set_aside.entries.empty())
    submap_for_write(txn, *sheet_map, key::kMergeBackups).set_map(txn, ids.top_left_id, std::move(set_aside));
  else if (auto backups = crdt::as_map(sheet_map->get(key::kMergeBackups)); backups && backups->contains(ids.top_left_id))
    backups->remove(txn, ids.top_left_id);
  return ids;
}

std::vector<MergedRange> unmerge_cells(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                       const CellRect& rect, std::vector<base::CellId>& touched) {
  return remove_merges(engine, txn, sheet, touched, nullptr, [&](const std::optional<MergedRange>& m) {
    return !m || contains(rect, m->start_row, m->start_col);
  });
}

std::vector<MergedRange> unmerge_all(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                     std::vector<base::CellId>& touched) {
  return remove_merges(engine, txn, sheet, touched, nullptr, [](const std::optional<MergedRange>&) { return true; });
}

std::uint32_t remove_undecodable_merges(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                        std::vector<base::CellId>& touched) {
  std::size_t n = 0;
  remove_merges(engine, txn, sheet, touched, &n, [](const std::optional<MergedRange>& m) { return !m; });
  return static_cast<std::uint32_t>(n);
}

void copy_sheet_merges(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                       const CopiedCellIds& copied_cells) {
  auto from = document::get_sheet_map(engine.storage.sheets, base::id_hex(source));
  auto to = document::get_sheet_map(engine.storage.sheets, base::id_hex(target));
  if (!from || !to) return;
  auto mapped = [&](const std::string& id) -> const std::string* {
    auto it = copied_cells.find(id);
    return it == copied_cells.end() ? nullptr : &it->second;
  };
  crdt::MapRef merges_to = submap_for_write(txn, *to, key::kMerges);
  crdt::MapRef backups_to = submap_for_write(txn, *to, key::kMergeBackups);
  auto merges_from = crdt::as_map(from->get(key::kMerges));
  auto backups_from = crdt::as_map(from->get(key::kMergeBackups));
  // The sheet's generic copy carries these maps keyed by the source's corners;
  // they are replaced by entries keyed by the copy's.
  for (crdt::MapRef* m : {&merges_to, &backups_to})
    for (const std::string& k : m->keys()) m->remove(txn, k);
  if (merges_from) {
    for (const std::string& k : merges_from->keys()) {
      std::optional<StoredMerge> m = read_stored_merge(merges_from->get(k));
      const std::string* key_to = mapped(k);
      const std::string* tl = m ? mapped(m->top_left_id) : nullptr;
      const std::string* br = m ? mapped(m->bottom_right_id) : nullptr;
      if (!key_to || !tl || !br) continue;
      crdt::PrelimMap entry = stored_merge_map_entries({m->sr, m->sc, m->er, m->ec}, {*tl, *br});
      if (m->ord) entry.entries.emplace_back(std::string(key::kMergeOrd), crdt::Any(double(*m->ord)));
      merges_to.set_map(txn, *key_to, std::move(entry));
    }
  }
  if (backups_from) {
    for (const std::string& k : backups_from->keys()) {
      auto backup = crdt::as_map(backups_from->get(k));
      const std::string* key_to = mapped(k);
      if (!backup || !key_to) continue;
      crdt::PrelimMap values;
      for (const std::string& cell : backup->keys()) {
        const crdt::Out v = backup->get(cell);
        const crdt::Any* value = crdt::as_any(v);
        if (const std::string* cell_to = mapped(cell); cell_to && value) values.entries.emplace_back(*cell_to, *value);
      }
      backups_to.set_map(txn, *key_to, std::move(values));
    }
  }
  if (engine.grid(target) != nullptr) refresh_sheet_merge_cache(engine, target);
}

}  // namespace storage
