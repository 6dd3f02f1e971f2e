// The per-cell results of an evaluation as the host reads them: a compact
// JSON array of {"row","col"} objects with "style", "dataBar", "colorScale"
// and "icon" where present.
#pragma once
#include <span>
#include <string>

#include "cf/sheet_eval.h"

namespace cf {

std::string cf_results_json(std::span<const CfPositionResult> results);

}  // namespace cf
