#include "model/cell_style_def.h"

#include "json/spec.h"

namespace model {

const json::RecordSpec<CellStyleDef>& json_spec(json::Tag<CellStyleDef>) {
  using S = CellStyleDef;
  static const json::RecordSpec<S> spec("CellStyleDef", {
      json::field("id", &S::id),
      json::field("name", &S::name),
      json::field("category", &S::category).write(json::WriteRule::OmitIfAbsent),
      json::field("format", &S::format),
      json::field("builtIn", &S::built_in).defaults(false).write(json::WriteRule::Always),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::CellStyleDef);
