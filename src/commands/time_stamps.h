// Clock readings for file names: local wall-clock stamps and the system
// clock since the Unix epoch.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/result.h"

namespace vellarion_lib::commands {

// One reading of the clock, broken down in the local time zone.
std::tm local_time_now();

// strftime of `when` with `format`.
std::string format_time(const std::tm& when, const char* format);

// The system clock's time since the Unix epoch in whole nanoseconds; fails
// when the clock lies before the epoch.
shell::Result<std::uint64_t> nanoseconds_since_epoch();

}  // namespace vellarion_lib::commands
