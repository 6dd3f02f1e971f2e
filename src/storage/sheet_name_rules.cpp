#include "storage/sheet_name_rules.h"

#include <fmt/format.h>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/unicode.h"
#include "formula/references.h"
#include "mirror/sheet_names.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

using values::ComputeError;

constexpr std::string_view kForbidden = "*/:?[]\\";

// The listed sheets' names (a sheet without "meta" or a text "name" is
// skipped), each with its id.
template <class F>
std::expected<void, ComputeError> for_each_listed_name(const document::WorkbookStorage& storage, F&& f) {
  auto order = read_sheet_order(storage);
  if (!order) return std::unexpected(std::move(order.error()));
  for (base::SheetId sheet : *order) {
    auto meta = get_sheet_meta_map(storage.sheets, sheet);
    if (!meta) continue;
    if (auto name = string_at(*meta, "name")) f(sheet, *name);
  }
  return {};
}

}  // namespace

std::expected<void, ComputeError> validate_sheet_name(std::string_view name) {
  if (base::trim_white_space(name).empty())
    return std::unexpected(ComputeError::invalid_input("Sheet name cannot be empty or whitespace-only"));
  if (base::count_code_points(name) > kMaxSheetNameChars)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("Sheet name exceeds {} characters: \"{}\"", kMaxSheetNameChars, name)));
  if (auto at = name.find_first_of(kForbidden); at != std::string_view::npos)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("Sheet name contains forbidden character '{}': \"{}\"", name[at], name)));
  return {};
}

std::expected<void, ComputeError> check_sheet_name_unique(const document::WorkbookStorage& storage,
                                                          std::string_view name, std::optional<base::SheetId> except) {
  const std::string wanted = mirror::sheet_name_key(name);
  bool taken = false;
  auto walked = for_each_listed_name(storage, [&](base::SheetId sheet, const std::string& existing) {
    if (sheet != except && !taken) taken = mirror::sheet_name_key(existing) == wanted;
  });
  if (!walked) return walked;
  if (taken) return std::unexpected(ComputeError::invalid_input(fmt::format("Sheet name \"{}\" already exists", name)));
  return {};
}

std::expected<std::string, ComputeError> default_sheet_name(const document::WorkbookStorage& storage) {
  boost::unordered_flat_set<std::string> keys;
  auto walked = for_each_listed_name(storage, [&](base::SheetId, const std::string& existing) {
    keys.insert(mirror::sheet_name_key(existing));
  });
  if (!walked) return std::unexpected(std::move(walked.error()));
  // At most as many names are taken as there are sheets.
  for (std::size_t n = 1;; ++n)
    if (!keys.contains(fmt::format("sheet{}", n))) return fmt::format("Sheet{}", n);
}

std::string quote_sheet_name(std::string_view name) {
  if (!formula::sheet_name_needs_quotes(name)) return std::string(name);
  std::string out = "'";
  for (char ch : name) {
    if (ch == '\'') out += '\'';
    out += ch;
  }
  out += '\'';
  return out;
}

}  // namespace storage
