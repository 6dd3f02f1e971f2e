// Defined names met during an evaluation: unqualified names (sheet scope
// first, then the workbook) and sheet-qualified ones, and the resolver that
// parses a name's formula text with references left by place.
#pragma once
#include <string_view>

#include "eval/evaluator.h"
#include "formula/references.h"

namespace eval {

// An identifier that no LET or lambda frame binds.
EvalResult evaluate_defined_name(Evaluator& ev, std::string_view name);

// Sheet!Name: frames first (whatever the sheet), then the sheet's scope and
// the workbook's.
EvalResult evaluate_sheet_name(Evaluator& ev, SheetId sheet, std::string_view name);

// A defined name (the sheet's scope, then the workbook's) that stands for a
// reference: the value of its cell or the values of its rectangle; none for
// an unknown name or a definition that gives no reference.
std::optional<CellValue> read_defined_name_reference(Evaluator& ev, SheetId sheet, std::string_view name);

// Formula text parsed during an evaluation keeps its references by place; a
// reference without a sheet means the sheet of the cell being evaluated.
class EvalReferenceResolver final : public formula::ReferenceResolver {
 public:
  explicit EvalReferenceResolver(const MirrorAccess& access) : access_(access) {}
  formula::CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override;
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override;
  std::optional<SheetId> current_sheet() override;

 private:
  const MirrorAccess& access_;
};

}  // namespace eval
