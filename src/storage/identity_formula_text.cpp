#include "storage/identity_formula_text.h"

#include "formula/identity_form.h"
#include "mirror/cell_binding.h"
#include "storage/storage_engine.h"

namespace storage {

using values::ComputeError;

std::expected<formula::IdentityFormula, FormulaParseFailure> to_identity_formula(StorageEngine& e, base::SheetId sheet,
                                                                                 std::string_view text) {
  // Places on a sheet the workbook lacks have no identities to take.
  if (!e.mirror->sheet(sheet))
    return std::unexpected(FormulaParseFailure{ComputeError::sheet_not_found(base::id_hex(sheet)).text(), 0});
  mirror::MirrorCellBinder binder(*e.mirror, sheet, *e.id_allocator, e.identity_record.get());
  auto identity = formula::parse_to_identity_formula(text, binder);
  if (!identity) return std::unexpected(FormulaParseFailure{identity.error().text(), identity.error().position});
  // A reference that could not be bound (outside the grid, an
  // exhausted allocator) would show as #REF!: the text is not converted.
  if (binder.error()) return std::unexpected(FormulaParseFailure{binder.error()->text(), 0});
  return std::move(*identity);
}

}  // namespace storage
