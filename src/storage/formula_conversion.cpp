#include "storage/formula_conversion.h"

#include <vector>

#include "formula/identity_form.h"
#include "formula/normalize.h"
#include "mirror/cell_binding.h"
#include "mirror/resolvers.h"

namespace storage {

std::optional<document::MuteGuard> mute_observers(const StorageEngine& engine) {
  if (!engine.undo || !engine.undo->mute) return std::nullopt;
  return document::MuteGuard(engine.undo->mute);
}

std::expected<formula::IdentityFormula, values::ComputeError> to_identity_formula(StorageEngine& engine, SheetId sheet,
                                                                                  std::string_view text) {
  if (engine.mirror->sheet(sheet) == nullptr) return std::unexpected(values::ComputeError::sheet_not_found(base::id_hex(sheet)));
  std::string prefixed(text);
  if (prefixed.empty() || prefixed.front() != '=') prefixed.insert(prefixed.begin(), '=');
  std::vector<std::string> names;
  for (const auto& [id, sm] : engine.mirror->sheets()) names.push_back(sm->name);
  const std::string normalized = formula::normalize_formula_text(prefixed, names);
  auto mute = mute_observers(engine);
  mirror::MirrorCellBinder binder(*engine.mirror, sheet, *engine.scheduler->id_allocator,
                                  engine.scheduler->identity_record);
  auto converted = formula::parse_to_identity_formula(normalized, binder);
  if (!converted) return std::unexpected(converted.error().to_compute_error());
  if (binder.error()) return std::unexpected(*binder.error());
  return std::move(*converted);
}

std::string to_a1_display(const StorageEngine& engine, SheetId sheet, const formula::IdentityFormula& formula) {
  mirror::MirrorReferenceDisplay display(*engine.mirror, sheet);
  return formula::render_identity_formula_a1(formula, display, false);
}

}  // namespace storage
