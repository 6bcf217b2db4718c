// A file written aside, in the same folder as the file it is meant to
// replace, then renamed over it in one step: whoever opens the target sees
// either the old file or the complete new one. Removed again unless it was
// put in place.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace shell {

class SiblingTempFile {
 public:
  // A new, empty, hidden file beside `target` (".<name>.<purpose>-XXXXXX").
  static Result<SiblingTempFile> create(const std::filesystem::path& target, std::string_view purpose);

  SiblingTempFile(SiblingTempFile&& other) noexcept;
  SiblingTempFile& operator=(SiblingTempFile&&) = delete;
  SiblingTempFile(const SiblingTempFile&) = delete;
  SiblingTempFile& operator=(const SiblingTempFile&) = delete;
  ~SiblingTempFile();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Flushes the file to disk, gives it `mode` and renames it over `target`
  // (which must lie in the same folder); the folder is flushed too. On
  // failure the target is untouched and this file is still removed later.
  Status replace(const std::filesystem::path& target, mode_t mode);

 private:
  SiblingTempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::filesystem::path path_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace shell
