// The rules every sheet name chosen by the host passes (creation, copy,
// rename), the default name of a new sheet, and how a name is written into a
// formula. Uniqueness compares names as the mirror keys them (NFC and the
// full lower-case mapping), so two names that differ only in normal form can
// never resolve to one key; names are stored exactly as requested.
//
//   if (auto ok = storage::validate_sheet_name(name); !ok) return ok.error();
//   if (auto ok = storage::check_sheet_name_unique(engine.storage, name); !ok) return ok.error();
#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "document/workbook_document.h"
#include "values/compute_error.h"

namespace storage {

inline constexpr std::size_t kMaxSheetNameChars = 31;

// Empty or white space only, longer than 31 characters, or holding one of
// * / : ? [ ] \ (the first one met is named): InvalidInput.
std::expected<void, values::ComputeError> validate_sheet_name(std::string_view name);

// InvalidInput when a sheet listed in "sheetOrder" other than `except` has the
// same name key; the workbook's error when "sheetOrder" is missing.
std::expected<void, values::ComputeError> check_sheet_name_unique(const document::WorkbookStorage& storage,
                                                                  std::string_view name,
                                                                  std::optional<base::SheetId> except = std::nullopt);

// "Sheet<n>" with the smallest n from 1 whose key no listed sheet's name has.
std::expected<std::string, values::ComputeError> default_sheet_name(const document::WorkbookStorage& storage);

// The name as a formula writes it: bare when it starts with an ASCII letter
// or "_" and goes on with ASCII letters, digits or "_"; otherwise in
// apostrophes with its own apostrophes doubled.
std::string quote_sheet_name(std::string_view name);

}  // namespace storage
