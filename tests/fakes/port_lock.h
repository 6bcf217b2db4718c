// Tests of several processes share fixed loopback ports (the service
// addresses are compiled in), so whoever serves on one first takes this
// machine-wide lock; the next waits until it is released.
#pragma once

#include <cstdint>
#include <utility>

#include "core/result.h"

namespace vellarion_test {

class PortLock {
 public:
  PortLock() = default;
  ~PortLock();
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;
  PortLock(PortLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PortLock& operator=(PortLock&& other) noexcept;

  // Blocks until no other holder of this port's lock is left.
  shell::Status acquire(std::uint16_t port);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vellarion_test
