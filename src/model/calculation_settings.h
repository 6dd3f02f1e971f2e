// The workbook's calculation settings as the host gives and reads them.
#pragma once
#include <cstdint>

#include "json/spec_fwd.h"

namespace model {

enum class CalcMode : std::uint8_t { Auto, AutoNoTable, Manual };

struct CalculationSettings {
  bool enable_iterative_calculation = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  CalcMode calc_mode = CalcMode::Auto;
  bool full_precision = true;
  bool r1c1_mode = false;
  bool full_calc_on_load = false;
  friend bool operator==(const CalculationSettings&, const CalculationSettings&) = default;
};

const json::EnumSpec<CalcMode>& json_spec(json::Tag<CalcMode>);
const json::RecordSpec<CalculationSettings>& json_spec(json::Tag<CalculationSettings>);

}  // namespace model
