#include "document/workbook_records_doc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "document/internal/json_of_any.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "json/record_io.h"
#include "json/value.h"

namespace document {

namespace {

using internal::bool_of;
using internal::number_of;
using internal::text_of;

void add(crdt::PrelimMap& map, std::string_view k, crdt::Any value) {
  map.entries.emplace_back(std::string(k), crdt::Input(std::move(value)));
}
void add_text(crdt::PrelimMap& map, std::string_view k, const std::optional<std::string>& text) {
  if (text) add(map, k, crdt::Any(*text));
}
void add_text_or_null(crdt::PrelimMap& map, std::string_view k, const std::optional<std::string>& text) {
  add(map, k, text ? crdt::Any(*text) : crdt::Any(nullptr));
}
void add_count(crdt::PrelimMap& map, std::string_view k, const std::optional<std::uint32_t>& n) {
  if (n) add(map, k, crdt::Any(static_cast<double>(*n)));
}
void add_algorithm(crdt::PrelimMap& map, std::string_view k, model::HashAlgorithm algorithm) {
  auto text = model::hash_algorithm_text(algorithm);
  if (!text.empty()) add(map, k, crdt::Any(std::string(text)));
}

// Negative and NaN give 0, beyond the range its top; the fraction is dropped.
std::optional<std::uint32_t> spin_count_of(const crdt::Out& out) {
  auto n = number_of(out);
  if (!n) return std::nullopt;
  if (std::isnan(*n)) return 0u;
  return base::saturating_cast<std::uint32_t>(*n);
}

}  // namespace

crdt::PrelimMap workbook_protection_to_doc_entries(const model::WorkbookProtection& p) {
  crdt::PrelimMap m;
  add(m, key::kLockStructure, crdt::Any(p.lock_structure));
  add(m, key::kLockWindows, crdt::Any(p.lock_windows));
  add(m, key::kLockRevision, crdt::Any(p.lock_revision));
  add_algorithm(m, key::kWorkbookAlgorithmName, p.workbook_algorithm_name);
  add_text(m, key::kWorkbookHashValue, p.workbook_hash_value);
  add_text(m, key::kWorkbookSaltValue, p.workbook_salt_value);
  add_count(m, key::kWorkbookSpinCount, p.workbook_spin_count);
  add_algorithm(m, key::kRevisionsAlgorithmName, p.revisions_algorithm_name);
  add_text(m, key::kRevisionsHashValue, p.revisions_hash_value);
  add_text(m, key::kRevisionsSaltValue, p.revisions_salt_value);
  add_count(m, key::kRevisionsSpinCount, p.revisions_spin_count);
  add_text(m, key::kWorkbookPassword, p.workbook_password);
  add_text(m, key::kWorkbookPasswordCharacterSet, p.workbook_password_character_set);
  add_text(m, key::kRevisionsPassword, p.revisions_password);
  add_text(m, key::kRevisionsPasswordCharacterSet, p.revisions_password_character_set);
  return m;
}

model::WorkbookProtection read_workbook_protection(const crdt::MapRef& map) {
  model::WorkbookProtection p;
  auto lock = [&](std::string_view k) { return bool_of(map.get(k)).value_or(false); };
  auto algorithm = [&](std::string_view k) {
    auto text = text_of(map.get(k));
    return text ? model::parse_hash_algorithm(*text) : model::HashAlgorithm::None;
  };
  p.lock_structure = lock(key::kLockStructure);
  p.lock_windows = lock(key::kLockWindows);
  p.lock_revision = lock(key::kLockRevision);
  p.workbook_algorithm_name = algorithm(key::kWorkbookAlgorithmName);
  p.workbook_hash_value = text_of(map.get(key::kWorkbookHashValue));
  p.workbook_salt_value = text_of(map.get(key::kWorkbookSaltValue));
  p.workbook_spin_count = spin_count_of(map.get(key::kWorkbookSpinCount));
  p.revisions_algorithm_name = algorithm(key::kRevisionsAlgorithmName);
  p.revisions_hash_value = text_of(map.get(key::kRevisionsHashValue));
  p.revisions_salt_value = text_of(map.get(key::kRevisionsSaltValue));
  p.revisions_spin_count = spin_count_of(map.get(key::kRevisionsSpinCount));
  p.workbook_password = text_of(map.get(key::kWorkbookPassword));
  p.workbook_password_character_set = text_of(map.get(key::kWorkbookPasswordCharacterSet));
  p.revisions_password = text_of(map.get(key::kRevisionsPassword));
  p.revisions_password_character_set = text_of(map.get(key::kRevisionsPasswordCharacterSet));
  return p;
}

crdt::PrelimMap defined_name_to_doc_entries(const model::DefinedName& d, std::optional<std::uint32_t> order_override) {
  crdt::PrelimMap m;
  add(m, key::kId, crdt::Any(d.id));
  add(m, key::kName, crdt::Any(d.name));
  add(m, key::kRefersTo, crdt::Any(d.refers_to));
  add(m, key::kVisible, crdt::Any(d.visible));
  add_text_or_null(m, key::kScope, d.scope);
  add_text_or_null(m, key::kComment, d.comment);
  add_count(m, key::kOrder, order_override ? order_override : d.order);
  if (d.xlm) add(m, key::kXlm, crdt::Any(true));
  if (d.function) add(m, key::kFunction, crdt::Any(true));
  if (d.xml_space_preserve) add(m, key::kXmlSpacePreserve, crdt::Any(true));
  return m;
}

std::string defined_name_key(std::string_view name, const std::optional<std::string>& scope) {
  std::string k = base::to_upper(name);
  if (scope) k += ":" + *scope;
  return k;
}

namespace {

// The stored order of a nested entry: truncated toward zero, kept as its low
// 32 bits; none for anything but a number.
std::optional<std::uint32_t> stored_order(const crdt::MapRef& entry) {
  auto n = number_of(entry.get(key::kOrder));
  if (!n || !std::isfinite(*n)) return std::nullopt;
  const double t = std::trunc(*n);
  if (std::fabs(t) >= 9.2e18) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(t)));
}

std::optional<model::DefinedName> read_defined_name_map(const crdt::MapRef& entry) {
  auto id = text_of(entry.get(key::kId));
  auto name = text_of(entry.get(key::kName));
  auto refers_to = text_of(entry.get(key::kRefersTo));
  if (!id || !name || !refers_to) return std::nullopt;
  model::DefinedName d;
  d.id = std::move(*id);
  d.name = std::move(*name);
  d.refers_to = std::move(*refers_to);
  d.scope = text_of(entry.get(key::kScope));
  d.comment = text_of(entry.get(key::kComment));
  d.visible = bool_of(entry.get(key::kVisible)).value_or(true);
  d.order = stored_order(entry);
  d.xlm = bool_of(entry.get(key::kXlm)).value_or(false);
  d.function = bool_of(entry.get(key::kFunction)).value_or(false);
  d.xml_space_preserve = bool_of(entry.get(key::kXmlSpacePreserve)).value_or(false);
  return d;
}

}  // namespace

std::optional<model::DefinedName> read_defined_name(const crdt::Out& entry) {
  if (auto map = crdt::as_map(entry)) return read_defined_name_map(*map);
  if (auto text = text_of(entry)) {
    auto d = json::read_text<model::DefinedName>(*text);
    if (d) return std::move(*d);
  }
  return std::nullopt;
}

std::vector<model::DefinedName> read_defined_names(const crdt::MapRef& workbook) {
  auto names = crdt::as_map(workbook.get(key::kNamedRanges));
  if (!names) return {};
  struct Read {
    std::optional<std::uint32_t> sort_order;
    model::DefinedName name;
  };
  std::vector<Read> read;
  for (const auto& k : names->keys()) {
    crdt::Out out = names->get(k);
    std::optional<std::uint32_t> sort_order;
    if (auto map = crdt::as_map(out)) {
      // The sort key clamps where the record's own order keeps low bits.
      if (auto n = number_of(map->get(key::kOrder)); n && !std::isnan(*n))
        sort_order = base::saturating_cast<std::uint32_t>(*n);
    }
    if (auto d = read_defined_name(out)) read.push_back({sort_order, std::move(*d)});
  }
  std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
    if (a.sort_order && b.sort_order) return *a.sort_order < *b.sort_order;
    if (a.sort_order || b.sort_order) return a.sort_order.has_value();
    return a.name.name < b.name.name;
  });
  std::vector<model::DefinedName> out;
  out.reserve(read.size());
  for (auto& r : read) out.push_back(std::move(r.name));
  return out;
}

void put_defined_name_entry(crdt::Txn& txn, const crdt::MapRef& named_ranges, std::string_view k,
                            const model::DefinedName& name, std::optional<std::uint32_t> order_override) {
  crdt::MapRef(named_ranges).set(txn, k, defined_name_to_doc_entries(name, order_override));
}

void write_defined_name(crdt::Doc& doc, const crdt::MapRef& workbook, const model::DefinedName& name) {
  const std::string k = defined_name_key(name.name, name.scope);
  auto txn = doc.transact(crdt::Origin(std::string(key::kOriginUser)));
  if (!txn) return;
  if (auto names = crdt::as_map(workbook.get(key::kNamedRanges))) put_defined_name_entry(*txn, *names, k, name);
  txn->commit();
}

crdt::PrelimMap document_properties_to_doc_entries(const model::DocumentProperties& p) {
  crdt::PrelimMap m;
  const std::optional<std::string>* values[] = {&p.title,    &p.creator,  &p.description,
                                                &p.subject,  &p.created,  &p.modified,
                                                &p.last_modified_by, &p.category, &p.keywords};
  for (std::size_t i = 0; i < key::kDocumentPropertyNames.size(); ++i)
    add_text_or_null(m, key::kDocumentPropertyNames[i], *values[i]);
  if (!p.custom.empty()) add(m, key::kCustomProperties, crdt::Any(json::to_json(p.custom)));
  return m;
}

model::DocumentProperties read_document_properties(const crdt::MapRef& map) {
  model::DocumentProperties p;
  std::optional<std::string>* values[] = {&p.title,    &p.creator,  &p.description,
                                          &p.subject,  &p.created,  &p.modified,
                                          &p.last_modified_by, &p.category, &p.keywords};
  for (std::size_t i = 0; i < key::kDocumentPropertyNames.size(); ++i)
    *values[i] = text_of(map.get(key::kDocumentPropertyNames[i]));
  if (auto text = text_of(map.get(key::kCustomProperties))) {
    // A malformed list is dropped whole.
    if (auto custom = json::read_text<std::vector<std::pair<std::string, std::string>>>(*text))
      p.custom = std::move(*custom);
  }
  return p;
}

model::DocumentProperties read_workbook_document_properties(const crdt::MapRef& workbook) {
  auto map = crdt::as_map(workbook.get(key::kDocumentProperties));
  return map ? read_document_properties(*map) : model::DocumentProperties{};
}

void write_document_properties(crdt::Txn& txn, const crdt::MapRef& workbook, const model::DocumentProperties& p) {
  auto map = crdt::as_map(workbook.get(key::kDocumentProperties));
  if (!map) map = crdt::MapRef(workbook).set_map(txn, key::kDocumentProperties);
  for (auto& [k, v] : document_properties_to_doc_entries(p).entries) map->set(txn, k, std::move(v));
}

namespace internal {

json::Value json_of_any(const crdt::Any& any) {
  return std::visit(
      [](const auto& v) -> json::Value {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) {
          return json::Value::boolean(v);
        } else if constexpr (std::is_same_v<V, double>) {
          if (!std::isfinite(v)) return json::Value();
          if (std::trunc(v) == v && std::fabs(v) <= 9223372036854775808.0) {
            if (v >= 9223372036854775808.0) return json::Value::uinteger(9223372036854775808ull);
            return json::Value::integer(static_cast<std::int64_t>(v));
          }
          return json::Value::number(v);
        } else if constexpr (std::is_same_v<V, crdt::BigInt>) {
          return json::Value::integer(v.value);
        } else if constexpr (std::is_same_v<V, std::string>) {
          return json::Value::string(v);
        } else if constexpr (std::is_same_v<V, crdt::AnyList>) {
          std::vector<json::Value> items;
          items.reserve(v.size());
          for (const auto& e : v) items.push_back(json_of_any(e));
          return json::Value::array(std::move(items));
        } else if constexpr (std::is_same_v<V, crdt::AnyObject>) {
          json::Value o = json::Value::object();
          for (const auto& [k, e] : v) o.insert(k, json_of_any(e));
          return o;
        } else {
          return json::Value();  // undefined, null, bytes
        }
      },
      any.value);
}

}  // namespace internal

std::optional<model::CalculationSettings> read_calculation_settings(const crdt::Out& entry) {
  const crdt::Any* any = crdt::as_any(entry);
  if (!any) return std::nullopt;
  if (any->is<std::string>()) {
    auto v = json::read_text<model::CalculationSettings>(any->as<std::string>());
    if (v) return std::move(*v);
    return std::nullopt;
  }
  if (!any->is<crdt::AnyList>() && !any->is<crdt::AnyObject>()) return std::nullopt;
  // A non-finite threshold is kept as the float itself, which JSON cannot
  // carry: it is read beside the record.
  std::optional<double> non_finite;
  json::Value tree = internal::json_of_any(*any);
  if (any->is<crdt::AnyObject>()) {
    for (const auto& [k, member] : any->as<crdt::AnyObject>())
      if (k == "maxChange" && member.is<double>() && !std::isfinite(member.as<double>())) non_finite = member.as<double>();
    if (non_finite) {
      json::Value rest = json::Value::object();
      for (const json::Member& m : tree.members())
        if (m.key.view() != "maxChange") rest.insert(m.key.view(), m.value);
      tree = std::move(rest);
    }
  }
  auto v = json::read_tree<model::CalculationSettings>(tree);
  if (!v) return std::nullopt;
  if (non_finite) v->max_change = *non_finite;
  return std::move(*v);
}

void write_theme_data_json(crdt::Txn& txn, const crdt::MapRef& workbook, const model::ThemeData& theme) {
  auto map = crdt::as_map(workbook.get(key::kTheme));
  // Set-up makes no "theme" map: without one the theme would be lost.
  if (!map) map = crdt::MapRef(workbook).set_map(txn, key::kTheme);
  map->set(txn, key::kThemeData, crdt::Any(json::to_json(theme)));
}

std::optional<std::string> stored_theme_text(const crdt::MapRef& workbook) {
  auto map = crdt::as_map(workbook.get(key::kTheme));
  if (!map) return std::nullopt;
  return text_of(map->get(key::kThemeData));
}

std::unordered_map<std::string, std::string> read_theme_color_map(const crdt::MapRef& workbook) {
  std::unordered_map<std::string, std::string> out;
  auto text = stored_theme_text(workbook);
  if (!text) return out;
  auto theme = json::read_text<model::ThemeData>(*text);
  if (!theme) return out;
  for (auto& c : theme->colors) out.insert_or_assign(std::move(c.name), std::move(c.color));
  return out;
}

std::optional<model::ThemeData> read_export_theme(const crdt::MapRef& workbook) {
  auto text = stored_theme_text(workbook);
  if (!text) return std::nullopt;
  if (auto theme = json::read_text<model::ThemeData>(*text);
      theme && (!theme->colors.empty() || theme->major_font || theme->minor_font))
    return std::move(*theme);
  auto internal = json::read_text<model::InternalTheme>(*text);
  if (!internal || (internal->color_palette.empty() && !internal->major_font && !internal->minor_font))
    return std::nullopt;
  model::ThemeData theme;
  theme.colors = std::move(internal->color_palette);
  theme.major_font = std::move(internal->major_font);
  theme.minor_font = std::move(internal->minor_font);
  return theme;
}

std::vector<std::pair<std::string, model::CellStyleDef>> read_custom_cell_styles(const crdt::MapRef& workbook) {
  std::vector<std::pair<std::string, model::CellStyleDef>> out;
  auto styles = crdt::as_map(workbook.get(key::kCustomCellStyles));
  if (!styles) return out;
  for (const auto& k : styles->keys()) {
    auto text = text_of(styles->get(k));
    if (!text) continue;
    if (auto style = json::read_text<model::CellStyleDef>(*text)) out.emplace_back(k, std::move(*style));
  }
  return out;
}

crdt::MapRef custom_cell_styles_map(crdt::Txn& txn, const crdt::MapRef& workbook) {
  if (auto map = crdt::as_map(workbook.get(key::kCustomCellStyles))) return *map;
  return crdt::MapRef(workbook).set_map(txn, key::kCustomCellStyles);
}

void write_custom_cell_style(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view id,
                             const model::CellStyleDef& style) {
  custom_cell_styles_map(txn, workbook).set(txn, id, crdt::Any(json::to_json(style)));
}

void remove_custom_cell_style(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view id) {
  custom_cell_styles_map(txn, workbook).remove(txn, id);
}

std::string serialize_page_breaks(std::span<const model::PageBreakEntry> breaks) {
  return json::to_json(std::vector<model::PageBreakEntry>(breaks.begin(), breaks.end()));
}

}  // namespace document
