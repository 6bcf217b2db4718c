// libFuzzer target for the release archive reader: any bytes as a .tar.gz.
// It must answer with a clear error or the one file, never write more than
// the size bound allows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/updater/update_archive.h"

namespace {

constexpr std::uint64_t kBound = 64 * 1024;

std::string scratch(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string archive = scratch("update-archive-fuzz-in");
  static const std::string out = scratch("update-archive-fuzz-out");
  int in_fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in_fd < 0) return 0;
  if (::write(in_fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(in_fd);
    return 0;
  }
  ::close(in_fd);
  int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out_fd < 0) return 0;
  shell::Status status = shell::extract_update_executable(archive, out_fd, kBound);
  struct stat written {};
  ::fstat(out_fd, &written);
  ::close(out_fd);
  if (!status.ok() && status.error().empty()) __builtin_trap();
  if (static_cast<std::uint64_t>(written.st_size) > kBound) __builtin_trap();
  if (status.ok() && written.st_size == 0) __builtin_trap();
  return 0;
}
