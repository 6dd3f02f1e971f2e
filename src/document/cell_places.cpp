#include "document/cell_places.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include <boost/unordered/unordered_flat_set.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include "document/internal/read_out.h"
#include "document/keys.h"

namespace document {

namespace {

std::optional<base::CellId> id_of(std::string_view text) {
  auto raw = base::parse_id_hex(text);
  if (!raw) return std::nullopt;
  return base::CellId{*raw};
}

}  // namespace

CellPlaces resolve_cell_places(const crdt::MapRef& sheet_map, const IdTextIndex& rows, const IdTextIndex& cols) {
  CellPlaces out;
  auto cell_grid = crdt::as_map(sheet_map.get(key::kCellGrid));
  auto cell_pos = crdt::as_map(sheet_map.get(key::kCellPos));
  auto cells = crdt::as_map(sheet_map.get(key::kCells));
  auto place_of = [&](std::string_view grid_key) -> std::optional<base::GridPos> {
    auto parts = split_grid_key(grid_key);
    if (!parts) return std::nullopt;
    auto r = rows.find(parts->first);
    auto c = cols.find(parts->second);
    if (!r || !c) return std::nullopt;
    return base::GridPos{*r, *c};
  };
  auto has_content = [&](base::CellId id) {
    const auto hex = base::encode_id_hex(id.value());
    return cells && cells->contains(std::string_view(hex.data(), hex.size()));
  };

  // Entries are read on the pool (reading changes nothing), each into its
  // own slot, and claimed in order afterwards.
  struct Entry {
    std::optional<base::CellId> id;
    std::optional<base::GridPos> pos;
  };
  auto read_entries = [](const std::vector<std::string_view>& keys, auto&& read) {
    std::vector<Entry> entries(keys.size());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, keys.size(), 2048), [&](const auto& range) {
      for (std::size_t i = range.begin(); i != range.end(); ++i) entries[i] = read(keys[i]);
    });
    return entries;
  };
  struct Claim {
    base::GridPos pos;
    base::CellId id;
  };
  std::vector<Claim> claims;
  boost::unordered_flat_set<base::CellId, base::IdHash> with_pos;
  // The identity "cellGrid" names at each position (its CRDT conflict winner).
  boost::unordered_flat_map<base::GridPos, base::CellId, base::PositionHash> named_at;
  if (cell_pos) {
    // Claims are sorted below: the walk's order does not matter.
    const auto entries = read_entries(cell_pos->key_views(), [&](std::string_view k) {
      Entry e{id_of(k), std::nullopt};
      if (!e.id) return e;
      auto text = internal::text_of(cell_pos->get(k));
      if (text) e.pos = place_of(*text);
      return e;
    });
    claims.reserve(entries.size());
    with_pos.reserve(entries.size());
    for (const Entry& e : entries) {
      if (!e.id) continue;
      with_pos.insert(*e.id);
      if (e.pos) claims.push_back({*e.pos, *e.id});
    }
  }
  // "cellGrid" places an identity only where its own "cellPos" entry is
  // missing (a peer that wrote one map alone); the first place wins.
  if (cell_grid) {
    std::vector<std::string_view> keys = cell_grid->key_views();
    // Keys are distinct: any sort gives one order, so big maps sort on the pool.
    tbb::parallel_sort(keys.begin(), keys.end());
    const auto entries = read_entries(keys, [&](std::string_view k) {
      auto text = internal::text_of(cell_grid->get(k));
      return Entry{text ? id_of(*text) : std::nullopt, place_of(k)};
    });
    for (const Entry& e : entries) {
      if (!e.id || !e.pos) continue;
      named_at.try_emplace(*e.pos, *e.id);
      if (!with_pos.insert(*e.id).second) continue;
      claims.push_back({*e.pos, *e.id});
    }
  }

  // Claims grouped by position, each group by identity.
  tbb::parallel_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
    return std::tie(a.pos.row, a.pos.col, a.id) < std::tie(b.pos.row, b.pos.col, b.id);
  });
  std::vector<base::CellId> ids;
  for (std::size_t from = 0, to = 0; from < claims.size(); from = to) {
    const base::GridPos pos = claims[from].pos;
    for (to = from + 1; to < claims.size() && claims[to].pos == pos;) ++to;
    if (to - from == 1) {  // the only claim wins, content or none
      out.placed.emplace_back(claims[from].id, pos);
      continue;
    }
    ids.clear();
    for (std::size_t i = from; i < to; ++i) ids.push_back(claims[i].id);
    std::optional<base::CellId> named;
    if (auto it = named_at.find(pos); it != named_at.end()) named = it->second;
    const bool any_content = std::any_of(ids.begin(), ids.end(), has_content);
    auto eligible = [&](base::CellId id) { return !any_content || has_content(id); };
    base::CellId winner = ids.front();
    if (named && std::find(ids.begin(), ids.end(), *named) != ids.end() && eligible(*named)) winner = *named;
    else winner = *std::find_if(ids.begin(), ids.end(), eligible);
    out.placed.emplace_back(winner, pos);
    for (base::CellId id : ids)
      if (id != winner) out.displaced.insert_or_assign(id, winner);
  }
  // Each identity is placed once: any sort gives one order.
  tbb::parallel_sort(out.placed.begin(), out.placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::optional<formula::IdentityFormula> formula_with_holders(const formula::IdentityFormula& f,
                                                             const DisplacedCells& displaced) {
  std::optional<formula::IdentityFormula> out;
  auto swap_in = [&](base::CellId& id) {
    auto it = displaced.find(id);
    if (it == displaced.end()) return;
    id = it->second;
  };
  for (std::size_t i = 0; i < f.refs.size(); ++i) {
    const formula::IdentityRef& ref = f.refs[i];
    const auto* cell = std::get_if<formula::IdentityCellRef>(&ref);
    const auto* range = std::get_if<formula::IdentityRangeRef>(&ref);
    const bool hit = (cell && displaced.contains(cell->id)) ||
                     (range && (displaced.contains(range->start_id) || displaced.contains(range->end_id)));
    if (!hit) continue;
    if (!out) out = f;
    if (auto* c = std::get_if<formula::IdentityCellRef>(&out->refs[i])) swap_in(c->id);
    if (auto* r = std::get_if<formula::IdentityRangeRef>(&out->refs[i])) {
      swap_in(r->start_id);
      swap_in(r->end_id);
    }
  }
  return out;
}

}  // namespace document
