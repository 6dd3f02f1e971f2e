#include "model/calculation_settings.h"

#include "json/spec.h"

namespace model {

const json::EnumSpec<CalcMode>& json_spec(json::Tag<CalcMode>) {
  static const json::EnumSpec<CalcMode> spec("CalcMode", {"auto", "autoNoTable", "manual"});
  return spec;
}

const json::RecordSpec<CalculationSettings>& json_spec(json::Tag<CalculationSettings>) {
  using S = CalculationSettings;
  static const json::RecordSpec<S> spec("CalculationSettings", {
      json::field("enableIterativeCalculation", &S::enable_iterative_calculation).defaults(false),
      json::field("maxIterations", &S::max_iterations).defaults(100u),
      json::field("maxChange", &S::max_change).defaults(0.001),
      json::field("calcMode", &S::calc_mode).defaults(CalcMode::Auto),
      json::field("fullPrecision", &S::full_precision).defaults(true),
      json::field("r1c1Mode", &S::r1c1_mode).defaults(false),
      json::field("fullCalcOnLoad", &S::full_calc_on_load).defaults(false),
  });
  return spec;
}

}  // namespace model
