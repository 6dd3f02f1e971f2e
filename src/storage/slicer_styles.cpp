#include "storage/slicer_styles.h"

#include "crdt/doc.h"
#include "document/keys.h"
#include "document/workbook_settings_doc.h"
#include "json/record_io.h"
#include "storage/workbook_settings.h"

namespace storage {
namespace {

using values::ComputeError;
namespace key = document::key;

std::optional<crdt::MapRef> settings_of(const StorageEngine& engine) {
  return crdt::as_map(engine.storage.workbook.get(key::kWorkbookSettings));
}

std::optional<crdt::MapRef> styles_of(const StorageEngine& engine) {
  auto settings = settings_of(engine);
  return settings ? crdt::as_map(settings->get(key::kNamedSlicerStyles)) : std::nullopt;
}

// The catalogue, created (or put in place of a member of another kind) when needed.
crdt::MapRef styles_map(crdt::Txn& txn, const crdt::MapRef& workbook) {
  crdt::MapRef settings = document::workbook_settings_map(txn, workbook);
  if (auto m = crdt::as_map(settings.get(key::kNamedSlicerStyles))) return *m;
  return settings.set_map(txn, key::kNamedSlicerStyles);
}

// The name itself when free, else the name followed by 1, 2, 3 ...
std::string unique_name(const std::optional<crdt::MapRef>& styles, const std::string& base) {
  if (!styles || !styles->contains(base)) return base;
  for (std::uint64_t n = 1;; ++n)
    if (std::string name = base + std::to_string(n); !styles->contains(name)) return name;
}

std::expected<model::NamedSlicerStyle, ComputeError> read_stored(const StorageEngine& engine, std::string_view name) {
  auto styles = styles_of(engine);
  std::optional<std::string> text = styles ? document::read_text_setting(*styles, name) : std::nullopt;
  if (!text) return std::unexpected(ComputeError::invalid_input("Named slicer style not found: " + std::string(name)));
  auto style = json::read_text<model::NamedSlicerStyle>(*text);
  if (!style)
    return std::unexpected(ComputeError::invalid_input("Corrupted slicer style data for '" + std::string(name) +
                                                       "': " + style.error().text()));
  return std::move(*style);
}

std::expected<MutationResult, ComputeError> store_style(StorageEngine& engine, const model::NamedSlicerStyle& style) {
  const std::string text = json::to_json(style);
  auto done = write_settings(engine, [&](crdt::Txn& txn) {
    styles_map(txn, engine.storage.workbook).set(txn, style.name, crdt::Any(text));
  });
  if (done) done->data = json::Value::string(style.name);
  return done;
}

}  // namespace

std::optional<std::string> get_default_style(const StorageEngine& engine, std::string_view key) {
  auto settings = settings_of(engine);
  return settings ? document::read_text_setting(*settings, key) : std::nullopt;
}

std::expected<MutationResult, ComputeError> set_default_style(StorageEngine& engine, std::string_view key,
                                                              const std::optional<std::string>& value) {
  return write_settings(engine, [&](crdt::Txn& txn) {
    crdt::MapRef settings = document::workbook_settings_map(txn, engine.storage.workbook);
    if (value) settings.set(txn, key, crdt::Any(*value));
    else if (settings.contains(key)) settings.remove(txn, key);
  });
}

std::optional<model::NamedSlicerStyle> get_slicer_style(const StorageEngine& engine, std::string_view name) {
  auto styles = styles_of(engine);
  auto text = styles ? document::read_text_setting(*styles, name) : std::nullopt;
  if (!text) return std::nullopt;
  auto style = json::read_text<model::NamedSlicerStyle>(*text);
  if (!style) return std::nullopt;
  return std::move(*style);
}

std::vector<model::NamedSlicerStyle> list_slicer_styles(const StorageEngine& engine) {
  std::vector<model::NamedSlicerStyle> out;
  auto styles = styles_of(engine);
  if (!styles) return out;
  for (const std::string& name : styles->keys())
    if (auto text = document::read_text_setting(*styles, name))
      if (auto style = json::read_text<model::NamedSlicerStyle>(*text)) out.push_back(std::move(*style));
  return out;
}

std::uint32_t slicer_style_count(const StorageEngine& engine) {
  auto styles = styles_of(engine);
  return styles ? static_cast<std::uint32_t>(styles->keys().size()) : 0;
}

std::expected<MutationResult, ComputeError> add_slicer_style(StorageEngine& engine, std::string_view name,
                                                             const model::SlicerCustomStyle& style,
                                                             bool make_unique_name) {
  const auto styles = styles_of(engine);
  const std::string given(name);
  if (!make_unique_name && styles && styles->contains(given))
    return std::unexpected(ComputeError::invalid_input("Slicer style '" + given + "' already exists"));
  return store_style(engine, {unique_name(styles, given), false, style});
}

std::expected<MutationResult, ComputeError> delete_slicer_style(StorageEngine& engine, std::string_view name) {
  auto style = read_stored(engine, name);
  if (!style) return std::unexpected(std::move(style.error()));
  if (style->read_only)
    return std::unexpected(ComputeError::invalid_input("Cannot delete read-only slicer style: " + std::string(name)));
  // The defaults stay, also one naming this style.
  return write_settings(engine, [&](crdt::Txn& txn) {
    if (auto styles = styles_of(engine)) styles->remove(txn, std::string(name));
  });
}

std::expected<MutationResult, ComputeError> duplicate_slicer_style(StorageEngine& engine, std::string_view name) {
  auto source = read_stored(engine, name);
  if (!source) return std::unexpected(std::move(source.error()));
  return store_style(engine, {unique_name(styles_of(engine), std::string(name) + " Copy"), false, source->style});
}

}  // namespace storage
