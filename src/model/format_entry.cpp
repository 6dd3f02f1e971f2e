#include "model/format_entry.h"

#include "json/spec.h"
#include "values/cell_value_json.h"

namespace model {

const json::RecordSpec<FormatEntry>& json_spec(json::Tag<FormatEntry>) {
  static const json::RecordSpec<FormatEntry> spec("FormatEntry", {
      json::field("value", &FormatEntry::value).codec(json::codec_for<values::CellValue>()),
      json::field("format_code", &FormatEntry::format_code),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(std::vector<model::FormatEntry>);
