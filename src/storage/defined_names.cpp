#include "storage/defined_names.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <utility>
#include <variant>

#include "base/id_allocator.h"
#include "base/unicode.h"
#include "document/defined_name_formulas.h"
#include "document/defined_name_lookup.h"
#include "document/keys.h"
#include "document/workbook_records_doc.h"
#include "json/spec.h"
#include "mirror/name_index.h"
#include "scheduler/name_registration.h"
#include "scheduler/recalc.h"
#include "storage/defined_name_setup.h"
#include "storage/pending_changes.h"

namespace storage {

namespace {

using values::ComputeError;
using Failure = std::unexpected<ComputeError>;

constexpr std::string_view kMapMissing = "Named ranges map not found";

std::optional<crdt::MapRef> names_map(const StorageEngine& e) {
  return crdt::as_map(e.storage.workbook.get(document::key::kNamedRanges));
}

Failure map_missing() { return Failure(ComputeError::eval(std::string(kMapMissing))); }

std::expected<void, ComputeError> check_scope(const StorageEngine& e, const std::optional<std::string>& scope) {
  if (!scope) return {};
  auto sheet = document::scope_sheet(scope);
  if (!sheet || e.mirror->sheet(*sheet) == nullptr)
    return std::unexpected(ComputeError::invalid_input("Named range scope is not a sheet of this workbook: " + *scope));
  return {};
}

// A fresh record of a name (a new id from the identity allocator, visible,
// no order) in a scope that names a sheet of the workbook; refused when the
// workbook has no "namedRanges" map.
std::expected<model::DefinedName, ComputeError> new_record(StorageEngine& e, std::string_view name,
                                                            const std::optional<std::string>& scope) {
  if (auto ok = check_scope(e, scope); !ok) return std::unexpected(std::move(ok.error()));
  if (!names_map(e)) return map_missing();
  auto id = e.client_allocator->allocate();
  if (!id) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  model::DefinedName d;
  d.id = base::id_hex(*id);
  d.name = std::string(name);
  d.scope = scope;
  return d;
}

// The stored form of a definition: identity form read in the name's sheet
// (the first sheet for a workbook name); kept when it is in that form.
std::string stored_form(StorageEngine& e, const std::optional<std::string>& scope, std::string_view text) {
  if (document::stored_identity_formula(text)) return std::string(text);
  auto sheet = definition_sheet(e, scope);
  if (!sheet) return std::string(text);
  return stored_identity_definition(e, *sheet, text);
}

mirror::ScopedName scoped_name(const std::optional<std::string>& scope, std::string_view name) {
  auto sheet = document::scope_sheet(scope);
  return {sheet ? mirror::NameScope::of_sheet(*sheet) : mirror::NameScope::workbook(), mirror::name_key(name)};
}

using Touched = boost::unordered_flat_set<mirror::ScopedName, mirror::ScopedNameHash>;

// The touched names leave the evaluator and come back as the document now
// holds them; then the formulas reading them recalculate. A sheet's name
// hides the workbook's of the same name from that sheet's formulas: where
// both may meet, every formula's precedents are taken afresh.
scheduler::RecalcOutcome reregister(StorageEngine& e, const Touched& touched) {
  if (touched.empty()) return scheduler::RecalcResult{};
  scheduler::Scheduler& s = *e.scheduler;
  mirror::CellMirror& m = *e.mirror;
  for (const mirror::ScopedName& t : touched) scheduler::unregister_defined_name(s, m, t.scope, t.key);
  for (model::NamedRangeDef& def : document::read_named_ranges(e.storage)) {
    const mirror::NameScope scope = mirror::name_scope_of(def.scope);
    if (!touched.contains(mirror::ScopedName{scope, mirror::name_key(def.name)})) continue;
    const std::string name = def.name;
    scheduler::register_defined_name(s, m, scope, name, std::move(def));
  }
  bool shadowing = false;
  std::vector<base::CellId> readers;
  for (const mirror::ScopedName& t : touched) {
    if (t.scope.kind == mirror::NameScope::Kind::Sheet)
      shadowing = shadowing || touched.contains(mirror::ScopedName{mirror::NameScope::workbook(), t.key}) ||
                  m.names().node_id_of(mirror::NameScope::workbook(), t.key).has_value();
    if (const auto* d = s.graph.dependents(mirror::name_node_id(t.scope, t.key)))
      d->for_each([&](base::CellId c) { readers.push_back(c); });
  }
  auto recalc = shadowing ? scheduler::rebuild_graph_and_recalc(s, m) : scheduler::recalc_incremental(s, m, readers);
  if (recalc) set_pending_recalc(e, *recalc);
  return recalc;
}

NameReply names_result(StorageEngine& e, const Touched& touched, std::string change, ChangeKind kind) {
  auto recalc = reregister(e, touched);
  if (!recalc) return Failure(std::move(recalc.error()));
  MutationResult out;
  out.recalc = std::move(*recalc);
  out.named_range_changes.push_back({std::move(change), kind});
  return out;
}

NameReply with_record(const StorageEngine& e, NameReply result, const model::DefinedName& stored) {
  if (result) result->data = json::to_tree(shown_defined_name(e, stored));
  return result;
}

// Removes the entries under `keys` in one "user" transaction.
void remove_entries(StorageEngine& e, const crdt::MapRef& map, const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  auto txn = user_transaction(e);
  for (const std::string& k : keys) crdt::MapRef(map).remove(*txn, k);
  txn->commit();
}

}  // namespace

model::DefinedName shown_defined_name(const StorageEngine& engine, model::DefinedName name) {
  name.refers_to = document::shown_definition(engine.storage, name);
  return name;
}

NameReply create_named_range(StorageEngine& e, const model::DefinedNameInput& in) {
  auto valid = document::validate_defined_name(e.storage.workbook, in.name, in.scope, std::nullopt);
  if (!valid.valid) return Failure(ComputeError::eval(*valid.message));
  auto made = new_record(e, in.name, in.scope);
  if (!made) return Failure(std::move(made.error()));
  model::DefinedName& d = *made;
  d.comment = in.comment;
  auto map = names_map(e);
  {
    auto txn = user_transaction(e);
    d.refers_to = stored_form(e, d.scope, in.refers_to);
    document::put_defined_name_entry(*txn, *map, document::defined_name_key(d.name, d.scope), d);
    txn->commit();
  }
  return with_record(e, names_result(e, Touched{scoped_name(d.scope, d.name)}, d.name, ChangeKind::Set), d);
}

NameReply update_named_range(StorageEngine& e, std::string_view id, const model::NamedRangeUpdate& u) {
  auto found = document::find_defined_name_by_id(e.storage.workbook, id);
  if (!found) return Failure(ComputeError::eval("Defined name with ID " + std::string(id) + " not found"));
  const model::DefinedName& old = found->name;
  if (u.name && *u.name != old.name) {
    auto valid = document::validate_defined_name(e.storage.workbook, *u.name, old.scope, old.id);
    if (!valid.valid) return Failure(ComputeError::eval(*valid.message));
  }
  if (auto ok = check_scope(e, old.scope); !ok) return Failure(std::move(ok.error()));
  auto map = names_map(e);
  if (!map) return map_missing();
  model::DefinedName next = old;
  if (u.name) next.name = *u.name;
  if (u.comment) next.comment = *u.comment;
  if (u.visible) next.visible = *u.visible;
  {
    auto txn = user_transaction(e);
    if (u.refers_to) next.refers_to = stored_form(e, next.scope, *u.refers_to);
    const std::string new_key = document::defined_name_key(next.name, next.scope);
    if (new_key != found->key) map->remove(*txn, found->key);
    document::put_defined_name_entry(*txn, *map, new_key, next);
    txn->commit();
  }
  Touched touched;
  if (u.name || u.refers_to) {
    touched.insert(scoped_name(old.scope, old.name));
    touched.insert(scoped_name(next.scope, next.name));
  }
  return with_record(e, names_result(e, touched, next.name, ChangeKind::Set), next);
}

NameReply import_named_ranges(StorageEngine& e, const std::vector<model::DefinedName>& names) {
  std::uint32_t written = 0;
  Touched touched;
  if (auto map = names_map(e); map && !names.empty()) {
    auto txn = user_transaction(e);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const model::DefinedName& d = names[i];
      const std::string key = document::defined_name_key(d.name, d.scope);
      if (map->contains(key)) continue;
      model::DefinedName stored = d;
      stored.refers_to = stored_form(e, d.scope, d.refers_to);
      document::put_defined_name_entry(*txn, *map, key, stored, static_cast<std::uint32_t>(std::min<std::size_t>(i, UINT32_MAX)));
      ++written;
      touched.insert(scoped_name(d.scope, d.name));
    }
    txn->commit();
  }
  auto result = names_result(e, touched, std::to_string(written) + " names imported", ChangeKind::Set);
  if (result) result->data = json::Value::uinteger(written);
  return result;
}

NameReply set_named_range(StorageEngine& e, std::string_view name, const model::NamedRangeDef& def) {
  std::optional<std::string> scope;
  if (const auto* sheet = std::get_if<base::SheetId>(&def.scope)) scope = base::id_hex(*sheet);
  auto made = new_record(e, name, scope);
  if (!made) return Failure(std::move(made.error()));
  model::DefinedName& d = *made;
  auto map = names_map(e);
  // The name replaces every entry of its scope, whatever spelling the scope has there.
  const std::string upper = base::to_upper(name);
  std::vector<std::string> replaced;
  for (const document::StoredDefinedName& s : document::stored_defined_names(e.storage.workbook))
    if (base::to_upper(s.name.name) == upper && document::same_scope(s.name.scope, scope)) replaced.push_back(s.key);
  {
    auto txn = user_transaction(e);
    for (const std::string& k : replaced) map->remove(*txn, k);
    d.refers_to = def.raw_expression ? stored_form(e, scope, *def.raw_expression) : document::stored_definition(def);
    document::put_defined_name_entry(*txn, *map, document::defined_name_key(d.name, d.scope), d);
    txn->commit();
  }
  return names_result(e, Touched{scoped_name(scope, name)}, d.name, ChangeKind::Set);
}

NameReply remove_named_range(StorageEngine& e, std::string_view name) {
  Touched touched;
  const std::string key = mirror::name_key(name);
  for (const mirror::NameScope& scope : e.mirror->scopes_defining_name(key)) touched.insert({scope, key});
  const std::string upper = base::to_upper(name);
  std::vector<std::string> keys;
  for (const document::StoredDefinedName& s : document::stored_defined_names(e.storage.workbook))
    if (base::to_upper(s.name.name) == upper) {
      keys.push_back(s.key);
      touched.insert(scoped_name(s.name.scope, s.name.name));
    }
  if (auto map = names_map(e)) remove_entries(e, *map, keys);
  return names_result(e, touched, std::string(name), ChangeKind::Removed);
}

NameReply remove_named_range_by_id(StorageEngine& e, std::string_view id) {
  auto found = document::find_defined_name_by_id(e.storage.workbook, id);
  if (!found) return Failure(ComputeError::eval("Defined name with ID " + std::string(id) + " not found"));
  const model::DefinedName& d = found->name;
  if (d.scope && !document::scope_sheet(d.scope))
    return Failure(ComputeError::eval("Invalid sheet UUID in named range scope: " + *d.scope));
  auto map = names_map(e);
  if (!map) return map_missing();
  remove_entries(e, *map, {found->key});
  return names_result(e, Touched{scoped_name(d.scope, d.name)}, d.name, ChangeKind::Removed);
}

NameReply remove_named_ranges_by_scope(StorageEngine& e, const std::optional<std::string>& scope) {
  Touched touched;
  std::vector<std::string> keys;
  for (const document::StoredDefinedName& s : document::stored_defined_names(e.storage.workbook))
    if (document::same_scope(s.name.scope, scope)) {
      keys.push_back(s.key);
      touched.insert(scoped_name(s.name.scope, s.name.name));
    }
  if (auto map = names_map(e)) remove_entries(e, *map, keys);
  return names_result(e, touched, scope.value_or(""), ChangeKind::Removed);
}

std::vector<std::string> remove_sheet_names(StorageEngine& e, crdt::Txn& txn, base::SheetId sheet) {
  std::vector<std::string> names, keys;
  for (const document::StoredDefinedName& s : document::stored_defined_names(e.storage.workbook))
    if (document::scope_sheet(s.name.scope) == sheet) {
      keys.push_back(s.key);
      names.push_back(s.name.name);
    }
  if (auto map = names_map(e))
    for (const std::string& k : keys) map->remove(txn, k);
  return names;
}

scheduler::RecalcOutcome forget_sheet_names(StorageEngine& e, base::SheetId sheet,
                                            const std::vector<std::string>& names) {
  Touched touched;
  for (const std::string& n : names) touched.insert({mirror::NameScope::of_sheet(sheet), mirror::name_key(n)});
  return reregister(e, touched);
}

}  // namespace storage
