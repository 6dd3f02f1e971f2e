// A named cell style of the workbook: identity, display name, optional
// category, the complete format it applies, and the built-in mark.
#pragma once
#include <optional>
#include <string>

#include "json/spec_fwd.h"
#include "model/cell_format.h"

namespace model {

// Written with "category" left out when none and "builtIn" always; read as
// an object or as an array of at least the first four values.
struct CellStyleDef {
  std::string id;
  std::string name;
  std::optional<std::string> category;
  CellFormat format;
  bool built_in = false;
};

const json::RecordSpec<CellStyleDef>& json_spec(json::Tag<CellStyleDef>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::CellStyleDef);
