#include "document/schema_doc.h"

#include "base/saturating_cast.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/record_io.h"

namespace document {
namespace {

using model::ColumnSchema;
using model::DataBinding;
using model::RangeSchema;

const crdt::Any* any_at(const crdt::MapRef& m, std::string_view k, crdt::Out& holder) {
  holder = m.get(k);
  return crdt::as_any(holder);
}
std::optional<std::string> text_at(const crdt::MapRef& m, std::string_view k) {
  crdt::Out holder;
  const crdt::Any* v = any_at(m, k, holder);
  if (v == nullptr || !v->is<std::string>()) return std::nullopt;
  return v->as<std::string>();
}
std::optional<double> number_at(const crdt::MapRef& m, std::string_view k) {
  crdt::Out holder;
  const crdt::Any* v = any_at(m, k, holder);
  if (v == nullptr || !v->is<double>()) return std::nullopt;
  return v->as<double>();
}
std::optional<bool> bool_at(const crdt::MapRef& m, std::string_view k) {
  crdt::Out holder;
  const crdt::Any* v = any_at(m, k, holder);
  if (v == nullptr || !v->is<bool>()) return std::nullopt;
  return v->as<bool>();
}

// A nested record kept as JSON text; none when missing, of another kind or
// faulty anywhere.
template <class T>
std::optional<T> record_at(const crdt::MapRef& m, std::string_view k) {
  auto text = text_at(m, k);
  if (!text) return std::nullopt;
  auto r = json::read_text<T>(*text);
  if (!r) return std::nullopt;
  return std::move(*r);
}

void put(crdt::PrelimMap& out, std::string_view k, crdt::Any v) { out.entries.emplace_back(std::string(k), std::move(v)); }

}  // namespace

std::optional<crdt::MapRef> get_range_schema_map(const crdt::MapRef& sheets, std::string_view sheet_hex) {
  return get_sheet_submap(sheets, sheet_hex, key::kRangeSchemas);
}
std::optional<crdt::MapRef> get_column_schema_map(const crdt::MapRef& sheets, std::string_view sheet_hex) {
  return get_sheet_submap(sheets, sheet_hex, key::kSchemas);
}
std::optional<crdt::MapRef> get_binding_map(const crdt::MapRef& sheets, std::string_view sheet_hex) {
  return get_sheet_submap(sheets, sheet_hex, key::kBindings);
}

void range_schema_to_doc_entries(crdt::MapRef& parent, crdt::Txn& txn, std::string_view k, const RangeSchema& s) {
  crdt::PrelimMap out;
  put(out, key::kId, crdt::Any(s.id));
  put(out, key::kSchemaCreatedAt, crdt::Any(static_cast<double>(s.created_at)));
  put(out, key::kSchemaRanges, crdt::Any(json::to_json(s.ranges)));
  put(out, key::kSchemaDefinition, crdt::Any(json::to_json(s.schema)));
  if (s.enforcement)
    put(out, key::kSchemaEnforcement, crdt::Any(std::string(model::schema_enforcement_name(*s.enforcement))));
  if (s.ui) put(out, key::kSchemaUi, crdt::Any(json::to_json(*s.ui)));
  parent.set_map(txn, k, std::move(out));
}

void column_schema_to_doc_entries(crdt::MapRef& parent, crdt::Txn& txn, std::string_view k, const ColumnSchema& s) {
  crdt::PrelimMap out;
  put(out, key::kId, crdt::Any(s.id));
  put(out, key::kName, crdt::Any(s.name));
  put(out, key::kSchemaType, crdt::Any(std::string(model::schema_type_name(s.type))));
  if (s.constraints) put(out, key::kSchemaConstraints, crdt::Any(json::to_json(*s.constraints)));
  if (s.distribution) put(out, key::kSchemaDistribution, crdt::Any(json::to_json(*s.distribution)));
  if (s.description) put(out, key::kSchemaDescription, crdt::Any(*s.description));
  parent.set_map(txn, k, std::move(out));
}

crdt::PrelimMap binding_to_doc_entries(const DataBinding& b) {
  crdt::PrelimMap out;
  put(out, key::kId, crdt::Any(b.id));
  put(out, key::kBindingSheetId, crdt::Any(b.sheet_id));
  put(out, key::kBindingConnectionId, crdt::Any(b.connection_id));
  put(out, key::kBindingColumnMappings, crdt::Any(json::to_json(b.column_mappings)));
  put(out, key::kBindingAutoGenerateRows, crdt::Any(b.auto_generate_rows));
  put(out, key::kBindingHeaderRow, crdt::Any(static_cast<double>(b.header_row)));
  put(out, key::kBindingDataStartRow, crdt::Any(static_cast<double>(b.data_start_row)));
  put(out, key::kBindingPreserveHeaderFormatting, crdt::Any(b.preserve_header_formatting));
  if (b.last_refresh) put(out, key::kBindingLastRefresh, crdt::Any(static_cast<double>(*b.last_refresh)));
  if (b.last_row_count) put(out, key::kBindingLastRowCount, crdt::Any(static_cast<double>(*b.last_row_count)));
  return out;
}

std::optional<RangeSchema> read_range_schema_entry(const crdt::Out& value) {
  auto m = crdt::as_map(value);
  if (!m) return std::nullopt;
  auto id = text_at(*m, key::kId);
  if (!id) return std::nullopt;
  RangeSchema s;
  s.id = std::move(*id);
  s.created_at = base::saturating_cast<std::int64_t>(number_at(*m, key::kSchemaCreatedAt).value_or(0));
  s.ranges = record_at<std::vector<model::IdentityRangeSchemaRef>>(*m, key::kSchemaRanges).value_or(
      std::vector<model::IdentityRangeSchemaRef>{});
  s.schema = record_at<model::RangeSchemaDefinition>(*m, key::kSchemaDefinition).value_or(model::RangeSchemaDefinition{});
  // The name as it stands: no JSON quotes, exact case.
  if (auto e = text_at(*m, key::kSchemaEnforcement)) s.enforcement = model::parse_schema_enforcement_name(*e);
  s.ui = record_at<model::RangeSchemaUi>(*m, key::kSchemaUi);
  return s;
}

std::vector<RangeSchema> read_sheet_range_schemas(const crdt::MapRef& sheets, std::string_view sheet_hex) {
  std::vector<RangeSchema> out;
  auto map = get_range_schema_map(sheets, sheet_hex);
  if (!map) return out;
  for (std::string_view k : map->key_views())
    if (auto s = read_range_schema_entry(map->get(k))) out.push_back(std::move(*s));
  return out;
}

std::optional<ColumnSchema> read_column_schema_entry(const crdt::MapRef& entry) {
  if (!entry.contains(key::kSchemaType) && !entry.contains(key::kId) && !entry.contains(key::kName)) return std::nullopt;
  ColumnSchema s;
  s.type = model::SchemaValueType::Any;
  if (auto t = text_at(entry, key::kSchemaType))
    s.type = model::parse_schema_type_name(*t).value_or(model::SchemaValueType::Any);
  s.id = text_at(entry, key::kId).value_or("");
  s.name = text_at(entry, key::kName).value_or("");
  s.constraints = record_at<model::SchemaConstraints>(entry, key::kSchemaConstraints);
  s.distribution = record_at<model::DistributionConfig>(entry, key::kSchemaDistribution);
  s.description = text_at(entry, key::kSchemaDescription);
  return s;
}

std::optional<ColumnSchema> read_column_schema_at(const crdt::MapRef& sheets, std::string_view sheet_hex,
                                                  std::uint32_t col, const base::GridIndex* grid) {
  if (grid == nullptr || col >= grid->col_ids().size()) return std::nullopt;
  auto map = get_column_schema_map(sheets, sheet_hex);
  if (!map) return std::nullopt;
  auto entry = crdt::as_map(map->get(base::id_hex(grid->col_ids()[col])));
  if (!entry) return std::nullopt;
  return read_column_schema_entry(*entry);
}

std::expected<std::vector<model::ColumnMapping>, json::Error> read_column_mappings(std::string_view text) {
  return json::read_text<std::vector<model::ColumnMapping>>(text);
}

std::optional<DataBinding> read_binding_entry(const crdt::Out& value) {
  auto m = crdt::as_map(value);
  if (!m) return std::nullopt;
  auto id = text_at(*m, key::kId);
  if (!id) return std::nullopt;
  DataBinding b;
  b.id = std::move(*id);
  b.sheet_id = text_at(*m, key::kBindingSheetId).value_or("");
  b.connection_id = text_at(*m, key::kBindingConnectionId).value_or("");
  if (auto t = text_at(*m, key::kBindingColumnMappings))
    if (auto mappings = read_column_mappings(*t)) b.column_mappings = std::move(*mappings);
  b.auto_generate_rows = bool_at(*m, key::kBindingAutoGenerateRows).value_or(true);
  b.preserve_header_formatting = bool_at(*m, key::kBindingPreserveHeaderFormatting).value_or(true);
  if (auto n = number_at(*m, key::kBindingHeaderRow)) b.header_row = base::saturating_cast<std::int32_t>(*n);
  if (auto n = number_at(*m, key::kBindingDataStartRow)) b.data_start_row = base::saturating_cast<std::int32_t>(*n);
  if (auto n = number_at(*m, key::kBindingLastRefresh)) b.last_refresh = base::saturating_cast<std::int64_t>(*n);
  if (auto n = number_at(*m, key::kBindingLastRowCount)) b.last_row_count = base::saturating_cast<std::uint32_t>(*n);
  return b;
}

std::optional<std::string> next_binding_key_for_connection(const crdt::MapRef& bindings,
                                                           std::span<const std::string> keys, std::size_t& next,
                                                           std::string_view connection_id) {
  while (next < keys.size()) {
    const std::string& k = keys[next++];
    auto b = read_binding_entry(bindings.get(k));
    if (b && b->connection_id == connection_id) return k;
  }
  return std::nullopt;
}

}  // namespace document
