#include "storage/identity_formula_text.h"

#include "formula/identity_form.h"
#include "mirror/cell_binding.h"
#include "storage/storage_engine.h"

namespace storage {

std::expected<formula::IdentityFormula, FormulaParseFailure> to_identity_formula(StorageEngine& e, base::SheetId sheet,
                                                                                 std::string_view text) {
  mirror::MirrorCellBinder binder(*e.mirror, sheet, *e.id_allocator, e.identity_record.get());
  auto identity = formula::parse_to_identity_formula(text, binder);
  if (!identity) return std::unexpected(FormulaParseFailure{identity.error().text(), identity.error().position});
  return std::move(*identity);
}

}  // namespace storage
