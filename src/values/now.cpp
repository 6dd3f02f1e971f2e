#include "values/now.h"

#include <cmath>

#include "values/dates.h"

namespace values {

double local_serial_of(std::time_t moment) {
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return std::nan("");
  const NaiveDate date{parts.tm_year + 1900, static_cast<std::uint32_t>(parts.tm_mon + 1),
                       static_cast<std::uint32_t>(parts.tm_mday)};
  // A leap second (tm_sec 60) stays inside its day.
  const int seconds = parts.tm_hour * 3600 + parts.tm_min * 60 + (parts.tm_sec > 59 ? 59 : parts.tm_sec);
  return naive_date_to_serial(date) + seconds / 86400.0;
}

double now_serial() { return local_serial_of(std::time(nullptr)); }

}  // namespace values
