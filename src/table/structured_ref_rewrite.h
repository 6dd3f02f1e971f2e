// Structured references rewritten inside formula texts when their table is
// renamed, deleted or turned into a plain range. References are found as the
// parser reads them (string literals, quoted sheet names and workbook
// prefixes are passed over) and each one is replaced whole, nested brackets
// included; everything else in the text stays byte for byte.
//
//   auto renamed = table::rename_table_refs("=SUM(Sales[Amount])", "sales", "Revenue");  // "=SUM(Revenue[Amount])"
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"
#include "model/snapshot.h"

namespace table {

// One structured reference of a formula text.
struct FoundRef {
  std::string_view text;  // the whole reference as written
  std::string_view name;  // its table name as written; empty for a bare one ([@Qty])
  const formula::StructuredRef& ref;
};

// Each reference in order; `replace` answers its new text or none to keep it.
// None when nothing was replaced.
std::optional<std::string> rewrite_structured_refs(
    std::string_view text, const std::function<std::optional<std::string>(const FoundRef&)>& replace);

// Whether the text holds a reference that names the table (ASCII letters
// folded), or a bare one when `bare_resolves` (the formula stands inside it).
bool formula_mentions_table(std::string_view text, std::string_view table, bool bare_resolves);

// The references naming `old_name` renamed; what the brackets hold stays.
std::optional<std::string> rename_table_refs(std::string_view text, std::string_view old_name,
                                             std::string_view new_name);

// The references to the table (bare ones too when `bare_resolves`) as #REF!.
std::optional<std::string> remove_table_refs(std::string_view text, std::string_view table, bool bare_resolves);

// References to the table (bare ones too when `bare_resolves`) that name
// the column, alone or in a list or range, as #REF!.
std::optional<std::string> remove_column_refs(std::string_view text, std::string_view table, std::string_view column,
                                              bool bare_resolves);
// The column's new name in every reference to the table that names it
// (this-row references included), each reference written anew.
std::optional<std::string> rename_column_refs(std::string_view text, std::string_view table, std::string_view old_column,
                                              std::string_view new_column, bool bare_resolves);

// Where a formula stands, for turning references into cell ranges.
struct RangeSite {
  std::optional<std::uint32_t> row;  // the formula's row, for this-row references
  bool bare_resolves = false;        // bare references mean this table
  std::string sheet_prefix;          // "Sheet!" when the table stands on another sheet
};
// Each reference to the table as the absolute range it resolves to now
// ($D$3:$D$10 for the data rows of one column; a union in brackets for
// several blocks); #REF! for one that resolves to no cell.
std::optional<std::string> table_refs_to_range(std::string_view text, const model::TableDef& table,
                                               const RangeSite& site);

// A name structured references can carry: one name token of the formula
// language that does not read as a cell reference.
bool valid_table_name(std::string_view name);

}  // namespace table
