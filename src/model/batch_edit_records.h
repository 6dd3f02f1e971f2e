// Cell lists the host hands to the batch edit methods: changes it already
// holds (applied to the compute side only) and inputs of one sheet named by
// A1 address or by row and column.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "formula/identity.h"
#include "json/spec_fwd.h"
#include "model/boxed.h"
#include "model/id_json.h"
#include "values/cell_value.h"

namespace model {

// One cell change named both by identity and by position. The ids are kept
// as given; the consumer refuses texts that are no UUID.
struct CellEdit {
  IdText sheet_id;
  IdText cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  values::CellValue value;
  std::optional<std::string> formula;
  Boxed<formula::IdentityFormula> identity_formula;
};

// One input: "addr" decides the position when given, else "row" and "col".
// No "value" is the empty input.
struct BatchCellInput {
  std::optional<std::string> addr;
  std::optional<std::uint32_t> row;
  std::optional<std::uint32_t> col;
  std::optional<std::string> value;
};

const json::RecordSpec<CellEdit>& json_spec(json::Tag<CellEdit>);
const json::RecordSpec<BatchCellInput>& json_spec(json::Tag<BatchCellInput>);

}  // namespace model
