// Conditional formats in the document: under a sheet's "conditionalFormat",
// one nested map per format keyed by its id, its scalar fields as document
// values and its compound fields as JSON texts, and a "rules" array of rule
// maps in rule order. Readers never fail and never print: an unusable field
// takes its default, an unusable rule or format is left out.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "json/value.h"
#include "model/cf_records.h"

namespace document {

// The sheet's "conditionalFormat" map; none when the sheet, or that entry as
// a map, is missing. Never creates it.
std::optional<crdt::MapRef> sheet_cf_map(const crdt::MapRef& sheets, std::string_view sheet_id_text);

// None only without a text "id" or "sheetId".
std::optional<model::ConditionalFormat> read_conditional_format(const crdt::MapRef& entry);
// A rule's "style"; nothing set when absent, not a text or unreadable.
model::CFStyle read_rule_style(const crdt::MapRef& rule);
// "value1" / "value2" as a JSON value: a text holding a JSON array or object
// reads as it, any other text as that string; a non-finite number reads as
// 0; none when absent or of a kind JSON cannot hold.
std::optional<json::Value> read_rule_value(const crdt::MapRef& rule, std::string_view key);

// Every readable format of the sheet in listing order: imported formats
// ("cf-parse-<n>") by n, then by their first rule's priority, then by the
// number after "cf-", then by key bytes.
std::vector<model::ConditionalFormat> read_sheet_conditional_formats(const crdt::MapRef& sheets,
                                                                     base::SheetId sheet);
// The listed formats with a range holding the cell (bounds inclusive).
std::vector<model::ConditionalFormat> conditional_formats_at_cell(const crdt::MapRef& sheets, base::SheetId sheet,
                                                                  std::uint32_t row, std::uint32_t col);

// The format's own entries: "id", "sheetId", "ranges" (JSON text, "[]" when
// empty), then "pivot" and "rangeIdentities" when set.
crdt::PrelimMap conditional_format_to_doc_entries(const model::ConditionalFormat& format);
// A rule's entries: "type", "id", "priority", "stopIfTrue" (null when unset),
// then the kind's own; settings records as JSON texts.
crdt::PrelimMap cf_rule_to_doc_entries(const model::CFRule& rule);
// Scalars as themselves (numbers as floats); arrays and objects as compact JSON text.
crdt::Any json_value_to_doc_any(const json::Value& value);
// Stores the format under its id in the sheet's "conditionalFormat" map,
// replacing what that key held, in the caller's transaction.
void write_conditional_format(crdt::Txn& txn, const crdt::MapRef& cf_map, const model::ConditionalFormat& format);

// Ascending priority, equal priorities in their order.
void sort_rules_by_priority(std::vector<model::CFRule>& rules);

// The updates run in the caller's transaction, which a user edit opens with
// origin "user". False, with nothing written, when the sheet's map, the
// format's entry, or a readable format there is missing.
//
// A non-empty list replaces the ranges (range identities stay as stored);
// an empty list removes the format.
bool set_cf_ranges(crdt::Txn& txn, const crdt::MapRef& sheets, std::string_view format_id, base::SheetId sheet,
                   std::vector<model::SheetRangeRaw> ranges);
// Merges the members of a JSON object into the format's JSON form; rules
// without "id" or "priority" take the old rule's at the same place, else
// "cf-rule-<format id>-<place>" and the place. False also when the updates
// are no object or the merged form does not read.
bool update_cf_rules(crdt::Txn& txn, const crdt::MapRef& sheets, std::string_view format_id, base::SheetId sheet,
                     const json::Value& updates);
// Ascending by an integer "priority"; rules without one last; stable.
void sort_cf_rules_by_priority(std::vector<json::Value>& rules);

}  // namespace document
