#include "storage/merges.h"

#include <algorithm>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

std::uint32_t span(std::uint32_t start, std::uint32_t end) { return end >= start ? end - start + 1 : 0; }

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
  auto sr = number_at(entry, "sr"), sc = number_at(entry, "sc"), er = number_at(entry, "er"), ec = number_at(entry, "ec");
  if (!sr || !sc || !er || !ec) return std::nullopt;
  m.sr = clamp_stored_u32(*sr);
  m.sc = clamp_stored_u32(*sc);
  m.er = clamp_stored_u32(*er);
  m.ec = clamp_stored_u32(*ec);
  m.top_left_id = string_at(entry, "tl").value_or("");
  m.bottom_right_id = string_at(entry, "br").value_or("");
  if (auto ord = number_at(entry, "ord")) m.ord = clamp_stored_u32(*ord);
  return m;
}

// An entry of a "merges" map in either stored form.
std::optional<StoredMerge> decode_entry(const crdt::Out& v) {
  if (const crdt::Any* a = crdt::as_any(v); a && a->is<std::string>()) {
    if (auto parsed = parse_stored_merge(a->as<std::string>())) return std::move(*parsed);
  } else if (auto entry = crdt::as_map(v)) {
    return read_stored_merge_map(*entry);
  }
  return std::nullopt;
}

std::vector<MergedRange> read_sheet_merges(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto merges = document::get_sheet_submap(storage.sheets, base::id_hex(sheet), document::key::kMerges);
  if (!merges) return {};
  std::vector<std::pair<std::uint32_t, MergedRange>> keyed;
  for (const std::string& k : merges->keys()) {
    std::optional<StoredMerge> m = decode_entry(merges->get(k));
    if (!m) continue;
    MergedRange r{{m->top_left_id, m->bottom_right_id}, m->sr, m->sc, m->er, m->ec, span(m->sr, m->er), span(m->sc, m->ec)};
    keyed.emplace_back(m->ord.value_or(0xFFFFFFFFu), std::move(r));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MergedRange> out;
  out.reserve(keyed.size());
  for (auto& [ord, r] : keyed) out.push_back(std::move(r));
  return out;
}

std::vector<MergedRange> merges_in_range(const document::WorkbookStorage& storage, const base::GridIndex* grid,
                                         base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
                                         std::uint32_t end_row, std::uint32_t end_col) {
  auto merges = document::get_sheet_submap(storage.sheets, base::id_hex(sheet), document::key::kMerges);
  if (!merges || !grid) return {};
  auto where = [&](const std::string& id_text) -> std::optional<base::GridPos> {
    auto id = base::parse_id_hex(id_text);
    return id ? grid->pos_of(base::CellId{*id}) : std::nullopt;
  };
  std::vector<MergedRange> out;
  for (const std::string& k : merges->keys()) {
    std::optional<StoredMerge> m = decode_entry(merges->get(k));
    if (!m) continue;
    auto tl = where(m->top_left_id);
    auto br = where(m->bottom_right_id);
    if (!tl || !br) continue;
    if (tl->col > end_col || tl->row > end_row || br->row < start_row || br->col < start_col) continue;
    out.push_back({{m->top_left_id, m->bottom_right_id}, tl->row, tl->col, br->row, br->col, span(tl->row, br->row),
                   span(tl->col, br->col)});
  }
  return out;
}

void refresh_sheet_merge_cache(StorageEngine& engine, base::SheetId sheet) {
  std::vector<MergedRect> list;
  for (const MergedRange& m : read_sheet_merges(engine.storage, sheet))
    list.push_back({m.merge.top_left_id, m.start_row, m.start_col, m.end_row, m.end_col});
  engine.merge_cache.insert_or_assign(sheet, std::move(list));
}

}  // namespace storage
