// Editing a sheet's conditional formats: whole formats added, merged,
// re-ranged, reordered and removed, single rules added, merged and removed.
// Each call is one "user" transaction (one undo step; a reorder one per
// listed format) and refreshes the sheet's evaluated styles after a change.
#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/cf_records.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using CfEdit = std::expected<MutationResult, values::ComputeError>;

// Stored in the sheet its "sheetId" names (refused unless that is a sheet);
// empty identities are made from the ranges' corners on `sheet`.
CfEdit add_cf_format(StorageEngine& engine, base::SheetId sheet, model::ConditionalFormat format);
CfEdit add_rule_to_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id, model::CFRule rule);
CfEdit update_cf_format(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                        const json::Value& updates);
CfEdit update_rule_in_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                         std::string_view rule_id, const json::Value& updates);
// An empty list removes the format.
CfEdit update_cf_ranges(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                        std::vector<model::SheetRangeRaw> ranges);
// The listed formats' rules take priorities 1, 2, ... by list position.
CfEdit reorder_cf_formats(StorageEngine& engine, base::SheetId sheet, const std::vector<std::string>& format_ids);
CfEdit delete_cf_format(StorageEngine& engine, base::SheetId sheet, std::string_view format_id);
// Every rule with the id; the format goes with its last rule.
CfEdit delete_rule_from_cf(StorageEngine& engine, base::SheetId sheet, std::string_view format_id,
                           std::string_view rule_id);
CfEdit clear_cf_formats_for_sheet(StorageEngine& engine, base::SheetId sheet);

// Every registered viewport of the sheet drawn whole; 00 00 without one.
std::vector<std::uint8_t> encode_sheet_viewports(StorageEngine& engine, base::SheetId sheet);

}  // namespace storage
