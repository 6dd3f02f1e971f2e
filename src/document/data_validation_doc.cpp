#include "document/data_validation_doc.h"

#include <string>
#include <variant>

#include "document/keys.h"
#include "document/schema_doc.h"
#include "json/record_io.h"

namespace document {
namespace {

void put(crdt::PrelimMap& out, std::string_view k, crdt::Any v) { out.entries.emplace_back(std::string(k), std::move(v)); }
void put_text(crdt::PrelimMap& out, std::string_view k, const std::optional<std::string>& v) {
  if (v) put(out, k, crdt::Any(*v));
}

}  // namespace

crdt::PrelimMap validation_to_doc_entries(const model::ValidationSpec& v) {
  crdt::PrelimMap out;
  put(out, key::kDvRanges, crdt::Any(json::to_json(v.ranges)));
  put(out, key::kDvErrorStyle, crdt::Any(std::string(model::validation_error_style_name(v.error_style))));
  put(out, key::kDvShowError, crdt::Any(v.show_error));
  put(out, key::kDvShowPrompt, crdt::Any(v.show_prompt));
  put(out, key::kDvAllowBlank, crdt::Any(v.allow_blank));
  put_text(out, key::kDvErrorTitle, v.error_title);
  put_text(out, key::kDvErrorMessage, v.error_message);
  put_text(out, key::kDvPromptTitle, v.prompt_title);
  put_text(out, key::kDvPromptMessage, v.prompt_message);
  put_text(out, key::kDvUid, v.uid);
  put(out, key::kDvRuleType, crdt::Any(std::string(model::validation_rule_type_name(v.rule))));
  if (auto c = model::rule_comparison(v.rule)) {
    put(out, key::kDvOperator, crdt::Any(std::string(model::validation_operator_name(c->op))));
    put(out, key::kDvFormula1, crdt::Any(c->formula1));
    put_text(out, key::kDvFormula2, c->formula2);
  } else if (auto* list = std::get_if<model::validation_rule::List>(&v.rule)) {
    put(out, key::kDvFormula1, crdt::Any(list->formula1));
    put(out, key::kDvShowDropdown, crdt::Any(list->show_dropdown));
  } else if (auto* custom = std::get_if<model::validation_rule::Custom>(&v.rule)) {
    put(out, key::kDvFormula1, crdt::Any(custom->formula1));
  }
  return out;
}

void hydrate_data_validations(crdt::Txn& txn, crdt::MapRef& meta, crdt::MapRef& range_schemas,
                              std::span<const model::ValidationSpec> validations, bool disable_prompts,
                              std::optional<std::uint32_t> x_window, std::optional<std::uint32_t> y_window) {
  if (validations.empty()) return;
  crdt::PrelimArray stored;
  for (const model::ValidationSpec& v : validations) stored.values.emplace_back(validation_to_doc_entries(v));
  meta.set(txn, key::kDataValidations, std::move(stored));
  for (std::size_t i = 0; i < validations.size(); ++i) {
    std::string id = std::string(key::kDvImportSchemaPrefix) + std::to_string(i);
    if (auto schema = model::validation_range_schema(validations[i], id))
      range_schema_to_doc_entries(range_schemas, txn, id, *schema);
  }
  if (disable_prompts) meta.set(txn, key::kDvDisablePrompts, crdt::Any(true));
  if (x_window) meta.set(txn, key::kDvXWindow, crdt::Any(static_cast<double>(*x_window)));
  if (y_window) meta.set(txn, key::kDvYWindow, crdt::Any(static_cast<double>(*y_window)));
}

}  // namespace document
