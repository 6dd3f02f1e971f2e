// The frequency caches with fingerprints given by the caller, so that tests
// can make two different ranges collide.
#pragma once
#include <cstdint>
#include <expected>
#include <span>

#include "functions/function_caches.h"
#include "values/cell_value.h"

namespace functions::internal {

std::uint64_t count_frequency_lookup_with(const RangeFingerprint& fp, std::span<const CellValue> range,
                                          const CellValue& criterion);

struct FrequencySum {
  std::expected<double, values::CellErrorKind> sum;
  std::uint64_t count = 0;
};

FrequencySum sum_frequency_lookup_with(const RangeFingerprint& criteria_fp, const RangeFingerprint& values_fp,
                                       std::span<const CellValue> criteria_range,
                                       std::span<const CellValue> value_range, const CellValue& criterion);

}  // namespace functions::internal
