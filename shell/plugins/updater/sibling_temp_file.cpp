/*
 * Creates a hidden file beside a target with mkostemp. On replace, it gives the file a mode,
 * flushes and closes it, renames it over the target and flushes the folder. The destructor closes
 * any open descriptor and unlinks the file unless the rename succeeded.
 */
#include "plugins/updater/sibling_temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace shell {

namespace {

std::string reason() { return std::strerror(errno); }

}  // namespace

Result<SiblingTempFile> SiblingTempFile::create(const std::filesystem::path& target, std::string_view purpose) {
  std::filesystem::path folder = target.parent_path();
  // For target /opt/app/vellarion and purpose "update", this gives
  // /opt/app/.vellarion.update-XXXXXX, and mkostemp fills in the six X's.
  std::string name = "." + target.filename().string() + "." + std::string(purpose) + "-XXXXXX";
  std::string pattern = (folder / name).string();
  // mkostemp rewrites the template in place, so it gets a writable NUL-terminated copy, and the
  // chosen name is read back from that copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return error("cannot create a file in " + folder.string() + ": " + reason());
  return SiblingTempFile(std::filesystem::path(buffer.data()), fd);
}

SiblingTempFile::SiblingTempFile(SiblingTempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), placed_(std::exchange(other.placed_, true)) {}

SiblingTempFile::~SiblingTempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
}

Status SiblingTempFile::replace(const std::filesystem::path& target, mode_t mode) {
  if (target.parent_path() != path_.parent_path()) {
    return error("cannot replace " + target.string() + " from another folder");
  }
  if (::fchmod(fd_, mode) != 0) return error("cannot make " + path_.string() + " executable: " + reason());
  if (::fsync(fd_) != 0) return error("cannot write " + path_.string() + ": " + reason());
  // fd_ is cleared before the result is checked, so the destructor never closes it a second time.
  if (::close(std::exchange(fd_, -1)) != 0) return error("cannot write " + path_.string() + ": " + reason());
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    return error("cannot replace " + target.string() + ": " + reason());
  }
  // Set only after a successful rename, so a failure at any earlier step leaves the temp file for
  // the destructor to remove.
  placed_ = true;
  // The rename itself reaches the disk only with the folder.
  int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return Ok{};
}

}  // namespace shell
