/*
 * Copies an image file to the clipboard in three stages. First comes an existence check, then
 * reading and decoding on a thread of its own, then putting the decoded RGBA picture on the
 * clipboard from another fresh thread. Each stage's error carries its own prefix, so a missing,
 * unreadable or undecodable file and an unreachable clipboard can be told apart.
 */
#include "commands/clipboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

#include "commands/clipboard_writer.h"
#include "commands/image_decoder.h"
#include "core/file_writing.h"

namespace vellarion_lib::commands {

namespace {

shell::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  auto fail = [](int code) -> shell::Result<std::vector<std::uint8_t>> {
    return shell::error(std::generic_category().message(code));
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  // The reservation uses the size only of a regular file. A directory still opens read-only and
  // fails at the first read, which gives "Is a directory".
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      return fail(code);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

shell::Result<RgbaImage> read_and_decode(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return shell::error("Failed to read image file: " + bytes.error());
  auto image = decode_image(*bytes);
  if (!image) return shell::error("Failed to decode image: " + image.error());
  return image;
}

shell::Status put_on_clipboard(const RgbaImage& image) {
  // Availability is checked first, so a missing main loop or display is reported with the
  // initialisation prefix rather than the copy prefix.
  if (auto reason = clipboard_unavailable_reason(); !reason.empty()) {
    return shell::error("Failed to initialise clipboard: " + reason);
  }
  if (auto set = set_clipboard_image(image); !set) {
    return shell::error("Failed to copy image to clipboard: " + set.error());
  }
  return shell::Ok{};
}

// Runs `job` on a thread of its own and waits for it; a job that could not
// start or that threw is reported as a join error.
template <class Job>
auto run_blocking_job(Job job) -> decltype(job()) {
  try {
    // The caller blocks in get() until the job ends, which keeps the reference captures in
    // copy_image_to_clipboard's lambdas valid.
    return std::async(std::launch::async, std::move(job)).get();
  } catch (const std::exception& e) {
    return shell::error(std::string("Task join error: ") + e.what());
  }
}

}  // namespace

shell::Status copy_image_to_clipboard(const std::string& file_path) {
  if (!shell::path_exists(file_path)) return shell::error("File not found: " + file_path);
  auto image = TRY(run_blocking_job([&] { return read_and_decode(file_path); }));
  // The clipboard step runs on a freshly started thread rather than on the caller's thread.
  return run_blocking_job([&] { return put_on_clipboard(image); });
}

}  // namespace vellarion_lib::commands
