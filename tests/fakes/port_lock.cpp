/*
 * Serializes a loopback port across processes with an flock on a per-port file in the temp folder;
 * closing the stored descriptor, on destruction or move assignment, releases the lock.
 */
#include "port_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace vellarion_test {

PortLock::~PortLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

shell::Status PortLock::acquire(std::uint16_t port) {
  // If a lock is already held, this returns Ok without locking again, whatever the port.
  if (fd_ >= 0) return shell::Ok{};
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  auto path = dir / ("vellarion-loopback-port-" + std::to_string(port) + ".lock");
  // O_CLOEXEC keeps spawned processes from inheriting, and so holding, the lock.
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return shell::error("cannot open " + path.string() + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // Saved first because close can change errno.
    std::string reason = std::strerror(errno);
    ::close(fd);
    return shell::error("cannot lock " + path.string() + ": " + reason);
  }
  fd_ = fd;
  return shell::Ok{};
}

}  // namespace vellarion_test
