/*
 * Builds what a restart needs from /proc/self: the executable path from the exe link and the
 * argument list from cmdline. The raw cmdline bytes are split at NULs. The link text loses a
 * trailing " (deleted)" only when no regular file exists under the exact link text.
 */
#include "core/process_image.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace shell {

std::vector<std::string> split_command_line(std::string_view raw) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < raw.size()) {
    // Each NUL ends one argument, and adjacent NULs give an empty argument. A final NUL adds no
    // argument, because start then equals the size.
    std::size_t end = raw.find('\0', start);
    if (end == std::string_view::npos) end = raw.size();
    out.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::filesystem::path executable_to_restart(const std::string& exe_link) {
  constexpr std::string_view DELETED = " (deleted)";
  std::error_code ec;
  // A file really named with the suffix wins over stripping it.
  if (std::filesystem::is_regular_file(exe_link, ec)) return exe_link;
  if (exe_link.size() > DELETED.size() && exe_link.ends_with(DELETED)) {
    return exe_link.substr(0, exe_link.size() - DELETED.size());
  }
  return exe_link;
}

Result<OwnCommandLine> own_command_line() {
  std::error_code ec;
  std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return error("cannot find the executable: " + ec.message());
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return error(std::string("cannot read the command line: ") + std::strerror(errno));
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  OwnCommandLine line{executable_to_restart(link.string()), split_command_line(raw)};
  // An empty cmdline gives no argv[0] to restart with, so it is an error.
  if (line.arguments.empty()) return error("cannot read the command line: it is empty");
  return line;
}

}  // namespace shell
