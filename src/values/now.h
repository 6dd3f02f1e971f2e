// The current date and time as a serial, in the local time zone. TODAY, NOW,
// conditional-format periods and table filters all read it here.
#pragma once
#include <ctime>

namespace values {

// Local wall-clock time as a serial of the 1900 date system, whole seconds.
double now_serial();

// The serial of a moment in the local time zone (the clock-free part of
// now_serial); NaN when the platform cannot break the moment down.
double local_serial_of(std::time_t moment);

}  // namespace values
