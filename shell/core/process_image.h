// What a restart executes: the program's own executable and arguments, read
// from /proc/self.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace shell {

// The arguments in /proc/self/cmdline form (each ended by a NUL).
std::vector<std::string> split_command_line(std::string_view raw);

// The executable to start for the text of the /proc/self/exe link. After an
// update has replaced the file, the link names the old, deleted inode
// ("<path> (deleted)"); the restart must start the file now at <path>.
std::filesystem::path executable_to_restart(const std::string& exe_link);

// Reads both from /proc/self.
struct OwnCommandLine {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // argv, argv[0] included
};
Result<OwnCommandLine> own_command_line();

}  // namespace shell
