#include "storage/viewport/registry.h"

#include <fmt/format.h>

#include "json/writer.h"

namespace storage {

std::expected<void, values::ComputeError> register_viewport(StorageEngine& engine, std::string id,
                                                            base::SheetId sheet, std::uint32_t start_row,
                                                            std::uint32_t start_col, std::uint32_t end_row,
                                                            std::uint32_t end_col) {
  if (id.size() > kMaxViewportKeyBytes)
    return std::unexpected(values::ComputeError::invalid_input(
        fmt::format("viewport id of {} bytes is too long: at most {} bytes", id.size(), kMaxViewportKeyBytes)));
  engine.viewports.insert_or_assign(std::move(id), RegisteredViewport{sheet, start_row, start_col, end_row, end_col, 0});
  return {};
}

void update_viewport_bounds(StorageEngine& engine, const std::string& id, std::uint32_t start_row,
                            std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  auto it = engine.viewports.find(id);
  if (it == engine.viewports.end()) return;
  RegisteredViewport& v = it->second;
  v.start_row = start_row, v.start_col = start_col, v.end_row = end_row, v.end_col = end_col;
}

void unregister_viewport(StorageEngine& engine, const std::string& id) { engine.viewports.erase(id); }

std::string registered_viewports_json(const StorageEngine& engine) {
  std::string out;
  out.reserve(2 + engine.viewports.size() * 80);
  json::TextWriter w(out);
  w.begin_array();
  for (const auto& [id, v] : engine.viewports) {
    w.begin_array();
    w.string(id);
    w.string(base::id_hex(v.sheet_id));
    for (std::uint32_t n : {v.start_row, v.start_col, v.end_row, v.end_col}) w.uinteger(n);
    w.end_array();
  }
  w.end_array();
  return out;
}

}  // namespace storage
