// A process-wide cell holding the media server's port: set at most once,
// before the shell exists, and only read afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vellarion_lib::media_server {

class PortCell {
 public:
  // Runs `init` and stores its port unless the cell is already set.
  template <class Init>
  std::uint16_t get_or_init(Init&& init) {
    std::call_once(once_, [&] { port_.store(init(), std::memory_order_release); });
    return port_.load(std::memory_order_acquire);
  }

  std::optional<std::uint16_t> get() const {
    std::uint16_t port = port_.load(std::memory_order_acquire);
    if (port == 0) return std::nullopt;
    return port;
  }

 private:
  std::once_flag once_;
  std::atomic<std::uint16_t> port_{0};
};

}  // namespace vellarion_lib::media_server
