/*
 * Opens an already checked canonical path without following any symbolic link on the way.
 * open_without_links tries openat2 with RESOLVE_NO_SYMLINKS first, and otherwise opens one
 * component at a time from the root with O_NOFOLLOW. A process-wide flag records once openat2 is
 * missing, so later opens skip it. open_checked wraps this with the caller's check and checks
 * again when the open reports that the path changed.
 */
#include "core/checked_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

namespace shell {

namespace {

// Set once the kernel has said it has no openat2, so that later opens go
// straight to the walk by component.
std::atomic<bool> kernel_walk_missing{false};

UniqueFd open_by_kernel(const std::filesystem::path& canonical, int flags, bool& unavailable) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC | O_NOFOLLOW);
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, AT_FDCWD, canonical.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
  // No such call (older kernels), or a sandbox's filter refusing it: the walk
  // by component gives the real answer.
  unavailable = errno == ENOSYS || errno == EPERM || errno == E2BIG || errno == EINVAL;
  if (errno == ENOSYS) kernel_walk_missing.store(true, std::memory_order_relaxed);
  return {};
}

int open_retrying(int folder, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(folder, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Absolute, with no "." or ".." component: the form of a canonical path.
bool canonical_in_form(std::string_view path) {
  // Passes only an absolute path with no "." or ".." name; empty names from doubled slashes are
  // not refused here.
  if (path.empty() || path.front() != '/') return false;
  while (!path.empty()) {
    std::size_t end = path.find('/');
    std::string_view name = path.substr(0, end);
    if (name == "." || name == "..") return false;
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return true;
}

// Each folder is held as an O_PATH descriptor and the next name is opened relative to it, so every
// step starts from the folder already reached. For example, "/home/u/f" opens "/", then "home" and
// "u" as folders, then "f" with the caller's flags.
UniqueFd open_by_component(const std::filesystem::path& canonical, int flags) {
  std::string_view rest = canonical.native();
  UniqueFd folder(open_retrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return {};
  std::string name;
  while (true) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) {
      // The root itself.
      return UniqueFd(open_retrying(AT_FDCWD, "/", flags | O_CLOEXEC));
    }
    std::size_t end = rest.find('/');
    name.assign(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // The last name gets the caller's flags plus O_NOFOLLOW; trailing slashes are stripped first,
    // so "/a/b/" opens b as its last name.
    if (rest.empty()) return UniqueFd(open_retrying(folder.get(), name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW));
    // A link in the folder's place is no folder to O_NOFOLLOW: ENOTDIR.
    UniqueFd next(open_retrying(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return {};
    folder = std::move(next);
  }
}

}  // namespace

UniqueFd open_without_links(const std::filesystem::path& canonical, int flags, PathWalk walk) {
  if (!canonical_in_form(canonical.native())) {
    errno = EINVAL;
    return {};
  }
  if (walk == PathWalk::kernel_if_available && !kernel_walk_missing.load(std::memory_order_relaxed)) {
    bool unavailable = false;
    UniqueFd opened = open_by_kernel(canonical, flags, unavailable);
    // A real failure from openat2 stands as the answer; only an unavailable call falls through to
    // the walk.
    if (opened.valid() || !unavailable) return opened;
  }
  return open_by_component(canonical, flags);
}

bool changed_since_check(int error) { return error == ELOOP || error == ENOTDIR || error == ENOENT; }

CheckedOpen open_checked(const std::function<std::optional<std::filesystem::path>()>& check, int flags, PathWalk walk) {
  constexpr int kAttempts = 3;
  CheckedOpen result;
  // Each attempt runs the check again, so a changed path is judged on its new links. A refusal
  // returns at once with no path, and any error other than a change returns at once with the path
  // still set.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    result.path = check();
    if (!result.path) return result;
    result.file = open_without_links(*result.path, flags, walk);
    if (result.file.valid()) {
      result.error = 0;
      return result;
    }
    result.error = errno;
    if (!changed_since_check(result.error)) return result;
  }
  return result;
}

}  // namespace shell
