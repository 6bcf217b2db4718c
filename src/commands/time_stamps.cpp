/*
 * Reads the clock for file-name stamps: local broken-down time, strftime text with a 128-byte
 * limit, and nanoseconds since the epoch from CLOCK_REALTIME.
 */
#include "commands/time_stamps.h"

#include <array>
#include <cerrno>
#include <system_error>

namespace vellarion_lib::commands {

std::tm local_time_now() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  // tzset makes localtime_r honour the current TZ setting, which localtime_r itself need not do.
  tzset();
  localtime_r(&now, &parts);
  return parts;
}

std::string format_time(const std::tm& when, const char* format) {
  std::array<char, 128> buffer{};
  std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &when);
  // strftime returns 0 when the text does not fit in 128 bytes, so an overlong result gives an
  // empty string.
  return std::string(buffer.data(), length);
}

shell::Result<std::uint64_t> nanoseconds_since_epoch() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return shell::error(std::generic_category().message(errno));
  if (now.tv_sec < 0) return shell::error("the system clock is set before the Unix epoch");
  // The product fits in 64 bits for about 584 years after the epoch.
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace vellarion_lib::commands
