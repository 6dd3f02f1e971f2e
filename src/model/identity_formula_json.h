// The API form of identity formulas: "template", "refs", "is_dynamic_array",
// "is_volatile"; each reference a one-key object named by its variant
// ("Cell", "Range", "FullRow", "RowRange", "FullCol", "ColRange") with
// snake_case members and ids as UUID text. Every member is required.
//
// The specs are declared in the formula namespace, where argument-dependent
// lookup finds them for the formula types.
#pragma once
#include <string>

#include "formula/identity.h"
#include "json/spec_fwd.h"
#include "model/id_json.h"

namespace formula {

const json::RecordSpec<IdentityCellRef>& json_spec(json::Tag<IdentityCellRef>);
const json::RecordSpec<IdentityRangeRef>& json_spec(json::Tag<IdentityRangeRef>);
const json::RecordSpec<IdentityFullRowRef>& json_spec(json::Tag<IdentityFullRowRef>);
const json::RecordSpec<IdentityRowRangeRef>& json_spec(json::Tag<IdentityRowRangeRef>);
const json::RecordSpec<IdentityFullColRef>& json_spec(json::Tag<IdentityFullColRef>);
const json::RecordSpec<IdentityColRangeRef>& json_spec(json::Tag<IdentityColRangeRef>);
const json::UnionSpec<IdentityRef>& json_spec(json::Tag<IdentityRef>);
const json::RecordSpec<IdentityFormula>& json_spec(json::Tag<IdentityFormula>);

// Compact JSON text, members in declared order.
std::string write_identity_formula_json(const IdentityFormula& formula);

}  // namespace formula

ZUV_JSON_EXTERN_CODEC(formula::IdentityFormula);
