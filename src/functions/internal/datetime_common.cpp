#include "functions/internal/datetime_common.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "functions/registry.h"

namespace functions::internal {

using values::CellErrorKind;

std::int64_t first_calendar_day() { return values::days_from_civil(kMinCalendarYear, 1, 1); }
std::int64_t last_calendar_day() { return values::days_from_civil(kMaxCalendarYear, 12, 31); }

std::int64_t whole_serial(double x, double bound) {
  return base::saturating_cast<std::int64_t>(std::clamp(std::floor(x), -bound, bound));
}

std::int64_t calendar_days_between(NaiveDate a, NaiveDate b) {
  return values::days_from_civil(b.year, b.month, b.day) - values::days_from_civil(a.year, a.month, a.day);
}

std::int64_t day_of_year(NaiveDate d) { return calendar_days_between(NaiveDate{d.year, 1, 1}, d) + 1; }

bool any_array(std::span<const CellValue> args) {
  return std::any_of(args.begin(), args.end(), [](const CellValue& v) { return v.is_array(); });
}

CellValue map_over_arrays(std::span<const CellValue> args, CellValue (*fn)(std::span<const CellValue>)) {
  std::uint32_t rows = 1, cols = 1;
  for (const CellValue& a : args) {
    if (!a.is_array()) continue;
    rows = std::max(rows, a.as_array().rows());
    cols = std::max(cols, a.as_array().cols());
  }
  const std::uint64_t cells = static_cast<std::uint64_t>(rows) * cols;
  if (cells > kMaxArrayCells)
    return CellValue::error(CellErrorKind::Calc, fmt::format("array of {} cells exceeds the limit of {}", cells, kMaxArrayCells));
  std::vector<std::vector<CellValue>> out(rows);
  std::vector<CellValue> one(args.size());
  for (std::uint32_t r = 0; r < rows; ++r) {
    out[r].reserve(cols);
    for (std::uint32_t c = 0; c < cols; ++c) {
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].is_array()) {
          one[i] = args[i];
          continue;
        }
        const auto& a = args[i].as_array();
        one[i] = (r < a.rows() && c < a.cols()) ? a.at(r, c) : CellValue::error(CellErrorKind::Na);
      }
      out[r].push_back(fn(one));
    }
  }
  return CellValue::array_from_rows(std::move(out));
}

}  // namespace functions::internal
