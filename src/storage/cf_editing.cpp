#include "storage/cf_editing.h"

#include <algorithm>
#include <optional>

#include "document/cf_store.h"
#include "document/keys.h"
#include "document/reads.h"
#include "mirror/cell_binding.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "storage/undo_state.h"
#include "storage/viewport/cf_cache.h"

namespace storage {

namespace key = document::key;
using model::ConditionalFormat;
using values::ComputeError;

namespace {

struct Found {
  crdt::MapRef cf_map;
  ConditionalFormat format;
};

std::optional<Found> find_format(const StorageEngine& engine, base::SheetId sheet, std::string_view format_id) {
  auto cf = document::sheet_cf_map(engine.storage.sheets, base::id_hex(sheet));
  if (!cf) return std::nullopt;
  auto entry = crdt::as_map(cf->get(format_id));
  if (!entry) return std::nullopt;
  auto format = document::read_conditional_format(*entry);
  if (!format) return std::nullopt;
  return Found{*cf, std::move(*format)};
}

void replace_format(crdt::Txn& txn, crdt::MapRef& cf_map, std::string_view old_key, const ConditionalFormat& format) {
  cf_map.remove(txn, old_key);
  document::write_conditional_format(txn, cf_map, format);
}

void refresh(StorageEngine& engine, base::SheetId sheet) {
  if (engine.mirror && engine.mirror->sheet(sheet)) refresh_sheet_cf_cache(engine, sheet);
}

MutationResult report(base::SheetId sheet, ChangeKind kind, std::optional<std::string> format_id) {
  MutationResult out;
  out.cf_changes.push_back({base::id_hex(sheet), kind, std::move(format_id)});
  return out;
}

ComputeError format_not_found(std::string_view format_id) {
  return ComputeError::eval("CF format not found: " + std::string(format_id));
}
ComputeError rule_not_found(std::string_view rule_id) {
  return ComputeError::eval("CF rule not found: " + std::string(rule_id));
}
ComputeError rule_not_in_format(std::string_view rule_id, std::string_view format_id) {
  return ComputeError::eval("CF rule '" + std::string(rule_id) + "' not found in format '" + std::string(format_id) +
                            "'");
}

std::string minted_rule_id(StorageEngine& engine) {
  auto id = engine.scheduler->id_allocator->allocate();
  return "cf-rule-" + base::id_hex(id.value_or(base::Id128{}));
}

// Rules that arrive without an id take the old rule's id at their place, as
// the store does, unless another rule of the list already holds that id:
// then they get a freshly minted one, so no id repeats inside a format.
json::Value with_distinct_rule_ids(StorageEngine& engine, const ConditionalFormat& old, json::Value updates) {
  json::Value* rules = nullptr;
  for (json::Member& m : updates.members())
    if (m.key == key::kCfRules) rules = &m.value;
  if (!rules || !rules->is_array()) return updates;
  std::vector<std::string> taken;
  for (const json::Value& r : rules->items())
    if (const json::Value* id = r.is_object() ? r.find("id") : nullptr; id && id->is_string())
      taken.emplace_back(id->as_string());
  std::size_t i = 0;
  for (json::Value& r : rules->items()) {
    if (r.is_object() && !r.find("id")) {
      std::string id = i < old.rules.size() ? old.rules[i].id() : std::string{};
      if (id.empty() || std::find(taken.begin(), taken.end(), id) != taken.end()) id = minted_rule_id(engine);
      taken.push_back(id);
      r.insert("id", json::Value::string(id));
    }
    ++i;
  }
  return updates;
}

}  // namespace

std::vector<std::uint8_t> encode_sheet_viewports(StorageEngine& engine, base::SheetId sheet) {
  scheduler::RecalcResult changes;
  add_viewport_cells_as_changes(engine, sheet, changes);
  return encode_sheet_patches(engine, changes, sheet);
}

CfEdit add_cf_format(StorageEngine& engine, base::SheetId sheet, ConditionalFormat format) {
  // A format must name a sheet of the workbook: storing nothing while
  // answering success would lose it silently.
  auto own = base::parse_uuid(format.sheet_id);
  std::optional<crdt::MapRef> target_sheet =
      own ? document::get_sheet_map(engine.storage.sheets, base::id_hex(*own)) : std::nullopt;
  if (!target_sheet)
    return std::unexpected(
        ComputeError::invalid_input("conditional format sheetId names no sheet: " + format.sheet_id));
  const base::SheetId target{*own};
  const bool make_identities = (!format.range_identities || format.range_identities->empty()) && !format.ranges.empty();
  if (make_identities) {
    if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
    for (const model::SheetRangeRaw& r : format.ranges)
      if (auto ok = check_sheet_position(std::max(r.start_row, r.end_row), std::max(r.start_col, r.end_col)); !ok)
        return std::unexpected(ok.error());
  }
  auto txn = user_transaction(engine);
  if (make_identities) {
    std::vector<model::CellIdRange> identities;
    for (const model::SheetRangeRaw& r : format.ranges) {
      const std::uint32_t r1 = std::min(r.start_row, r.end_row), r2 = std::max(r.start_row, r.end_row);
      const std::uint32_t c1 = std::min(r.start_col, r.end_col), c2 = std::max(r.start_col, r.end_col);
      if (!grow_sheet_to(engine, *txn, sheet, r2, c2))
        return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      const auto corner = [&](std::uint32_t row, std::uint32_t col) {
        return mirror::cell_id_at_or_create(*engine.mirror, sheet, row, col, *engine.scheduler->id_allocator,
                                            engine.scheduler->identity_record);
      };
      auto a = corner(r1, c1);
      if (!a) return std::unexpected(std::move(a.error()));
      auto b = corner(r2, c2);
      if (!b) return std::unexpected(std::move(b.error()));
      identities.push_back({base::id_hex(*a), base::id_hex(*b)});
    }
    format.range_identities = std::move(identities);
  }
  auto cf_map = document::sheet_cf_map(engine.storage.sheets, base::id_hex(target));
  if (!cf_map) cf_map = target_sheet->set_map(*txn, key::kConditionalFormat);
  document::write_conditional_format(*txn, *cf_map, format);
  refresh(engine, sheet);
  if (target != sheet) refresh(engine, target);
  return report(sheet, ChangeKind::Set, format.id);
}

CfEdit add_rule_to_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id, model::CFRule rule) {
  auto found = find_format(engine, sheet, format_id);
  if (!found) return std::unexpected(format_not_found(format_id));
  found->format.rules.push_back(std::move(rule));
  document::sort_rules_by_priority(found->format.rules);
  {
    auto txn = user_transaction(engine);
    replace_format(*txn, found->cf_map, format_id, found->format);
  }
  refresh(engine, sheet);
  return MutationResult{};
}

CfEdit update_cf_format(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                        const json::Value& updates) {
  auto found = find_format(engine, sheet, format_id);
  if (!found || !updates.is_object()) return std::unexpected(rule_not_found(format_id));
  const json::Value filled = with_distinct_rule_ids(engine, found->format, updates);
  bool done = false;
  {
    auto txn = user_transaction(engine);
    done = document::update_cf_rules(*txn, engine.storage.sheets, format_id, sheet, filled);
  }
  if (!done) return std::unexpected(rule_not_found(format_id));
  refresh(engine, sheet);
  return report(sheet, ChangeKind::Set, std::string(format_id));
}

CfEdit update_rule_in_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                         std::string_view rule_id, const json::Value& updates) {
  auto found = find_format(engine, sheet, format_id);
  if (!found || !updates.is_object()) return std::unexpected(rule_not_in_format(rule_id, format_id));
  json::Value object = model::conditional_format_to_json_value(found->format);
  json::Value* rules = nullptr;
  for (json::Member& m : object.members())
    if (m.key == key::kCfRules) rules = &m.value;
  json::Value* rule = nullptr;
  if (rules && rules->is_array())
    for (json::Value& r : rules->items())
      if (const json::Value* id = r.is_object() ? r.find("id") : nullptr; id && id->is_string() && id->as_string() == rule_id) {
        rule = &r;
        break;
      }
  if (!rule) return std::unexpected(rule_not_in_format(rule_id, format_id));
  for (const json::Member& m : updates.members()) rule->insert(m.key.view(), m.value);
  std::vector<json::Value> items(rules->items().begin(), rules->items().end());
  document::sort_cf_rules_by_priority(items);
  *rules = json::Value::array(std::move(items));
  auto merged = ConditionalFormat::deserialize_value(object);
  if (!merged) return std::unexpected(rule_not_in_format(rule_id, format_id));
  {
    auto txn = user_transaction(engine);
    replace_format(*txn, found->cf_map, format_id, *merged);
  }
  refresh(engine, sheet);
  return MutationResult{};
}

CfEdit update_cf_ranges(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                        std::vector<model::SheetRangeRaw> ranges) {
  if (!find_format(engine, sheet, format_id)) return std::unexpected(format_not_found(format_id));
  {
    auto txn = user_transaction(engine);
    document::set_cf_ranges(*txn, engine.storage.sheets, format_id, sheet, std::move(ranges));
  }
  refresh(engine, sheet);
  return MutationResult{};
}

CfEdit reorder_cf_formats(StorageEngine& engine, base::SheetId sheet, const std::vector<std::string>& format_ids) {
  const std::vector<ConditionalFormat> formats = document::read_sheet_conditional_formats(engine.storage.sheets, sheet);
  // One transaction per format, one undo step for the reorder.
  OneUndoStep step(engine.undo.get());
  for (std::size_t k = 0; k < format_ids.size(); ++k) {
    std::vector<json::Value> rules;
    auto it = std::find_if(formats.begin(), formats.end(),
                           [&](const ConditionalFormat& f) { return f.id == format_ids[k]; });
    if (it != formats.end())
      for (const model::CFRule& r : it->rules) {
        json::Value v = model::cf_rule_to_json_value(r);
        if (v.is_object()) v.insert("priority", json::Value::integer(static_cast<std::int64_t>(k) + 1));
        rules.push_back(std::move(v));
      }
    json::Value updates = json::Value::object();
    updates.insert("rules", json::Value::array(std::move(rules)));
    auto txn = user_transaction(engine);
    document::update_cf_rules(*txn, engine.storage.sheets, format_ids[k], sheet, updates);
  }
  refresh(engine, sheet);
  return report(sheet, ChangeKind::Set, std::nullopt);
}

CfEdit delete_cf_format(StorageEngine& engine, base::SheetId sheet, std::string_view format_id) {
  auto cf = document::sheet_cf_map(engine.storage.sheets, base::id_hex(sheet));
  if (!cf || !cf->contains(format_id)) return std::unexpected(rule_not_found(format_id));
  {
    auto txn = user_transaction(engine);
    cf->remove(*txn, format_id);
  }
  refresh(engine, sheet);
  return report(sheet, ChangeKind::Removed, std::string(format_id));
}

CfEdit delete_rule_from_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                           std::string_view rule_id) {
  auto found = find_format(engine, sheet, format_id);
  if (!found) return std::unexpected(rule_not_in_format(rule_id, format_id));
  auto& rules = found->format.rules;
  const auto before = rules.size();
  std::erase_if(rules, [&](const model::CFRule& r) { return r.id() == rule_id; });
  if (rules.size() == before) return std::unexpected(rule_not_in_format(rule_id, format_id));
  {
    auto txn = user_transaction(engine);
    if (rules.empty()) found->cf_map.remove(*txn, format_id);
    else replace_format(*txn, found->cf_map, format_id, found->format);
  }
  refresh(engine, sheet);
  return MutationResult{};
}

CfEdit clear_cf_formats_for_sheet(StorageEngine& engine, base::SheetId sheet) {
  auto cf = document::sheet_cf_map(engine.storage.sheets, base::id_hex(sheet));
  if (cf && cf->size() > 0) {
    auto txn = user_transaction(engine);
    for (const std::string& k : cf->keys()) cf->remove(*txn, k);
  }
  engine.cf_caches.erase(sheet);
  return MutationResult{};
}

}  // namespace storage
