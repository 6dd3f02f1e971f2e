#include "storage/custom_cell_styles.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"
#include "document/workbook_records_doc.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/cell_format.h"

namespace storage {

namespace {

void store(StorageEngine& engine, std::string_view id, const model::CellStyleDef& style) {
  engine.custom_cell_styles.insert_or_assign(std::string(id), style);
  auto txn = user_transaction(engine);
  document::write_custom_cell_style(*txn, engine.storage.workbook, id, style);
}

}  // namespace

MutationResult create_custom_cell_style(StorageEngine& engine, const model::CellStyleDef& style) {
  store(engine, style.id, style);
  MutationResult out;
  out.data = json::Value::string(style.id);
  return out;
}

MutationResult update_custom_cell_style(StorageEngine& engine, std::string_view id, const model::CellStyleDef& style) {
  store(engine, id, style);
  return MutationResult{};
}

MutationResult delete_custom_cell_style(StorageEngine& engine, std::string_view id) {
  engine.custom_cell_styles.erase(std::string(id));
  auto txn = user_transaction(engine);
  document::remove_custom_cell_style(*txn, engine.storage.workbook, id);
  return MutationResult{};
}

std::vector<model::CellStyleDef> list_custom_cell_styles(const StorageEngine& engine) {
  std::vector<std::pair<std::string, const model::CellStyleDef*>> keyed;
  keyed.reserve(engine.custom_cell_styles.size());
  for (const auto& [id, style] : engine.custom_cell_styles) keyed.emplace_back(base::to_lower(style.name), &style);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<model::CellStyleDef> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(*k.second);
  return out;
}

std::string custom_cell_styles_json(const StorageEngine& engine) {
  std::string out = "[";
  for (const model::CellStyleDef& s : list_custom_cell_styles(engine)) {
    if (out.size() > 1) out += ',';
    out += R"({"id":)";
    json::append_escaped(out, s.id);
    out += R"(,"name":)";
    json::append_escaped(out, s.name);
    out += R"(,"category":)";
    if (s.category) json::append_escaped(out, *s.category);
    else out += "null";
    out += R"(,"format":)";
    out += model::write_cell_format_json(s.format);
    out += s.built_in ? R"(,"builtIn":true})" : R"(,"builtIn":false})";
  }
  out += ']';
  return out;
}

}  // namespace storage
