/*
 * Fills a buffer with random bytes from getrandom, falling back to reading /dev/urandom when the
 * kernel lacks that call. Failures are reported as the system's error text.
 */
#include "core/random_bytes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace shell {

namespace {

shell::Error system_error(int code) { return shell::error(std::generic_category().message(code)); }

shell::Status fill_from_urandom(std::span<std::uint8_t> out) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error(errno);
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // End of file counts as EIO, since a zero-byte read would otherwise loop forever.
    if (n <= 0) {
      int code = n < 0 ? errno : EIO;
      ::close(fd);
      return system_error(code);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return shell::Ok{};
}

}  // namespace

shell::Status fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Loops because getrandom may return fewer bytes than asked or be interrupted by a signal.
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Only the part not yet filled is read from /dev/urandom.
      if (errno == ENOSYS) return fill_from_urandom(out.subspan(done));
      return system_error(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return shell::Ok{};
}

}  // namespace shell
