#include "storage/table_listings.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"

namespace storage {

std::vector<model::TableDef> tables_in_sheet(std::span<const model::TableDef> tables, base::SheetId sheet) {
  std::vector<model::TableDef> out;
  for (const model::TableDef& t : tables)
    if (t.sheet == sheet) out.push_back(t);
  return out;
}

std::optional<model::CustomTableStyleConfig> put_custom_table_style(CustomTableStyles& styles,
                                                                    model::CustomTableStyleConfig style) {
  std::optional<model::CustomTableStyleConfig> replaced;
  std::string name = style.name;
  if (auto it = styles.find(name); it != styles.end()) replaced = std::exchange(it->second, std::move(style));
  else styles.emplace(std::move(name), std::move(style));
  return replaced;
}

std::vector<model::CustomTableStyleConfig> list_custom_table_styles(const CustomTableStyles& styles) {
  std::vector<std::pair<std::string, const model::CustomTableStyleConfig*>> keyed;
  keyed.reserve(styles.size());
  for (const auto& [name, style] : styles) keyed.emplace_back(style_sort_key(name), &style);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<model::CustomTableStyleConfig> out;
  out.reserve(keyed.size());
  for (const auto& [key, style] : keyed) out.push_back(*style);
  return out;
}

std::string style_sort_key(std::string_view name) { return base::to_lower(name); }

}  // namespace storage
