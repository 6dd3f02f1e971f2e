#include "model/batch_edit_records.h"

#include "json/spec.h"
#include "model/identity_formula_json.h"
#include "model/internal/boxed_codec.h"
#include "values/cell_value_json.h"

namespace model {

using json::field;

const json::RecordSpec<CellEdit>& json_spec(json::Tag<CellEdit>) {
  // The array form holds the formula's place (null for none); the identity
  // formula may be left off its end.
  static const json::RecordSpec<CellEdit> spec("CellEdit", {
      field("sheetId", &CellEdit::sheet_id).codec(json::codec_for<IdText>()),
      field("cellId", &CellEdit::cell_id).codec(json::codec_for<IdText>()),
      field("row", &CellEdit::row),
      field("col", &CellEdit::col),
      field("value", &CellEdit::value).codec(json::codec_for<values::CellValue>()),
      field("formula", &CellEdit::formula),
      field("identityFormula", &CellEdit::identity_formula).defaults().codec(internal::boxed_codec<formula::IdentityFormula>()),
  });
  return spec;
}

const json::RecordSpec<BatchCellInput>& json_spec(json::Tag<BatchCellInput>) {
  static const json::RecordSpec<BatchCellInput> spec("BatchCellInput", {
      field("addr", &BatchCellInput::addr),
      field("row", &BatchCellInput::row),
      field("col", &BatchCellInput::col),
      field("value", &BatchCellInput::value),
  });
  return spec;
}

}  // namespace model
