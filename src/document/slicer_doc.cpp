#include "document/slicer_doc.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/saturating_cast.h"
#include "document/internal/read_json.h"
#include "document/internal/read_out.h"
#include "json/record_io.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace document {

namespace {

namespace k {
constexpr std::string_view kId = "id";
constexpr std::string_view kSheetId = "si";
constexpr std::string_view kSource = "sr";
constexpr std::string_view kCaption = "ca";
constexpr std::string_view kName = "nm";
constexpr std::string_view kStyle = "sy";
constexpr std::string_view kPosition = "po";
constexpr std::string_view kZIndex = "zi";
constexpr std::string_view kLocked = "lk";
constexpr std::string_view kShowHeader = "sh";
constexpr std::string_view kStartItem = "ti";
constexpr std::string_view kMultiSelect = "ms";
constexpr std::string_view kSelectedValues = "sv";
constexpr std::string_view kCreatedAt = "ct";
constexpr std::string_view kUpdatedAt = "ut";
}  // namespace k

using internal::bool_of;
using internal::number_of;
using internal::read_json_text;
using internal::text_of;

void add(crdt::PrelimMap& map, std::string_view key, crdt::Any value) {
  map.entries.emplace_back(std::string(key), crdt::Input(std::move(value)));
}

// Truncated toward zero and clamped; NaN gives 0.
std::optional<std::int32_t> i32_of(const crdt::Out& out) {
  auto n = number_of(out);
  if (!n) return std::nullopt;
  return base::saturating_cast<std::int32_t>(*n);
}

}  // namespace

crdt::PrelimMap slicer_to_doc_entries(const model::StoredSlicer& s) {
  auto or_null = [](const auto& v, auto f) { return v ? f(*v) : crdt::Any(nullptr); };
  auto number = [](double v) { return crdt::Any(v); };
  crdt::PrelimMap m;
  add(m, k::kId, crdt::Any(s.id));
  add(m, k::kSheetId, crdt::Any(s.sheet_id));
  add(m, k::kCaption, crdt::Any(s.caption));
  add(m, k::kName, or_null(s.name, [](const std::string& v) { return crdt::Any(v); }));
  add(m, k::kZIndex, crdt::Any(static_cast<double>(s.z_index)));
  add(m, k::kLocked, crdt::Any(s.locked));
  add(m, k::kShowHeader, crdt::Any(s.show_header));
  add(m, k::kMultiSelect, crdt::Any(s.multi_select));
  add(m, k::kStartItem, or_null(s.start_item, [](std::int32_t v) { return crdt::Any(static_cast<double>(v)); }));
  add(m, k::kCreatedAt, or_null(s.created_at, number));
  add(m, k::kUpdatedAt, or_null(s.updated_at, number));
  add(m, k::kSource, crdt::Any(json::to_json(s.source)));
  add(m, k::kStyle, crdt::Any(json::to_json(s.style)));
  add(m, k::kPosition, or_null(s.position, [](const json::Value& v) { return crdt::Any(json::to_json(v)); }));
  // An empty selection is stored as null, not as an empty list.
  add(m, k::kSelectedValues,
      s.selected_values.empty() ? crdt::Any(nullptr) : crdt::Any(json::to_json(s.selected_values)));
  return m;
}

std::optional<model::StoredSlicer> read_slicer_entry(const crdt::MapRef& entry) {
  auto id = text_of(entry.get(k::kId));
  if (!id) return std::nullopt;
  auto sheet_id = text_of(entry.get(k::kSheetId));
  auto source = read_json_text<model::SlicerSource>(entry, k::kSource);
  if (!source) return std::nullopt;
  model::StoredSlicer s;
  s.id = std::move(*id);
  s.sheet_id = sheet_id.value_or("");
  s.source = std::move(*source);
  s.caption = text_of(entry.get(k::kCaption)).value_or("");
  s.name = text_of(entry.get(k::kName));
  s.style = read_json_text<model::SlicerStyle>(entry, k::kStyle).value_or(model::default_slicer_style());
  s.position = read_json_text<json::Value>(entry, k::kPosition);
  s.z_index = i32_of(entry.get(k::kZIndex)).value_or(0);
  s.locked = bool_of(entry.get(k::kLocked)).value_or(false);
  s.show_header = bool_of(entry.get(k::kShowHeader)).value_or(true);
  s.start_item = i32_of(entry.get(k::kStartItem));
  s.multi_select = bool_of(entry.get(k::kMultiSelect)).value_or(true);
  s.selected_values =
      read_json_text<std::vector<values::CellValue>>(entry, k::kSelectedValues).value_or(std::vector<values::CellValue>{});
  s.created_at = number_of(entry.get(k::kCreatedAt));
  s.updated_at = number_of(entry.get(k::kUpdatedAt));
  return s;
}

std::optional<model::StoredSlicer> read_slicer_entry(const crdt::Out& entry) {
  if (auto map = crdt::as_map(entry)) return read_slicer_entry(*map);
  return std::nullopt;
}

std::optional<model::StoredSlicer> read_slicer_text_entry(const crdt::Out& entry) {
  auto text = text_of(entry);
  if (!text) return std::nullopt;
  auto s = json::read_text<model::StoredSlicer>(*text);
  if (!s) return std::nullopt;
  return std::move(*s);
}

std::optional<SlicerEntry> read_any_slicer_entry(const crdt::Out& entry) {
  if (auto s = read_slicer_entry(entry)) return SlicerEntry{std::move(*s), false};
  if (auto s = read_slicer_text_entry(entry)) return SlicerEntry{std::move(*s), true};
  return std::nullopt;
}

void put_slicer_entry(crdt::Txn& txn, const crdt::MapRef& slicers, const model::StoredSlicer& slicer) {
  crdt::MapRef(slicers).set(txn, slicer.id, slicer_to_doc_entries(slicer));
}

}  // namespace document
