#include "document/cell_entry.h"

#include <cmath>

#include "document/keys.h"
#include "formula/identity_refs.h"

namespace document {

using values::CellValue;

crdt::Any cell_value_to_doc_any(const CellValue& value) {
  if (value.is_number()) return crdt::Any(value.as_number());
  if (value.is_text()) return crdt::Any(std::string(value.text_view()));
  if (value.is_boolean()) return crdt::Any(value.as_boolean());
  if (value.is_error()) return crdt::Any(std::string(values::error_text(value.error_kind())));
  if (value.is_array()) return crdt::Any(value.display_text());
  return crdt::Any(crdt::Null{});
}

CellValue doc_any_to_cell_value(const crdt::Any& any) {
  if (any.is<bool>()) return CellValue::boolean(any.as<bool>());
  if (any.is<double>()) {
    const double x = any.as<double>();
    if (!std::isfinite(x)) return CellValue::error(values::CellErrorKind::Num);
    return CellValue::number(x == 0.0 ? 0.0 : x);
  }
  if (any.is<std::string>()) {
    const std::string& s = any.as<std::string>();
    if (auto kind = values::error_kind_from_text(s)) return CellValue::error(*kind);
    return CellValue::text(s);
  }
  return CellValue::null();
}

crdt::PrelimMap build_cell_entry(const CellValue& value, std::optional<std::string_view> formula) {
  crdt::PrelimMap entry;
  entry.entries.emplace_back(std::string(key::kValue), cell_value_to_doc_any(value));
  if (formula) entry.entries.emplace_back(std::string(key::kFormula), crdt::Any(std::string(*formula)));
  return entry;
}

void write_identity_members(crdt::Txn& txn, crdt::MapRef entry, const formula::IdentityFormula& identity) {
  entry.set(txn, key::kFormulaTemplate, crdt::Any(identity.template_text));
  entry.set(txn, key::kFormulaRefs, crdt::Any(formula::write_identity_refs(identity.refs)));
  if (identity.is_dynamic_array) entry.set(txn, key::kFormulaDynamicArray, crdt::Any(true));
  if (identity.is_volatile) entry.set(txn, key::kFormulaVolatile, crdt::Any(true));
}

crdt::MapRef write_cell_entry(crdt::Txn& txn, crdt::MapRef cells, std::string_view cell_id_hex, const CellValue& value,
                              std::optional<std::string_view> formula, const formula::IdentityFormula* identity) {
  return write_cell_entry(txn, cells, cell_id_hex, build_cell_entry(value, formula), identity);
}

crdt::MapRef write_cell_entry(crdt::Txn& txn, crdt::MapRef cells, std::string_view cell_id_hex, crdt::PrelimMap entry,
                              const formula::IdentityFormula* identity) {
  crdt::MapRef written = cells.set_map(txn, cell_id_hex, std::move(entry));
  if (identity) write_identity_members(txn, written, *identity);
  return written;
}

CellValue read_cell_value(const crdt::MapRef& entry) {
  const crdt::Out out = entry.get(key::kValue);
  const crdt::Any* v = crdt::as_any(out);
  return v ? doc_any_to_cell_value(*v) : CellValue::null();
}

}  // namespace document
