#include "model/identity_formula_json.h"

#include "json/spec.h"

namespace formula {

using json::field;

namespace {

// The references are newtype variants around records named on their own
// ("struct IdentityCellRef with 3 elements"), not struct variants.
template <class A>
json::VariantLine newtype(std::string_view name) {
  json::VariantLine line = json::variant<A>(name);
  line.kind = json::VariantLine::Kind::Newtype;
  return line;
}

}  // namespace

const json::RecordSpec<IdentityCellRef>& json_spec(json::Tag<IdentityCellRef>) {
  static const json::RecordSpec<IdentityCellRef> spec("IdentityCellRef", {
      field("id", &IdentityCellRef::id).codec(json::codec_for<CellId>()),
      field("row_absolute", &IdentityCellRef::row_absolute),
      field("col_absolute", &IdentityCellRef::col_absolute),
  });
  return spec;
}

const json::RecordSpec<IdentityRangeRef>& json_spec(json::Tag<IdentityRangeRef>) {
  static const json::RecordSpec<IdentityRangeRef> spec("IdentityRangeRef", {
      field("start_id", &IdentityRangeRef::start_id).codec(json::codec_for<CellId>()),
      field("end_id", &IdentityRangeRef::end_id).codec(json::codec_for<CellId>()),
      field("start_row_absolute", &IdentityRangeRef::start_row_absolute),
      field("start_col_absolute", &IdentityRangeRef::start_col_absolute),
      field("end_row_absolute", &IdentityRangeRef::end_row_absolute),
      field("end_col_absolute", &IdentityRangeRef::end_col_absolute),
  });
  return spec;
}

const json::RecordSpec<IdentityFullRowRef>& json_spec(json::Tag<IdentityFullRowRef>) {
  static const json::RecordSpec<IdentityFullRowRef> spec("IdentityFullRowRef", {
      field("row_id", &IdentityFullRowRef::row_id).codec(json::codec_for<RowId>()),
      field("absolute", &IdentityFullRowRef::absolute),
  });
  return spec;
}

const json::RecordSpec<IdentityRowRangeRef>& json_spec(json::Tag<IdentityRowRangeRef>) {
  static const json::RecordSpec<IdentityRowRangeRef> spec("IdentityRowRangeRef", {
      field("start_row_id", &IdentityRowRangeRef::start_row_id).codec(json::codec_for<RowId>()),
      field("end_row_id", &IdentityRowRangeRef::end_row_id).codec(json::codec_for<RowId>()),
      field("start_absolute", &IdentityRowRangeRef::start_absolute),
      field("end_absolute", &IdentityRowRangeRef::end_absolute),
  });
  return spec;
}

const json::RecordSpec<IdentityFullColRef>& json_spec(json::Tag<IdentityFullColRef>) {
  static const json::RecordSpec<IdentityFullColRef> spec("IdentityFullColRef", {
      field("col_id", &IdentityFullColRef::col_id).codec(json::codec_for<ColId>()),
      field("absolute", &IdentityFullColRef::absolute),
  });
  return spec;
}

const json::RecordSpec<IdentityColRangeRef>& json_spec(json::Tag<IdentityColRangeRef>) {
  static const json::RecordSpec<IdentityColRangeRef> spec("IdentityColRangeRef", {
      field("start_col_id", &IdentityColRangeRef::start_col_id).codec(json::codec_for<ColId>()),
      field("end_col_id", &IdentityColRangeRef::end_col_id).codec(json::codec_for<ColId>()),
      field("start_absolute", &IdentityColRangeRef::start_absolute),
      field("end_absolute", &IdentityColRangeRef::end_absolute),
  });
  return spec;
}

const json::UnionSpec<IdentityRef>& json_spec(json::Tag<IdentityRef>) {
  static const json::UnionSpec<IdentityRef> spec("IdentityRef", json::external_tag, {
      newtype<IdentityCellRef>("Cell"),
      newtype<IdentityRangeRef>("Range"),
      newtype<IdentityFullRowRef>("FullRow"),
      newtype<IdentityRowRangeRef>("RowRange"),
      newtype<IdentityFullColRef>("FullCol"),
      newtype<IdentityColRangeRef>("ColRange"),
  });
  return spec;
}

const json::RecordSpec<IdentityFormula>& json_spec(json::Tag<IdentityFormula>) {
  static const json::RecordSpec<IdentityFormula> spec("IdentityFormula", {
      field("template", &IdentityFormula::template_text),
      field("refs", &IdentityFormula::refs),
      field("is_dynamic_array", &IdentityFormula::is_dynamic_array),
      field("is_volatile", &IdentityFormula::is_volatile),
  });
  return spec;
}

std::string write_identity_formula_json(const IdentityFormula& formula) { return json::to_json(formula); }

}  // namespace formula

ZUV_JSON_CODEC(formula::IdentityFormula);
