// Tells a stalled transfer from a slow one: stalled means no byte at all
// has moved for the whole limit. A connection that trickles bytes, however
// slowly, keeps going (libcurl's low-speed limit would end it once its
// average over a few seconds fell below one byte a second).
#pragma once

#include <chrono>
#include <cstdint>

namespace shell::http {

class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  StallWatch(std::chrono::seconds limit, Clock::time_point start) : limit_(limit), last_change_(start) {}

  // Called with the bytes moved so far (they may also drop, when a redirect
  // starts the count again); true once none has moved for the limit.
  bool stalled(Clock::time_point now, std::uint64_t moved) {
    if (moved != moved_) {
      moved_ = moved;
      last_change_ = now;
      return false;
    }
    return now - last_change_ >= limit_;
  }

 private:
  std::chrono::seconds limit_;
  Clock::time_point last_change_;
  std::uint64_t moved_ = 0;
};

}  // namespace shell::http
