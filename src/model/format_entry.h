// One value to render under a number-format code, as the host gives it.
#pragma once
#include <string>

#include "json/spec_fwd.h"
#include "values/cell_value.h"

namespace model {

struct FormatEntry {
  values::CellValue value;
  std::string format_code;
};

const json::RecordSpec<FormatEntry>& json_spec(json::Tag<FormatEntry>);

}  // namespace model
