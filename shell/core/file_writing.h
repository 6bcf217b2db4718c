// Files written aside: the bytes go to a hidden temporary file in the target
// folder, which takes its final name only once it is complete. A crash or a
// failed write never leaves a partial file under the final name, and a file
// dropped before it was committed is removed (one cut off by a crash is left
// for remove_abandoned_aside_files). The output and upload commands and the
// updater's replacement of the executable all write this way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/result.h"

namespace shell {

// Errors are the system's own text ("No space left on device"); callers add
// their prefix.
class AsideFile {
 public:
  // Creates ".<final_name>.part-<random>" in `folder`.
  static shell::Result<AsideFile> create(const std::filesystem::path& folder, std::string_view final_name);

  AsideFile(AsideFile&& other) noexcept;
  AsideFile& operator=(AsideFile&&) = delete;
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;
  ~AsideFile();

  // The open file, for writers that take a descriptor, and its (hidden) path.
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return temp_path_; }

  shell::Status write(std::span<const std::uint8_t> bytes);
  shell::Status write(std::string_view text);
  // Appends the whole content of the file at `source` (a folder fails).
  shell::Status copy_from(const std::filesystem::path& source);

  // Gives the file `mode` (0755 for an executable) before it is committed.
  shell::Status set_mode(mode_t mode);

  // Flushes the file to disk and renames it to `final_name` in the folder,
  // replacing any file of that name in one step.
  shell::Status commit_replacing(std::string_view final_name);

  // Flushes the file to disk and gives it the first free name among
  // "<stem><suffix>", "<stem>-2<suffix>", "<stem>-3<suffix>", ...; an existing
  // file is never replaced, also not by a concurrent commit. Returns the name.
  shell::Result<std::string> commit_unique(std::string_view stem, std::string_view suffix);

 private:
  AsideFile(std::filesystem::path folder, std::filesystem::path temp_path, int fd);
  shell::Status flush();
  void placed();  // after the rename that gave the file its name

  std::filesystem::path folder_;
  std::filesystem::path temp_path_;
  int fd_ = -1;
  bool committed_ = false;
};

// Removes, in `folder` and below it, the hidden ".<name>.part-<random>" files
// that writes cut off by a crash or a kill left behind: those last written
// before `older_than` that no running writer holds open. Links are not
// followed; nothing else is touched. Returns how many were removed.
std::size_t remove_abandoned_aside_files(const std::filesystem::path& folder,
                                         std::filesystem::file_time_type older_than);

// True when something exists at `path`, following a symbolic link.
bool path_exists(const std::filesystem::path& path);

// Creates `folder` with its missing parents; a folder that exists is fine.
// The error is the system's text.
shell::Status create_folder(const std::filesystem::path& folder);

}  // namespace shell
