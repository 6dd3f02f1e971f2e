// A sheet's stored conditional formats as evaluation rules: each stored rule
// is rewritten into the flat rule a host would send and then converted like
// one, so a stored rule and the same rule sent by the host evaluate alike.
// Nothing here fails: what cannot be read falls back or is left out.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/grid_index.h"
#include "cf/rules.h"
#include "json/value.h"
#include "mirror/cell_mirror.h"
#include "model/cf_records.h"

namespace cf {

// Rules of every format in list order, within a format in stored order.
std::vector<CfEvalRule> convert_sheet_cf_rules(std::span<const model::ConditionalFormat> formats,
                                               const mirror::CellMirror& mirror, base::SheetId sheet);

// The cell's place on the sheet; none when a text is not a UUID or the cell
// is not placed on that sheet.
std::optional<base::GridPos> resolve_cf_cell_position(const mirror::CellMirror& mirror, std::string_view sheet_id,
                                                      std::string_view cell_id);

// The set's name as hosts write it ("3Arrows" ...).
std::string_view icon_set_name(CFIconSetNameWire set);

CfRenderStyle cf_style_to_render_style(const model::CFStyle& style);
model::CFColorPointWire cf_color_point_to_wire(const model::CFColorPoint& point);
// null as "", booleans as "true"/"false", strings as themselves, the rest as
// compact JSON.
std::string json_value_to_text(const json::Value& value);

}  // namespace cf
