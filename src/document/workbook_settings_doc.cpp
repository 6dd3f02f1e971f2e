#include "document/workbook_settings_doc.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/saturating_cast.h"
#include "document/internal/json_of_any.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "base/saturating_cast.h"
#include "document/workbook_records_doc.h"
#include "json/record_io.h"

namespace document {

namespace {

using internal::bool_of;
using internal::text_of;

model::EnterKeyDirection enter_key_direction_of(const crdt::Out& out) {
  constexpr auto kDown = model::EnterKeyDirection::Down;
  const crdt::Any* any = crdt::as_any(out);
  if (!any) return kDown;
  if (any->is<std::string>()) {
    const std::string& text = any->as<std::string>();
    // The writer's form is the bare name; a JSON text of the name also reads.
    static constexpr std::array<std::string_view, 5> kNames = {"down", "right", "up", "left", "none"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (text == kNames[i]) return static_cast<model::EnterKeyDirection>(i);
    auto v = json::read_text<model::EnterKeyDirection>(text);
    return v ? *v : kDown;
  }
  if (any->is<crdt::AnyObject>() || any->is<crdt::AnyList>()) {
    auto v = json::read_tree<model::EnterKeyDirection>(internal::json_of_any(*any));
    return v ? *v : kDown;
  }
  return kDown;
}

std::optional<std::vector<std::string>> sheet_ids_of(const crdt::Out& out) {
  const crdt::Any* any = crdt::as_any(out);
  if (!any) return std::nullopt;
  std::expected<std::vector<std::string>, json::Error> ids = std::unexpected(json::Error{});
  if (any->is<crdt::AnyList>()) ids = json::read_tree<std::vector<std::string>>(internal::json_of_any(*any));
  else if (any->is<std::string>()) ids = json::read_text<std::vector<std::string>>(any->as<std::string>());
  if (!ids) return std::nullopt;
  return std::move(*ids);
}

}  // namespace

std::optional<std::string> read_text_setting(const crdt::MapRef& map, std::string_view k) { return text_of(map.get(k)); }

model::WorkbookSettings workbook_settings_from_map(const crdt::MapRef& m) {
  model::WorkbookSettings w;
  auto flag = [&](std::string_view k, bool& field) { field = bool_of(m.get(k)).value_or(field); };
  flag(key::kShowHorizontalScrollbar, w.show_horizontal_scrollbar);
  flag(key::kShowVerticalScrollbar, w.show_vertical_scrollbar);
  flag(key::kAutoHideScrollBars, w.auto_hide_scroll_bars);
  flag(key::kShowTabStrip, w.show_tab_strip);
  flag(key::kShowFormulaBar, w.show_formula_bar);
  flag(key::kAllowSheetReorder, w.allow_sheet_reorder);
  flag(key::kAutoFitOnDoubleClick, w.auto_fit_on_double_click);
  flag(key::kShowCutCopyIndicator, w.show_cut_copy_indicator);
  flag(key::kAllowDragFill, w.allow_drag_fill);
  flag(key::kAllowCellDragDrop, w.allow_cell_drag_drop);
  flag(key::kDate1904, w.date1904);
  w.enter_key_direction = enter_key_direction_of(m.get(key::kEnterKeyDirection));
  if (auto t = text_of(m.get(key::kThemeId))) w.theme_id = std::move(*t);
  if (auto t = text_of(m.get(key::kCulture))) w.culture = std::move(*t);
  w.theme_fonts_id = text_of(m.get(key::kThemeFontsId));
  w.default_table_style_id = text_of(m.get(key::kDefaultTableStyleId));
  w.selected_sheet_ids = sheet_ids_of(m.get(key::kSelectedSheetIds));
  if (auto protection = crdt::as_map(m.get(key::kProtection))) {
    w.is_workbook_protected = bool_of(protection->get(key::kIsProtected)).value_or(false);
    model::WorkbookProtection p = read_workbook_protection(*protection);
    w.workbook_protection_password_hash = std::move(p.workbook_hash_value);
    w.workbook_protection_options = model::WorkbookProtectionOptions{p.lock_structure};
  }
  w.calculation_settings = read_calculation_settings(m.get(key::kCalculationSettings));
  if (auto custom = crdt::as_map(m.get(key::kCustomSettings))) {
    model::CustomSettings out;
    for (const auto& k : custom->keys())
      if (auto t = text_of(custom->get(k))) out.insert_or_assign(k, json::Value::string(*t));
    if (!out.empty()) w.custom_settings = std::move(out);
  }
  return w;
}

model::WorkbookSettings read_workbook_settings_map(const crdt::MapRef& workbook) {
  if (auto settings = crdt::as_map(workbook.get(key::kWorkbookSettings))) return workbook_settings_from_map(*settings);
  return {};
}

}  // namespace document

namespace document {

IterationSettings read_iteration_settings(const crdt::MapRef& workbook) {
  IterationSettings out;
  auto m = crdt::as_map(workbook.get(key::kWorkbookSettings));
  if (!m) return out;
  if (auto c = read_calculation_settings(m->get(key::kCalculationSettings)))
    return {c->enable_iterative_calculation, c->max_iterations, c->max_change};
  out.iterative = bool_of(m->get(key::kIterativeCalc)).value_or(out.iterative);
  if (auto n = internal::number_of(m->get(key::kMaxIterations)))
    out.max_iterations = base::saturating_cast<std::uint32_t>(*n);
  out.max_change = internal::number_of(m->get(key::kMaxChange)).value_or(out.max_change);
  return out;
}

crdt::MapRef workbook_settings_map(crdt::Txn& txn, const crdt::MapRef& workbook) {
  if (auto m = crdt::as_map(workbook.get(key::kWorkbookSettings))) return *m;
  return crdt::MapRef(workbook).set_map(txn, key::kWorkbookSettings);
}

crdt::Any json_to_doc_any_nested(const json::Value& v) {
  switch (v.type()) {
    case json::Value::Type::Null: return crdt::Any(nullptr);
    case json::Value::Type::Bool: return crdt::Any(v.as_bool());
    case json::Value::Type::UInt:
    case json::Value::Type::Int:
    case json::Value::Type::Float: return crdt::Any(v.as_double());
    case json::Value::Type::String: return crdt::Any(std::string(v.as_string()));
    case json::Value::Type::Array: {
      crdt::AnyList items;
      items.reserve(v.size());
      for (const json::Value& e : v.items()) items.push_back(json_to_doc_any_nested(e));
      return crdt::Any(std::move(items));
    }
    case json::Value::Type::Object: {
      crdt::AnyObject members;
      members.reserve(v.size());
      for (const json::Member& m : v.members()) {
        auto same = std::find_if(members.begin(), members.end(), [&](const auto& e) { return e.first == m.key.view(); });
        if (same != members.end()) same->second = json_to_doc_any_nested(m.value);
        else members.emplace_back(std::string(m.key.view()), json_to_doc_any_nested(m.value));
      }
      return crdt::Any(std::move(members));
    }
  }
  return crdt::Any(nullptr);
}

json::Value calculation_settings_to_json(const model::CalculationSettings& settings) {
  json::TreeWriter tree;
  json::write(tree, settings);
  return tree.take();
}

crdt::Any calculation_settings_to_doc_any(const model::CalculationSettings& settings) {
  crdt::Any out = json_to_doc_any_nested(calculation_settings_to_json(settings));
  if (!std::isfinite(settings.max_change))
    for (auto& [k, member] : std::get<crdt::AnyObject>(out.value))
      if (k == "maxChange") member = crdt::Any(settings.max_change);
  return out;
}

namespace {

crdt::MapRef custom_settings_map(crdt::Txn& txn, const crdt::MapRef& settings) {
  if (auto map = crdt::as_map(settings.get(key::kCustomSettings))) return *map;
  return crdt::MapRef(settings).set_map(txn, key::kCustomSettings);
}

std::optional<crdt::MapRef> read_custom_settings_map(const crdt::MapRef& workbook) {
  auto settings = crdt::as_map(workbook.get(key::kWorkbookSettings));
  if (!settings) return std::nullopt;
  return crdt::as_map(settings->get(key::kCustomSettings));
}

// The nested "customSettings" map takes exactly the given settings.
void replace_custom_settings(crdt::Txn& txn, const crdt::MapRef& settings, const model::CustomSettings& custom) {
  crdt::MapRef map = custom_settings_map(txn, settings);
  for (const std::string& k : map.keys())
    if (!custom.contains(k)) map.remove(txn, k);
  for (const auto& [k, v] : custom) map.set(txn, k, json_to_doc_any_nested(v));
}

}  // namespace

std::optional<std::string> read_custom_setting(const crdt::MapRef& workbook, std::string_view k) {
  auto map = read_custom_settings_map(workbook);
  return map ? text_of(map->get(k)) : std::nullopt;
}

std::vector<std::pair<std::string, std::string>> list_custom_settings(const crdt::MapRef& workbook) {
  std::vector<std::pair<std::string, std::string>> out;
  auto map = read_custom_settings_map(workbook);
  if (!map) return out;
  for (const std::string& k : map->keys())
    if (auto t = text_of(map->get(k))) out.emplace_back(k, std::move(*t));
  return out;
}

void write_custom_setting(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view k,
                          const std::optional<std::string>& value) {
  crdt::MapRef map = custom_settings_map(txn, workbook_settings_map(txn, workbook));
  if (value) map.set(txn, k, crdt::Any(*value));
  else if (map.contains(k)) map.remove(txn, k);
}

void write_workbook_settings(crdt::Txn& txn, const crdt::MapRef& workbook, const model::WorkbookSettings& settings) {
  crdt::MapRef map = workbook_settings_map(txn, workbook);
  // The record's JSON object leaves absent optional fields out.
  json::TreeWriter tree;
  json::write(tree, settings);
  const json::Value record = tree.take();
  for (const json::Member& m : record.members()) {
    if (m.key == key::kCustomSettings) continue;
    if (m.key == key::kCalculationSettings)
      map.set(txn, m.key.view(), calculation_settings_to_doc_any(*settings.calculation_settings));
    else
      map.set(txn, m.key.view(), json_to_doc_any_nested(m.value));
  }
  if (settings.custom_settings) replace_custom_settings(txn, map, *settings.custom_settings);
}

void write_workbook_setting(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view k,
                            const json::Value& value) {
  workbook_settings_map(txn, workbook).set(txn, k, json_to_doc_any_nested(value));
}

namespace {

std::optional<crdt::MapRef> protection_map(const crdt::MapRef& workbook) {
  auto settings = crdt::as_map(workbook.get(key::kWorkbookSettings));
  if (!settings) return std::nullopt;
  return crdt::as_map(settings->get(key::kProtection));
}

}  // namespace

bool is_workbook_protected(const crdt::MapRef& workbook) {
  auto p = protection_map(workbook);
  return p && bool_of(p->get(key::kIsProtected)).value_or(false);
}

bool workbook_structure_locked(const crdt::MapRef& workbook) {
  auto p = protection_map(workbook);
  return p ? read_workbook_protection(*p).lock_structure : true;
}

std::optional<std::string> stored_workbook_hash(const crdt::MapRef& workbook) {
  auto p = protection_map(workbook);
  return p ? read_workbook_protection(*p).workbook_hash_value : std::nullopt;
}

void write_workbook_protection(crdt::Txn& txn, const crdt::MapRef& workbook, const model::WorkbookProtection& protection,
                               bool is_protected) {
  crdt::PrelimMap entries = workbook_protection_to_doc_entries(protection);
  entries.entries.emplace_back(std::string(key::kIsProtected), crdt::Any(is_protected));
  workbook_settings_map(txn, workbook).set_map(txn, key::kProtection, std::move(entries));
}

std::optional<json::Value> read_workbook_setting(const crdt::MapRef& workbook, std::string_view k) {
  auto map = crdt::as_map(workbook.get(key::kWorkbookSettings));
  if (!map) return std::nullopt;
  const crdt::Out entry = map->get(k);  // the read owns the value
  const crdt::Any* any = crdt::as_any(entry);
  if (!any) return std::nullopt;
  if (any->is<bool>()) return json::Value::boolean(any->as<bool>());
  if (any->is<double>()) {
    // A plain number is always a float: 5 reads back as 5.0.
    const double d = any->as<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return json::Value::number(d);
  }
  if (any->is<std::string>() || any->is<crdt::AnyList>() || any->is<crdt::AnyObject>())
    return internal::json_of_any(*any);
  return std::nullopt;  // null, undefined, big integers, bytes
}

}  // namespace document
